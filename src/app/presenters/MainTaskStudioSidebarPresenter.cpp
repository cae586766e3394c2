/*
 * Turns the view model's tasks, projects, filters and focus bridge state into the sidebar's rows,
 * texts and colours, and turns clicks back into view model calls. Workspace, derived value,
 * metrics, language, day and bridge changes schedule a full rebuild, while a change of active tab
 * only rewrites the selection values of rows already in place. Both paths take those values from
 * one helper, so a tab looks the same whichever ran last. The actions write to the view model or
 * its bridge and leave the rows and cached fields here alone; without a view model they do
 * nothing.
 */
#include "MainTaskStudioSidebarPresenter.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"
#include "engine/TaskSmartFilterEngine.h"
#include "util/CoreFormat.h"

namespace {

// The texts stay pointers to literals until rebuild converts them: the symbol as Latin-1, both
// titles as UTF-8, because the Turkish ones hold letters such as ö and ğ.
struct TabEntry {
    TaskStudioTab tab;
    const char *symbol;
    const char *en;
    const char *tr;
};

// The order here is the order of the rows on screen. The settings entry could stand anywhere,
// since rebuild sends it to a model of its own. A new entry shows no badge until the switch in
// rebuild gives it a case.
const TabEntry kTabs[] = {
    {TaskStudioTab::today, "sun.max.fill", "Today Command", "Bugün Komuta"},
    {TaskStudioTab::board, "rectangle.split.3x1.fill", "Kanban Board", "Kanban Panosu"},
    {TaskStudioTab::timebox, "calendar.day.timeline.left", "Timeboxing", "Zaman Blokları"},
    {TaskStudioTab::matrix, "square.grid.2x2.fill", "Priority Matrix", "Öncelik Matrisi"},
    {TaskStudioTab::projects, "folder.fill", "Projects & Deps", "Projeler & Bağlar"},
    {TaskStudioTab::analytics, "chart.bar.xaxis", "Analytics & 84d", "Analitik & 84g"},
    {TaskStudioTab::settings, "gearshape.fill", "Settings & Bridge", "Ayarlar & Köprü"},
};

QString lensSymbol(TaskSmartLens lens)
{
    switch (lens.value) {
    case TaskSmartLens::allActive: return QStringLiteral("tray.full.fill");
    case TaskSmartLens::inbox: return QStringLiteral("tray.and.arrow.down.fill");
    case TaskSmartLens::upcoming7Days: return QStringLiteral("calendar.badge.clock");
    case TaskSmartLens::recurring: return QStringLiteral("repeat");
    case TaskSmartLens::blocked: return QStringLiteral("exclamationmark.octagon.fill");
    case TaskSmartLens::deepFocusOnly: return QStringLiteral("brain.head.profile");
    }
    // Reached only by a value that matches no case; the lens row is still built, with an empty
    // symbol.
    return {};
}

// Hides counts that say nothing: 0 gives an empty string, 1 gives "1", and a negative number would
// be hidden as well.
QString countText(qint64 n)
{
    return n >= 1 ? QString::number(n) : QString();
}

} // namespace

// The five models are made once and keep their addresses; later changes go through setRows or
// setValues. That is what lets the header declare their properties CONSTANT, so replacing a
// pointer later would leave QML bound to the old model.
MainTaskStudioSidebarPresenter::MainTaskStudioSidebarPresenter(QObject *parent)
    : StudioPresenter(parent),
      m_tabs(PresenterRowsModel::forRoles<TabRole>(this)),
      m_settingsTab(PresenterRowsModel::forRoles<TabRole>(this)),
      m_lenses(PresenterRowsModel::forRoles<LensRole>(this)),
      m_tags(PresenterRowsModel::forRoles<TagRole>(this)),
      m_projects(PresenterRowsModel::forRoles<ProjectRole>(this))
{
}

