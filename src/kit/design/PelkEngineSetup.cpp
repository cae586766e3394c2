#include "design/PelkEngineSetup.h"

#include "design/PelkAccessibility.h"
#include "design/PelkButtonKeys.h"
#include "design/PelkDesignLog.h"
#include "design/PelkI18nState.h"

#include <QFile>
#include <QFontDatabase>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

Q_LOGGING_CATEGORY(lcPelkDesign, "pelk.design")

namespace {
const char *const kFontFiles[] = {
    "/usr/share/fonts/opentype/inter/Inter-Regular.otf",
    "/usr/share/fonts/opentype/inter/Inter-Medium.otf",
    "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf",
    "/usr/share/fonts/opentype/inter/Inter-Bold.otf",
    "/usr/share/fonts/opentype/inter/Inter-ExtraBold.otf",
    "/usr/share/fonts/opentype/inter/Inter-Black.otf",
    "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf",
    "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Medium.ttf",
    "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-SemiBold.ttf",
    "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Bold.ttf",
    "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-ExtraBold.ttf",
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
};
} // namespace

QStringList PelkEngineSetup::packagedFontFiles()
{
    QStringList files;
    for (const char *file : kFontFiles)
        files.append(QString::fromLatin1(file));
    return files;
}

QStringList PelkEngineSetup::registerFontFiles(const QStringList &files)
{
    QStringList failed;
    for (const QString &file : files) {
        if (!QFile::exists(file)) {
            qCCritical(lcPelkDesign).noquote() << "Font file missing:" << file;
            failed.append(file);
        } else if (QFontDatabase::addApplicationFont(file) < 0) {
            qCCritical(lcPelkDesign).noquote() << "Font file unreadable:" << file;
            failed.append(file);
        }
    }
    return failed;
}

QStringList PelkEngineSetup::registerPackagedFonts()
{
    static QMutex mutex;
    static bool done = false;
    static QStringList failed;
    QMutexLocker lock(&mutex);
    if (!done) {
        failed = registerFontFiles(packagedFontFiles());
        done = true;
    }
    return failed;
}

void PelkEngineSetup::prepare(QQmlEngine &engine)
{
    registerPackagedFonts();
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Qt Quick puts its accessible items in place as its module loads; the
    // suite's go before them, so the module is loaded first.
    QQmlComponent quick(&engine);
    quick.setData("import QtQuick\nQtObject {}\n", QUrl());
    PelkAccessibility::install();
    PelkButtonKeys::install();
}

namespace {
constexpr char i18nProperty[] = "_pelkI18n";
} // namespace

PelkI18nState *PelkEngineSetup::knownI18n(const QQmlEngine *engine)
{
    return engine ? qobject_cast<PelkI18nState *>(engine->property(i18nProperty).value<QObject *>()) : nullptr;
}

PelkI18nState *PelkEngineSetup::i18n(QQmlEngine &engine)
{
    if (PelkI18nState *known = knownI18n(&engine))
        return known;
    // A QML singleton is only reachable through the engine once its module
    // has been imported, so ask for it the way a view would.
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport PelkKit.UI\nQtObject { readonly property QtObject i18n: PelkI18n }\n",
                      QUrl(QStringLiteral("qrc:/PelkKit/UI/EngineSetupProbe.qml")));
    std::unique_ptr<QObject> probe(component.create());
    auto *state = probe ? qobject_cast<PelkI18nState *>(probe->property("i18n").value<QObject *>()) : nullptr;
    // Kept on the engine for C++ that speaks for its items (a row's place
    // told to a screen reader) in the language its views show.
    if (state)
        engine.setProperty(i18nProperty, QVariant::fromValue<QObject *>(state));
    return state;
}
