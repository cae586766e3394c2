#include "ProcessLocale.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QProcess>

#include <clocale>

namespace PelkTest {

namespace {

bool applyCLocale(const QByteArray &name)
{
    return std::setlocale(LC_ALL, name.constData()) != nullptr;
}

} // namespace

bool setProcessLocale(const QString &name)
{
    QLocale::setDefault(QLocale(name));
    const QByteArray full = (name + QStringLiteral(".UTF-8")).toUtf8();
    if (applyCLocale(full))
        return true;
    // Beside the test executables, so it is built once per build tree.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/test-locales");
    QDir().mkpath(folder);
    if (!QDir(folder + u'/' + QString::fromUtf8(full)).exists()) {
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), name, QStringLiteral("-f"), QStringLiteral("UTF-8"),
                         folder + u'/' + QString::fromUtf8(full)});
        // localedef exits non-zero for mere warnings; the folder is what counts.
        localedef.waitForFinished(120000);
        if (!QDir(folder + u'/' + QString::fromUtf8(full)).exists())
            return false;
    }
    qputenv("LOCPATH", QFile::encodeName(folder));
    return applyCLocale(full);
}

void resetProcessLocale()
{
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, "C");
}

} // namespace PelkTest
