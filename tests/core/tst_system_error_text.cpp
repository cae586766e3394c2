// The system's reason inside an English sentence is the untranslated one,
// whatever language the desktop runs in: a failed save on a German or French
// desktop says "No space left on device", not the C library's translation.
#include "ProcessLocale.h"

#include "util/SystemErrorText.h"

#include <QtTest>

#include <cerrno>
#include <cstring>

class SystemErrorTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { PelkTest::resetProcessLocale(); }

    void englishReasonIgnoresTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("english");
        for (const QString &locale : {QStringLiteral("de_DE"), QStringLiteral("fr_FR")}) {
            QTest::addRow("%s, a full disk", qPrintable(locale))
                << locale << ENOSPC << QStringLiteral("No space left on device");
            QTest::addRow("%s, no permission", qPrintable(locale))
                << locale << EACCES << QStringLiteral("Permission denied");
        }
    }
    void englishReasonIgnoresTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(int, code);
        QFETCH(QString, english);
        if (!PelkTest::setProcessLocale(locale))
            QSKIP(qPrintable(QStringLiteral("locale %1 is not available on this machine").arg(locale)));
        // The C library must really speak the locale's language, or the run
        // proves nothing.
        if (QString::fromLocal8Bit(std::strerror(code)) == english)
            QSKIP(qPrintable(QStringLiteral("the C library has no %1 messages on this machine").arg(locale)));
        QCOMPARE(SystemErrorText::english(code), english);
    }
};

QTEST_GUILESS_MAIN(SystemErrorTextTest)
#include "tst_system_error_text.moc"
