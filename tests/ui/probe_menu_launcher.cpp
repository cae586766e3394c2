// Starts an application through the kit's launcher. Once launched, its
// delegate prints the menu bar (in the language named by the first
// argument) and quits with exit code 7; quitting prints "will terminate".
#include "appshell/PelkAppKitLauncher.h"

#include "PelkMenuDump.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

namespace {

class ProbeDelegate final : public PelkApplicationDelegate {
public:
    void applicationDidFinishLaunching() override
    {
        // Counted before anything is printed, so a first launch prints "launched 1" and a repeated
        // one would print "launched 2".
        ++launches;
        std::printf("launched %d\n", launches);
        const QStringList dump = PelkTest::menuDump(PelkAppKitLauncher::menuController()->mainMenu());
        std::printf("%s\n", dump.join(u'\n').toUtf8().constData());
        // Piped stdout is block-buffered, so flushing here lets a reader see the dump before the
        // application shuts down.
        std::fflush(stdout);
        // Only asks the event loop to stop with code 7; this callback still returns normally
        // first.
        QCoreApplication::exit(7);
    }
    void applicationWillTerminate() override
    {
        std::printf("will terminate\n");
        std::fflush(stdout);
    }
    int launches = 0;
};

} // namespace

int main(int argc, char **argv)
{
    // A missing argument, or one that fromRaw gives no value for, falls back to a
    // default-constructed PelkLanguage.
    const PelkLanguage language = argc > 1 ? PelkLanguage::fromRaw(QString::fromLocal8Bit(argv[1])).value_or(PelkLanguage())
                                           : PelkLanguage();
    // Set before the launcher runs. The ini name is fixed, so successive runs use the same path in
    // the temp directory.
    PelkLanguage::setEnvironment({QDir::temp().filePath(QStringLiteral("probe-menu-launcher.ini")),
                                  [] { return QStringList{QStringLiteral("en")}; }});
    // main keeps its own reference, so the launch count can still be read after run returns.
    auto delegate = std::make_shared<ProbeDelegate>();
    PelkAppMenuOptions options;
    options.appName = QStringLiteral("ProbeApp");
    options.language = [language] { return language; };
    options.onOpenSettings = [] {};
    options.fileMenuItems = {PelkMenuElement::item([] { return QStringLiteral("Open…"); }, QStringLiteral("o"),
                                                   PelkMenuModifier::command, {}, {}, false, [] {})};
    options.closeWindowKeyEquivalent = QStringLiteral("w");
    options.closeWindowModifiers = PelkMenuModifier::command;
    const int code = PelkAppKitLauncher::run(argc, argv, delegate, std::move(options));
    // The controller is asked for again after run has returned, to print whether the launcher
    // still holds one.
    std::printf("exit %d launches %d controller %s\n", code, delegate->launches,
                PelkAppKitLauncher::menuController() ? "kept" : "released");
    return code;
}