void MainTaskStudioSidebarPresenter::connectInputs(TaskStudioViewModel &vm)
{
    // Each of these can change a count, a text or a row, so they all lead to the full rebuild. A
    // new source of data read in rebuild needs its signal in this list, or the sidebar shows stale
    // values.
    for (const auto signal : {&TaskStudioViewModel::workspaceChanged, &TaskStudioViewModel::derivedValuesChanged,
                              &TaskStudioViewModel::metricsChanged, &TaskStudioViewModel::languageChanged,
                              &TaskStudioViewModel::dayChanged})
        connect(&vm, signal, this, &MainTaskStudioSidebarPresenter::scheduleRebuild);
    // The active tab affects nothing but the tab rows' selection values, so this signal skips the
    // rebuild and leaves badges, lenses, tags and projects untouched.
    connect(&vm, &TaskStudioViewModel::activeTabChanged, this, &MainTaskStudioSidebarPresenter::refreshTabSelection);
    TaskFocusBridgeCoordinator *bridge = vm.focusBridge();
    // The companion card is drawn from these two flags, which belong to the bridge and not to the
    // view model, hence the separate connections.
    connect(bridge, &TaskFocusBridgeCoordinator::isPelkFocusInstalledChanged, this,
            &MainTaskStudioSidebarPresenter::scheduleRebuild);
    connect(bridge, &TaskFocusBridgeCoordinator::isPelkFocusRunningChanged, this,
            &MainTaskStudioSidebarPresenter::scheduleRebuild);
}

// Pairs each selection role with its value. The pairs must stay in the order of TabRole from
// TabSelectedRole on: refreshTabSelection writes them by role, but rebuild drops the roles and
// appends the bare values in sequence, so a swapped pair would put a colour in the wrong column.
QList<QPair<int, QVariant>> MainTaskStudioSidebarPresenter::tabSelectionValues(bool selected) const
{
    const QColor accent = studioAccent();
    return {
        {TabSelectedRole, selected},
        {TabSymbolColorRole, selected ? accent : PelkGlassTokens::textSecondary()},
        {TabTitleColorRole, selected ? QColor(Qt::white) : PelkGlassTokens::textSecondary()},
        {TabBadgeTextColorRole, selected ? QColor(Qt::white) : PelkGlassTokens::textMuted()},
        {TabBadgeFillRole, selected ? StudioPresenter::tinted(accent, 0.35) : PelkGlassTokens::surface2()},
        {TabFillRole, selected ? StudioPresenter::tinted(accent, 0.22) : QColor(Qt::transparent)},
        {TabBorderRole, selected ? StudioPresenter::tinted(accent, 0.55) : QColor(Qt::transparent)},
    };
}

void MainTaskStudioSidebarPresenter::refreshTabSelection()
{
    TaskStudioViewModel *vm = viewModel();
    if (!vm)
        return;
    const QString active = vm->activeTab().rawValue();
    // Both models are walked because the active tab may sit in either one. Going from board to
    // settings must clear the board row in the first model and mark the row in the second. The key
    // stored in each row is compared with the active raw value, so no row order is assumed.
    for (PresenterRowsModel *model : {m_tabs, m_settingsTab})
        for (int i = 0; i < model->count(); ++i)
            model->setValues(i, tabSelectionValues(model->value(i, TabKeyRole).toString() == active));
}

// Follows the cases of lensSymbol; a new lens needs an entry in both, or its chip comes out with
// an empty label or symbol.
QString MainTaskStudioSidebarPresenter::compactLensLabel(TaskSmartLens lens) const
{
    switch (lens.value) {
    case TaskSmartLens::allActive: return text(QStringLiteral("All"), QStringLiteral("Tümü"));
    case TaskSmartLens::inbox: return text(QStringLiteral("Inbox"), QStringLiteral("Gelen"));
    case TaskSmartLens::upcoming7Days: return text(QStringLiteral("Next 7d"), QStringLiteral("7 Gün"));
    case TaskSmartLens::recurring: return text(QStringLiteral("Repeat"), QStringLiteral("Tekrarlı"));
    case TaskSmartLens::blocked: return text(QStringLiteral("Blocked"), QStringLiteral("Bloklu"));
    case TaskSmartLens::deepFocusOnly: return text(QStringLiteral("Deep"), QStringLiteral("Derin"));
    }
    return {};
}

