/*
 * Feeds the studio window's frame from the view model along three paths. Texts that depend on
 * language, hot key or the focus application are cached by rebuild(). Button and badge states are
 * read live from the view model, so a change needs just headerStateChanged. The drawer keeps its
 * own copy of the selected task, which refreshDrawer() compares and replaces, while a timer
 * prepares the next drawer view ahead of its use. User actions go straight to the view model and
 * do nothing without one.
 */
#include "MainTaskStudioPresenter.h"

#include "viewlogic/TaskQuickCaptureHotKey.h"

#include "rows/TaskDisplayText.h"

#include "PelkTaskBuildInfo.h"
#include "TaskProjectsPresenter.h"

#include "StudioNoticeText.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkShortcutLabel.h"
#include "util/CoreFormat.h"

MainTaskStudioPresenter::MainTaskStudioPresenter(QObject *parent) : StudioPresenter(parent) {}

MainTaskStudioPresenter::~MainTaskStudioPresenter() = default;

void MainTaskStudioPresenter::connectInputs(TaskStudioViewModel &vm)
{
    connect(&vm, &TaskStudioViewModel::languageChanged, this, &MainTaskStudioPresenter::scheduleRebuild);
    connect(&vm, &TaskStudioViewModel::desktopSupportChanged, this, &MainTaskStudioPresenter::scheduleRebuild);
    // The focus button's label depends on whether the sibling is installed, so this change needs a
    // full rebuild.
    connect(vm.focusBridge(), &TaskFocusBridgeCoordinator::isPelkFocusInstalledChanged, this,
            &MainTaskStudioPresenter::scheduleRebuild);
    // These states have no cached text behind them, so the signal is forwarded without a rebuild.
    for (const auto signal : {&TaskStudioViewModel::canUndoChanged, &TaskStudioViewModel::canRedoChanged,
                              &TaskStudioViewModel::searchQueryChanged, &TaskStudioViewModel::activeTabChanged,
                              &TaskStudioViewModel::unsavedChangesChanged, &TaskStudioViewModel::workspaceLoadedChanged})
        connect(&vm, signal, this, &MainTaskStudioPresenter::headerStateChanged);
    // workspaceChanged is included because an edit can alter the selected task's title, status or
    // priority while its id stays the same. The active tab matters too, as the settings tab hides
    // the drawer.
    for (const auto signal : {&TaskStudioViewModel::selectedTaskIDChanged, &TaskStudioViewModel::activeTabChanged,
                              &TaskStudioViewModel::workspaceChanged})
        connect(&vm, signal, this, &MainTaskStudioPresenter::refreshDrawer);
    m_drawerTimer = vm.environment().timerFactory();
    prepareDrawerLater();
}

