// The menu bar's costs that a user feels: every key typed anywhere in the
// application passes the shortcut lookup, and the Language submenu is
// rebuilt (37 languages) each time it opens.
#include "BenchMain.h"
#include "appshell/PelkAppMenuController.h"
#include "localization/PelkLocalizationStore.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

namespace {

// A bar the size of the task planner's: eleven File elements, nine in one
// extra menu, the standard menus, and a Language submenu.
std::unique_ptr<PelkAppMenuController> plannerBar()
{
    const PelkMenuModifiers cmd = PelkMenuModifier::command;
    // The title closure keeps the raw en and tr pointers and may run long after this call, so
    // callers must pass string literals or other text that outlives the menu. The key is converted
    // at once and has no such need.
    auto item = [](const char *en, const char *tr, const char *key, PelkMenuModifiers m) {
        return PelkMenuElement::item([en, tr] { return pelkText(QString::fromUtf8(en), QString::fromUtf8(tr), PelkLanguage::en); },
                                     QString::fromLatin1(key), m, {}, {}, false, [] {});
    };
    QList<PelkMenuElement> file;
    const char *fileKeys[] = {"k", "n", "D", "z", "Z", "M", "B", "", "E", "", ""};
    // An entry with no characters turns into a divider instead of an item.
    for (const char *key : fileKeys)
        file.append(*key ? item("File item", "Dosya öğesi", key, cmd) : PelkMenuElement::divider());
    QList<PelkMenuElement> workspace;
    const char *workspaceKeys[] = {"F", "", "1", "2", "3", "4", "5", "6"};
    // Unlike the File loop, this one makes no dividers: each entry becomes an item, whatever its
    // key.
    for (const char *key : workspaceKeys)
        workspace.append(item("Workspace item", "Çalışma alanı öğesi", key, cmd));
    // Must stay the last element, because BM_LanguageSubmenuOpening finds it with last().
    workspace.append(PelkMenuElement::languageSubmenu([] { return PelkLanguage(PelkLanguage::en); }, [](PelkLanguage) {}));
    PelkAppMenuSeams seams;
    seams.quit = [] {};
    PelkAppMenuOptions options;
    options.appName = QStringLiteral("PelkTask");
    options.language = [] { return PelkLanguage(PelkLanguage::en); };
    options.onOpenSettings = [] {};
    options.fileMenuItems = file;
    options.customMenus = {PelkCustomMenu("Workspace", workspace)};
    options.closeWindowKeyEquivalent = QStringLiteral("w");
    options.closeWindowModifiers = cmd;
    options.seams = seams;
    return std::make_unique<PelkAppMenuController>(std::move(options));
}

// No element built by plannerBar uses G, and no modifier is held, so the lookup has no match among
// them.
void BM_MenuKeyLookupMiss(benchmark::State &state)
{
    auto controller = plannerBar();
    for (auto _ : state)
        benchmark::DoNotOptimize(controller->actionForKeys(QKeyCombination(Qt::NoModifier, Qt::Key_G)));
}
BENCHMARK(BM_MenuKeyLookupMiss)->Unit(benchmark::kMicrosecond);

// The 6 key belongs to the last plain item of the Workspace menu.
void BM_MenuKeyLookupHit(benchmark::State &state)
{
    auto controller = plannerBar();
    for (auto _ : state)
        benchmark::DoNotOptimize(controller->actionForKeys(QKeyCombination(Qt::ControlModifier, Qt::Key_6)));
}
BENCHMARK(BM_MenuKeyLookupHit)->Unit(benchmark::kMicrosecond);

void BM_LanguageSubmenuOpening(benchmark::State &state)
{
    auto controller = plannerBar();
    // Index 3 has to be the Workspace menu, the fourth on the bar. An action without a submenu
    // returns a null menu(), so a change in menu order or in plannerBar needs a matching change
    // here.
    QMenu *workspace = controller->mainMenu()->actions().at(3)->menu();
    QMenu *language = workspace->actions().last()->menu();
    // Emitting the signal by hand runs what is connected to it without putting a popup on screen,
    // so showing the menu is not timed.
    for (auto _ : state)
        Q_EMIT language->aboutToShow();
}
BENCHMARK(BM_LanguageSubmenuOpening)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Declared before the options because their callback holds a reference to it; the folder lasts
    // until main returns.
    QTemporaryDir dir;
    PelkBenchMainOptions options;
    options.display = PelkBenchMainOptions::Display::offscreenByDefault;
    options.afterApplication = [&dir] {
        // Points the language settings at the temporary folder and fixes the language list to
        // English, so the user's own choice neither affects the run nor gets changed.
        PelkLanguage::setEnvironment({dir.filePath(QStringLiteral("lang.ini")), [] { return QStringList{"en"}; }});
    };
    // QMenu is a widget and needs a QApplication; a QGuiApplication would not be enough.
    return pelkBenchMain<QApplication>(argc, argv, options);
}