// Computes every row and cached field from the view model's current state, keeping nothing from
// the previous run. Each model receives its finished list in one setRows call.
void MainTaskStudioSidebarPresenter::rebuild(TaskStudioViewModel &vm)
{
    const QColor accent = studioAccent();
    const QColor focusAccent = studioFocusAccent();
    const QString active = vm.activeTab().rawValue();

    // Tab rows: only Today's badge follows the filters.
    QList<PresenterRowsModel::Row> tabRows;
    QList<PresenterRowsModel::Row> settingsRows;
    for (const TabEntry &entry : kTabs) {
        // Tabs without a case below keep 0, which countText turns into an empty badge; that covers
        // matrix, analytics and settings.
        qint64 badge = 0;
        switch (entry.tab.value) {
        case TaskStudioTab::today: badge = vm.todayTasksOfFiltered().size(); break;
        case TaskStudioTab::board: badge = vm.metrics().totalOpenTasks; break;
        case TaskStudioTab::timebox: badge = vm.blocksForSelectedDay().size(); break;
        case TaskStudioTab::projects: badge = vm.activeProjects().size(); break;
        default: break;
        }
        const QString key = entry.tab.rawValue();
        // The first four values fill the key, symbol, title and badge roles; the loop after it
        // appends the seven selection values, giving the eleven columns of TabRole.
        PresenterRowsModel::Row row{key, QString::fromLatin1(entry.symbol),
                                    text(QString::fromUtf8(entry.en), QString::fromUtf8(entry.tr)), countText(badge)};
        for (const auto &value : tabSelectionValues(key == active))
            row.append(value.second);
        (entry.tab == TaskStudioTab::settings ? settingsRows : tabRows).append(row);
    }
    m_tabs->setRows(std::move(tabRows));
    m_settingsTab->setRows(std::move(settingsRows));

    // Lenses.
    m_lensesHeader = text(QStringLiteral("SMART LENSES"), QStringLiteral("AKILLI FİLTRELER"));
    m_resetLabel = text(QStringLiteral("Reset"), QStringLiteral("Sıfırla"));
    // One filter away from its default is enough to show the reset control: with the lens at
    // allActive and no tag, a chosen project alone makes this true.
    m_resetVisible = vm.selectedLens() != TaskSmartLens::allActive || vm.selectedTagFilter().has_value()
                     || vm.selectedProjectFilterID().has_value();
    QList<PresenterRowsModel::Row> lensRows;
    for (const TaskSmartLens lens : TaskSmartLens::allCases()) {
        // The neutral lens gets no chip. It is the state toggleLens returns to when the selected
        // chip is pressed again.
        if (lens == TaskSmartLens::allActive)
            continue;
        const bool selected = vm.selectedLens() == lens;
        // The values are positional and must follow LensRole: key, symbol, label, count, selected
        // flag, three text colours, fill.
        lensRows.append({lens.rawValue(), lensSymbol(lens), compactLensLabel(lens), countText(vm.countForLens(lens)),
                         selected, selected ? QColor(Qt::white) : accent,
                         selected ? QColor(Qt::white) : PelkGlassTokens::textSecondary(),
                         selected ? QColor(Qt::white) : PelkGlassTokens::textMuted(),
                         selected ? StudioPresenter::tinted(accent, 0.32) : PelkGlassTokens::surface1()});
    }
    m_lenses->setRows(std::move(lensRows));

    // Tag cloud over every task, filters aside.
    QList<PresenterRowsModel::Row> tagRows;
    const QColor violet = PelkProductPalette(PelkProductPalette::deepViolet).accentColor();
    for (const TagCloudEntry &entry : TaskSmartFilterEngine::tagCloud(vm.workspace().tasks, tagCloudLimit)) {
        // Compares an optional with a plain string: with no tag filter set the result is false for
        // every entry, even an empty one.
        const bool selected = vm.selectedTagFilter() == entry.tag;
        // A tag "home" with 3 open tasks reads "@home (3)". The key column keeps the bare tag,
        // which is what toggleTag compares and stores.
        tagRows.append({entry.tag, QStringLiteral("@%1 (%2)").arg(entry.tag).arg(entry.openTaskCount), selected,
                        selected ? QColor(Qt::white) : PelkGlassTokens::textSecondary(),
                        selected ? StudioPresenter::tinted(violet, 0.42) : PelkGlassTokens::surface1()});
    }
    m_tags->setRows(std::move(tagRows));

    // Projects: open tasks of the whole workspace per active project.
    m_projectsHeader = text(QStringLiteral("PROJECTS"), QStringLiteral("PROJELER"));
    m_allProjectsLabel = text(QStringLiteral("All"), QStringLiteral("Tümü"));
    m_allProjectsVisible = vm.selectedProjectFilterID().has_value();
    // Counted in one pass over the tasks, so each project below needs only a lookup instead of a
    // scan of its own.
    QHash<QUuid, qint64> openCounts;
    // Tasks without a project are skipped before the optional is dereferenced. The first open task
    // of a project inserts its entry at 0 and raises it to 1.
    for (const PelkTaskItem &task : vm.workspace().tasks)
        if (task.projectID && !task.status.isCompleted())
            ++openCounts[*task.projectID];
    QList<PresenterRowsModel::Row> projectRows;
    for (const TaskProject &project : vm.activeProjects()) {
        const bool selected = vm.selectedProjectFilterID() == project.id;
        // Unlike the badges, a project's count shows zero: value() returns 0 for an id missing
        // from the hash, and the row reads "0". The key is the id as text, which toggleProject
        // parses back.
        projectRows.append({CoreFormat::uuidText(project.id), project.name, pelkColor(project.colorHex),
                            QString::number(openCounts.value(project.id)), selected,
                            selected ? QColor(Qt::white) : PelkGlassTokens::textSecondary(),
                            selected ? StudioPresenter::tinted(accent, 0.24) : QColor(Qt::transparent)});
    }
    m_projects->setRows(std::move(projectRows));

    // The sibling's card.
    const bool installed = vm.focusBridge()->isPelkFocusInstalled();
    const bool running = vm.focusBridge()->isPelkFocusRunning();
    // Running is tested before installed, so it wins whenever both hold. Installed but idle gives
    // the focus accent and READY; neither gives the muted dot and CORE, though that word keeps the
    // focus accent.
    m_companionDotColor = running ? PelkGlassTokens::success() : installed ? focusAccent : PelkGlassTokens::textMuted();
    m_companionStateWord = running     ? text(QStringLiteral("LIVE"), QStringLiteral("CANLI"))
                           : installed ? text(QStringLiteral("READY"), QStringLiteral("HAZIR"))
                                       : text(QStringLiteral("CORE"), QStringLiteral("ÇEKİRDEK"));
    m_companionStateColor = running ? PelkGlassTokens::success() : focusAccent;
    m_companionLine = installed ? text(QStringLiteral("Shared core active · Shield & HUD linked"),
                                       QStringLiteral("Ortak çekirdek bağlı · Kalkan & HUD aktif"))
                                : text(QStringLiteral("Built-in PelkFocusCore timer active"),
                                       QStringLiteral("Dahili PelkFocusCore sayacı aktif"));
    // Follows installed alone, as does the line above, so a sibling that is installed but not
    // running still gets its buttons.
    m_companionButtonsVisible = installed;
    m_miniHudLabel = text(QStringLiteral("Focus Mini HUD"), QStringLiteral("Mini Odak HUD"));
    m_miniHudTooltip = text(QStringLiteral("Open PelkFocus floating Mini HUD without opening the full window"),
                            QStringLiteral("Tam pencereyi açmadan PelkFocus Yüzen Mini HUD'unu aç"));
    m_openPelkFocusTooltip = text(QStringLiteral("Open full PelkFocus Studio window"),
                                  QStringLiteral("Tam PelkFocus Stüdyo penceresini aç"));
}