void MainTaskStudioPresenter::rebuild(TaskStudioViewModel &vm)
{
    // Picks the language first, then rewrites the shortcut written inside the text, so both
    // translations carry the same symbols in the source.
    const auto menu = [this](const QString &en, const QString &tr) {
        return PelkShortcutLabel::rewrite(text(en, tr), PelkShortcutLabel::MenuShortcut);
    };
    m_searchPlaceholder = text(QStringLiteral("Search tasks, #projects, @tags..."), QStringLiteral("Görev, #proje, @etiket ara..."));
    m_clearSearchLabel = text(QStringLiteral("Clear search"), QStringLiteral("Aramayı temizle"));
    m_undoTooltip = menu(QStringLiteral("Undo (⌘Z)"), QStringLiteral("Geri Al (⌘Z)"));
    m_redoTooltip = menu(QStringLiteral("Redo (⇧⌘Z)"), QStringLiteral("Yinele (⇧⌘Z)"));
    m_paletteTooltip = menu(QStringLiteral("Open Command Palette (⌘K)"), QStringLiteral("Komut Paletini Aç (⌘K)"));
    m_miniLabel = text(QStringLiteral("Mini"), QStringLiteral("Mini"));
    m_miniTooltip = menu(QStringLiteral("Switch to floating Mini Companion panel (⇧⌘M)"),
                         QStringLiteral("Yüzen Mini Eşlikçi paneline küçült (⇧⌘M)"));
    m_addLabel = text(QStringLiteral("Add"), QStringLiteral("Ekle"));
    const QString hotKey = TaskQuickCaptureHotKey::inForce(vm.desktopSupport());
    // With no hot key in force, the tooltip names the command to bind by hand instead of a key.
    m_addTooltip = hotKey.isEmpty()
        ? text(QStringLiteral("Quick Capture Task (no hot key: bind %1 to a key in the desktop's settings)"),
               QStringLiteral("Hızlı Görev Yakala (kısayol yok: %1 komutunu masaüstü ayarlarında bir tuşa bağlayın)"))
              .arg(TaskQuickCaptureHotKey::command())
        : text(QStringLiteral("Quick Capture Task (%1)"), QStringLiteral("Hızlı Görev Yakala (%1)")).arg(hotKey);
    m_focusLabel = vm.focusBridge()->isPelkFocusInstalled()
                       ? text(QStringLiteral("Focus Next"), QStringLiteral("Sıradakine Odaklan"))
                       : text(QStringLiteral("Start Focus"), QStringLiteral("Odağı Başlat"));
    m_unsavedLabel = text(QStringLiteral("Unsaved"), QStringLiteral("Kaydedilmedi"));
    m_unsavedTooltip = text(QStringLiteral("Changes are kept in the app but not yet in the workspace file. Saving is tried "
                                           "again every few seconds and at quit."),
                            QStringLiteral("Değişiklikler uygulamada tutuluyor ama henüz çalışma alanı dosyasında değil. "
                                           "Kaydetme birkaç saniyede bir ve çıkışta yeniden deneniyor."));
    m_readingLabel = text(StudioNoticeText::readingWorkspace(),
                          StudioNoticeText::readingWorkspace(StudioNoticeText::Language::turkish));
    // A new view model changes every header state at once.
    Q_EMIT headerStateChanged();
    // The drawer's task may also come from a different view model now; if it is equal, this call
    // changes nothing.
    refreshDrawer();
}

void MainTaskStudioPresenter::refreshDrawer()
{
    TaskStudioViewModel *vm = viewModel();
    QVariantMap task;
    // The settings tab counts as having no task. The selection itself isn't touched, so returning
    // to another tab shows the drawer again.
    if (vm && vm->activeTab() != TaskStudioTab::settings) {
        if (const auto selected = vm->selectedTask()) {
            task = {
                {QStringLiteral("id"), CoreFormat::uuidText(selected->id)},
                {QStringLiteral("title"), TaskDisplayText::shown(selected->title)},
                {QStringLiteral("status"), selected->status.rawValue()},
                {QStringLiteral("priority"), selected->priority.rawValue()},
            };
        }
    }
    // Stops here for an equal copy, so workspace changes that don't concern these four fields send
    // no signals.
    if (task == m_drawerTask)
        return;
    // Taken before the task and the flag change, so that drawerLoadedChanged is sent just for a
    // real change. Opening a prepared drawer goes from loaded to loaded and sends drawerChanged
    // alone; closing goes to unloaded and sends both.
    const bool wasLoaded = drawerLoaded();
    // Moving from one task straight to another isn't a close, so the same view stays loaded.
    const bool closing = !m_drawerTask.isEmpty() && task.isEmpty();
    m_drawerTask = task;
    // The closed drawer goes now; a fresh one is made at the next idle moment.
    if (closing)
        m_drawerPrepared = false;
    Q_EMIT drawerChanged();
    if (drawerLoaded() != wasLoaded)
        Q_EMIT drawerLoadedChanged();
    // Comes after the signals, so the old view has been reported unloaded before a new one is
    // timed.
    if (closing)
        prepareDrawerLater();
}

void MainTaskStudioPresenter::prepareDrawerLater()
{
    // The timer is made in connectInputs(), so there is none before a view model has been
    // connected.
    if (!m_drawerTimer)
        return;
    m_drawerTimer->start(drawerPrepareDelay, false, [this] {
        if (m_drawerPrepared)
            return;
        // If a task was selected during the delay, the drawer is loaded already; the flag is then
        // set without a signal.
        const bool wasLoaded = drawerLoaded();
        m_drawerPrepared = true;
        if (drawerLoaded() != wasLoaded)
            Q_EMIT drawerLoadedChanged();
    });
}

QString MainTaskStudioPresenter::paletteLabel()
{
    return PelkShortcutLabel::render(u"⌘K", PelkShortcutLabel::MenuShortcut);
}