QColor MainTaskStudioSidebarPresenter::companionFill()
{
    return StudioPresenter::tinted(studioFocusAccent(), 0.10);
}

QColor MainTaskStudioSidebarPresenter::companionBorder()
{
    return StudioPresenter::tinted(studioFocusAccent(), 0.32);
}

void MainTaskStudioSidebarPresenter::chooseTab(const QString &tab)
{
    TaskStudioViewModel *vm = viewModel();
    const auto parsed = TaskStudioTab::fromRaw(tab);
    if (!vm || !parsed)
        return;
    // The tab is switched first, then the focus figures are refreshed for the two tabs named
    // below. Nothing checks whether the tab was already active, so choosing it again refreshes
    // them too.
    vm->setActiveTab(*parsed);
    if (*parsed == TaskStudioTab::today || *parsed == TaskStudioTab::analytics)
        vm->refreshFocusAnalytics();
}

void MainTaskStudioSidebarPresenter::toggleLens(const QString &lens)
{
    TaskStudioViewModel *vm = viewModel();
    const auto parsed = TaskSmartLens::fromRaw(lens);
    if (!vm || !parsed)
        return;
    // Pressing the selected lens falls back to allActive. The explicit TaskSmartLens gives both
    // branches of the conditional the same type.
    vm->setSelectedLens(vm->selectedLens() == *parsed ? TaskSmartLens(TaskSmartLens::allActive) : *parsed);
    // From settings or analytics the user is taken to the board. This also happens when the press
    // switched a lens off; on any other tab the view stays where it is.
    if (vm->activeTab() == TaskStudioTab::settings || vm->activeTab() == TaskStudioTab::analytics)
        vm->setActiveTab(TaskStudioTab::board);
}

void MainTaskStudioSidebarPresenter::resetFilters()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->clearAllFilters();
}

void MainTaskStudioSidebarPresenter::toggleTag(const QString &tag)
{
    TaskStudioViewModel *vm = viewModel();
    if (!vm)
        return;
    // At most one tag is active: a different tag replaces the current one, and the same tag clears
    // the filter.
    vm->setSelectedTagFilter(vm->selectedTagFilter() == tag ? std::nullopt : std::optional<QString>(tag));
}

void MainTaskStudioSidebarPresenter::clearProjectFilter()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->setSelectedProjectFilterID(std::nullopt);
}

void MainTaskStudioSidebarPresenter::toggleProject(const QString &projectID)
{
    TaskStudioViewModel *vm = viewModel();
    // The id arrives as the text from the row's key; text that does not parse is ignored and the
    // current filter stays.
    const auto id = CoreFormat::parseUuid(projectID);
    if (!vm || !id)
        return;
    vm->setSelectedProjectFilterID(vm->selectedProjectFilterID() == *id ? std::nullopt : std::optional<QUuid>(*id));
}

void MainTaskStudioSidebarPresenter::openMiniHUD()
{
    if (TaskStudioViewModel *vm = viewModel())
        vm->focusBridge()->openPelkFocusMiniHUD();
}

void MainTaskStudioSidebarPresenter::openPelkFocus()
{
    TaskStudioViewModel *vm = viewModel();
    if (!vm)
        return;
    vm->focusBridge()->launchPelkFocus();
}