bool MainTaskStudioPresenter::clearSearchVisible() const
{
    return viewModel() && !viewModel()->searchQuery().isEmpty();
}

bool MainTaskStudioPresenter::undoRedoVisible() const
{
    // The pair appears as soon as either one can act; undoEnabled() and redoEnabled() then decide
    // for each button.
    return viewModel() && (viewModel()->canUndo() || viewModel()->canRedo());
}

bool MainTaskStudioPresenter::unsavedVisible() const
{
    return viewModel() && viewModel()->hasUnsavedChanges();
}

bool MainTaskStudioPresenter::readingVisible() const
{
    // Without a view model this is false, so no reading notice shows before there is a workspace
    // to wait for.
    return viewModel() && !viewModel()->workspaceLoaded();
}

QColor MainTaskStudioPresenter::unsavedTint()
{
    return PelkGlassTokens::warning();
}

bool MainTaskStudioPresenter::undoEnabled() const
{
    return viewModel() && viewModel()->canUndo();
}

bool MainTaskStudioPresenter::redoEnabled() const
{
    return viewModel() && viewModel()->canRedo();
}

QString MainTaskStudioPresenter::activeTab() const
{
    return viewModel() ? viewModel()->activeTab().rawValue() : QString();
}

QString MainTaskStudioPresenter::shortVersion()
{
    // Trimmed before the test, so a version made of spaces also falls back to the default.
    const QString version = QStringLiteral(PELK_SHORT_VERSION).trimmed();
    return version.isEmpty() ? QStringLiteral("1.0.0") : version;
}

QString MainTaskStudioPresenter::buildNumber()
{
    const QString build = QStringLiteral(PELK_BUILD_NUMBER).trimmed();
    return build.isEmpty() ? QStringLiteral("100") : build;
}

// With the drawer open, the columns and their rules take 239 + 341 = 580, so the sidebar turns
// compact below a body width of 980: at 980 the content gets exactly 400 and the sidebar stays
// full, at 979 it gets 399 and the sidebar shrinks. With the drawer closed the answer is false at
// any width.
bool MainTaskStudioPresenter::sidebarCompact(qreal bodyWidth, bool drawerVisible)
{
    // Each column's rule is a pixel of its own.
    return drawerVisible && bodyWidth - (kSidebarWidth + 1) - (kDrawerWidth + 1) < kNarrowestContent;
}

QVariantList MainTaskStudioPresenter::projectSwatches()
{
    QVariantList out;
    // Each value is wrapped as a plain unsigned number, not a QColor, so the receiver has to turn
    // it into a colour.
    for (const quint32 rgb : TaskProjectsPresenter::swatchValues)
        out << QVariant::fromValue(rgb);
    return out;
}

void MainTaskStudioPresenter::setSearchQuery(const QString &query)
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->setSearchQuery(query);
}

void MainTaskStudioPresenter::clearSearch()
{
    // Takes the same path as typing, so the view model's searchQueryChanged is what updates the
    // clear button.
    setSearchQuery(QString());
}

void MainTaskStudioPresenter::undo()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->undo();
}

void MainTaskStudioPresenter::redo()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->redo();
}

void MainTaskStudioPresenter::openPalette()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->setPresentingCommandPalette(true);
}

void MainTaskStudioPresenter::dismissPalette()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->setPresentingCommandPalette(false);
}

void MainTaskStudioPresenter::dismissDailyShutdown()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->setPresentingDailyShutdown(false);
}

void MainTaskStudioPresenter::switchToMini()
{
    TaskStudioViewModel *vm = viewModel();
    // The handler is optional and is tested before the call; without one the click does nothing.
    if (vm && vm->onSwitchToMiniCompanionRequested)
        vm->onSwitchToMiniCompanionRequested();
}

void MainTaskStudioPresenter::openQuickCapture()
{
    TaskStudioViewModel *vm = viewModel();
    if (vm && vm->onOpenQuickCaptureRequested)
        vm->onOpenQuickCaptureRequested();
}

void MainTaskStudioPresenter::focusNext()
{
    // The choice of task is left to the view model; the drawer's selected task isn't passed along.
    if (TaskStudioViewModel *vm = viewModel())
        vm->startFocusOnNextBestTask();
}
