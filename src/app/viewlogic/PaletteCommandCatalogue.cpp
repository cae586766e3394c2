/*
 * Builds the command palette's entries, ranks them against a query and runs one by its id.
 * candidates() turns the constant tables and the workspace's uncompleted tasks into entries with
 * finished texts and colours, rank() scores and cuts such a list, and run() takes nothing but an
 * id. The id is thus the sole link between what is shown and what happens: fixed ids are keys of
 * the table in run(), task ids are a prefix and the task's UUID. Nothing is remembered between the
 * calls, so an id may come from a list older than the workspace.
 */
#include "PaletteCommandCatalogue.h"

#include "rows/TaskDisplayText.h"

#include "viewmodels/TaskStudioViewModel.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"
#include "design/PelkShortcutLabel.h"
#include "engine/TaskSmartFilterEngine.h"
#include "util/CoreFormat.h"

#include <QHash>
#include <QPointer>

#include <algorithm>
#include <array>
#include <functional>

namespace {

// Names a colour instead of holding one, because the two accents are known only when candidates()
// is called; fixedCandidate() turns the name into a QColor.
enum class Tint { accent, focusAccent, violet, warning };

// Raw UTF-16 pointers to literals let the tables be constexpr; the QStrings are made anew for each
// list, in fixedCandidate().
struct FixedEntry {
    const char16_t *id;
    const char16_t *titleEN;
    const char16_t *titleTR;
    const char16_t *subtitleEN;
    const char16_t *subtitleTR;
    const char16_t *symbol;
    Tint tint;
    const char16_t *shortcut; // in the suite's symbol notation; nullptr for none
};

// The order here is the order in the list, and rank() keeps it among equal scores. Each id needs
// an action under the same key in run(), or picking the entry does nothing and run() returns
// false. The array's size is written out, so adding an entry means raising 13 too.
constexpr std::array<FixedEntry, 13> kFixed{{
    {u"act.focusNext", u"Focus Next Best Task in PelkFocus", u"En Öncelikli Görevde PelkFocus Başlat",
     u"Dispatches top actionable task to PelkFocus Mini HUD", u"Sıradaki en iyi görevi PelkFocus Mini HUD'una gönderir",
     u"flame.fill", Tint::focusAccent, u"⇧⌘F"},
    {u"act.miniMode", u"Switch to PelkTask Mini Companion", u"PelkTask Mini Eşlikçi Moduna Geç",
     u"Hide full Studio and keep compact floating dock", u"Tam pencereyi gizleyip yüzen mini panele geç",
     u"rectangle.compress.vertical", Tint::accent, u"⇧⌘M"},
    {u"act.autoTimebox", u"Auto-Timebox Today's Schedule", u"Bugünü Otomatik Zaman Blokla (Auto-Timebox)",
     u"Slots top unblocked tasks into free hours with 10m break buffers",
     u"Öncelikli görevleri boş çalışma saatlerine mola tamponuyla yerleştirir", u"wand.and.stars", Tint::accent, u"⇧⌘B"},
    {u"act.shutdown", u"Open Daily Shutdown & Tomorrow Review", u"Gün Sonu Kapanış & Yarın Planı Ritüelini Aç",
     u"Review today's wins, rollover unfinished tasks & copy standup",
     u"Bugünkü kazanımları gör, bitmeyenleri yarına aktar ve özet kopyala", u"moon.stars.fill", Tint::violet, u"⇧⌘D"},
    {u"act.focusHUD", u"Summon PelkFocus Mini HUD", u"PelkFocus Mini HUD'unu Çağır",
     u"Opens floating countdown HUD without full PelkFocus window", u"Tam pencere açmadan yüzen odak sayacını gösterir",
     u"timer", Tint::focusAccent, nullptr},
    {u"act.focusShield", u"Toggle PelkFocus App & Domain Shield", u"PelkFocus Uygulama & Domain Kalkanını Aç/Kapat",
     u"Engage or release distraction lock remotely", u"Dikkat dağıtıcı uygulama ve site kalkanını uzaktan yönet",
     u"lock.shield.fill", Tint::warning, nullptr},
    {u"act.syncRules", u"Sync Projects to PelkFocus Tracking Rules", u"Projeleri PelkFocus Takip Kurallarına Eşitle",
     u"Pushes project filters & hourly rates into PelkFocus", u"Proje kurallarını ve saatlik ücretleri PelkFocus'a aktarır",
     u"arrow.triangle.2.circlepath", Tint::focusAccent, nullptr},
    {u"nav.today", u"Go to Today Command Center", u"Bugün Komuta Merkezine Git", u"Navigation", u"Gezinme",
     u"sun.max.fill", Tint::accent, u"⌘1"},
    {u"nav.board", u"Go to Kanban & Sprint Board", u"Kanban & Sprint Panosuna Git", u"Navigation", u"Gezinme",
     u"rectangle.split.3x1.fill", Tint::accent, u"⌘2"},
    {u"nav.timebox", u"Go to Timeboxing Calendar", u"Zaman Bloklama Takvimine Git", u"Navigation", u"Gezinme",
     u"calendar.day.timeline.left", Tint::accent, u"⌘3"},
    {u"nav.matrix", u"Go to Eisenhower Matrix", u"Eisenhower Öncelik Matrisine Git", u"Navigation", u"Gezinme",
     u"square.grid.2x2.fill", Tint::accent, u"⌘4"},
    {u"nav.projects", u"Go to Projects & Dependencies", u"Projeler & Bağımlılıklara Git", u"Navigation", u"Gezinme",
     u"folder.fill", Tint::accent, u"⌘5"},
    {u"nav.analytics", u"Go to Analytics & 84-Day Heatmap", u"Analitik & 84 Günlük Isı Haritasına Git", u"Navigation",
     u"Gezinme", u"chart.bar.xaxis", Tint::accent, u"⌘6"},
}};

// Undo and redo stand apart from the table because they are listed only while the view model can
// carry them out.
constexpr FixedEntry kUndo{u"act.undo", u"Undo Last Workspace Action", u"Son İşlemi Geri Al",
                           u"Restore previous snapshot", u"Önceki çalışma alanı durumuna dön",
                           u"arrow.uturn.backward", Tint::warning, u"⌘Z"};
constexpr FixedEntry kRedo{u"act.redo", u"Redo Workspace Action", u"Son İşlemi Yinele", u"Reapply undone change",
                           u"Geri alınan değişikliği tekrar uygula", u"arrow.uturn.forward", Tint::warning, u"⇧⌘Z"};

// Written by candidates() and taken off again by run(), so both must use this one constant. No
// fixed id may begin with it, since run() tests for the prefix first.
const QString kTaskPrefix = QStringLiteral("task.");

// A null pointer gives a null QString.
QString str(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// Both languages' texts are handed to vm.text() at this moment, so an entry keeps the language it
// was built with until the list is built again.
PaletteCommandCandidate fixedCandidate(const FixedEntry &entry, const TaskStudioViewModel &vm, const QColor &accent,
                                       const QColor &focusAccent)
{
    QColor tint;
    // There is no default: a new Tint without a case here would leave the colour invalid.
    switch (entry.tint) {
    case Tint::accent: tint = accent; break;
    case Tint::focusAccent: tint = focusAccent; break;
    case Tint::violet: tint = PelkProductPalette(PelkProductPalette::deepViolet).accentColor(); break;
    case Tint::warning: tint = PelkGlassTokens::warning(); break;
    }
    return {str(entry.id),
            vm.text(str(entry.titleEN), str(entry.titleTR)),
            vm.text(str(entry.subtitleEN), str(entry.subtitleTR)),
            str(entry.symbol),
            tint,
            entry.shortcut ? PelkShortcutLabel::render(QStringView(entry.shortcut)) : QString()};
}

} // namespace

namespace PaletteCommandCatalogue {

// With 25 minutes left in a project named Website, the priority's short code is followed by " ·
// ~25m · #Website"; without a project the last part is left out. rank() searches this text too, so
// a project's name also finds its tasks.
QString taskSubtitle(const PelkTaskItem &task, const std::optional<TaskProject> &project)
{
    QString subtitle = task.priority.shortCode() + QStringLiteral(" · ~") + QString::number(task.remainingEstimatedMinutes())
                       + u'm';
    if (project)
        subtitle += QStringLiteral(" · #") + project->name;
    return subtitle;
}

QList<PaletteCommandCandidate> candidates(const TaskStudioViewModel &vm, const QColor &accent, const QColor &focusAccent)
{
    QList<PaletteCommandCandidate> list;
    // The most the list can hold: 13 fixed entries, undo and redo, and the capped tasks, so it
    // need not grow while it is filled.
    list.reserve(qsizetype(kFixed.size()) + 2 + taskEntryLimit);
    for (const FixedEntry &entry : kFixed)
        list.append(fixedCandidate(entry, vm, accent, focusAccent));
    // Undo has to go in before redo. With both available the list begins undo, redo,
    // "act.focusNext"; the other way round, redo would end up behind "act.focusNext".
    if (vm.canUndo())
        list.insert(0, fixedCandidate(kUndo, vm, accent, focusAccent));
    // Second place, after "act.focusNext" when there is nothing to undo.
    if (vm.canRedo())
        list.insert(1, fixedCandidate(kRedo, vm, accent, focusAccent));
    qsizetype taskEntries = 0;
    for (const PelkTaskItem &task : vm.workspace().tasks) {
        if (taskEntries == taskEntryLimit)
            break;
        // Skipped before counting, so completed tasks use up none of the limit. The tasks taken
        // are the first uncompleted ones in workspace order, not the best matches for a query.
        if (task.status.isCompleted())
            continue;
        ++taskEntries;
        list.append({kTaskPrefix + CoreFormat::uuidText(task.id), TaskDisplayText::shown(task.title), taskSubtitle(task, vm.project(task.projectID)),
                     QStringLiteral("checkmark.circle"), pelkColor(task.priority.colorHex()), QString()});
    }
    return list;
}

// Returns at most rankedLimit entries, best first; the list passed in is left as it was.
QList<PaletteCommandItem> rank(const QList<PaletteCommandCandidate> &candidates, const QString &query)
{
    const QString trimmed = query.trimmed();
    QList<PaletteCommandItem> items;
    items.reserve(candidates.size());
    for (const PaletteCommandCandidate &candidate : candidates) {
        // A match in the subtitle is worth half of one in the title: scores of 30 for the title
        // and 80 for the subtitle give max(30, 40) = 40. An entry matching by its subtitle alone
        // therefore needs at least 2 to reach the threshold of 1.
        const qint64 score = std::max(TaskSmartFilterEngine::fuzzyScore(trimmed, candidate.title),
                                      TaskSmartFilterEngine::fuzzyScore(trimmed, candidate.subtitle) / 2);
        if (score >= 1)
            items.append({candidate, score});
    }
    // Stable, so entries with equal scores stay in the order candidates() gave them, and the cut
    // below drops the later ones.
    std::stable_sort(items.begin(), items.end(),
                     [](const PaletteCommandItem &a, const PaletteCommandItem &b) { return a.score > b.score; });
    if (items.size() > rankedLimit)
        items.resize(rankedLimit);
    return items;
}

// True means the id was understood, not that anything changed: "act.miniMode" returns true even
// when no handler is set. False is for a task id whose UUID cannot be parsed, or a fixed id
// without an action.
bool run(TaskStudioViewModel &vm, const QString &id)
{
    if (id.startsWith(kTaskPrefix)) {
        // Takes what follows the five characters of the prefix, as a view without copying.
        const std::optional<QUuid> taskID = CoreFormat::parseUuid(QStringView(id).mid(kTaskPrefix.size()));
        if (!taskID)
            return false;
        vm.setSelectedTaskID(*taskID);
        // The drawer does not show on these two tabs.
        if (vm.activeTab() == TaskStudioTab::settings || vm.activeTab() == TaskStudioTab::analytics)
            vm.setActiveTab(TaskStudioTab::today);
        return true;
    }
    // Built once, at the first call. The lambdas capture nothing and get the view model as an
    // argument, so the one table serves whichever view model is passed in.
    static const QHash<QString, std::function<void(TaskStudioViewModel &)>> actions{
        {QStringLiteral("act.undo"), [](TaskStudioViewModel &m) { m.undo(); }},
        {QStringLiteral("act.redo"), [](TaskStudioViewModel &m) { m.redo(); }},
        {QStringLiteral("act.focusNext"), [](TaskStudioViewModel &m) { m.startFocusOnNextBestTask(); }},
        {QStringLiteral("act.miniMode"),
         [](TaskStudioViewModel &m) {
             if (m.onSwitchToMiniCompanionRequested)
                 m.onSwitchToMiniCompanionRequested();
         }},
        {QStringLiteral("act.autoTimebox"),
         [](TaskStudioViewModel &m) {
             // The tab's own views may go with the switch; the view model stays.
             QPointer<TaskStudioViewModel> guard(&m);
             m.setActiveTab(TaskStudioTab::timebox);
             // The tab is switched first, and its change handlers run before this line. Should one
             // of them delete the view model, the guard is null and the planning is skipped.
             if (guard)
                 m.autoTimeboxToday();
         }},
        {QStringLiteral("act.shutdown"), [](TaskStudioViewModel &m) { m.setPresentingDailyShutdown(true); }},
        {QStringLiteral("act.focusHUD"), [](TaskStudioViewModel &m) { m.focusBridge()->openPelkFocusMiniHUD(); }},
        {QStringLiteral("act.focusShield"), [](TaskStudioViewModel &m) { m.focusBridge()->toggleShieldInPelkFocus(); }},
        {QStringLiteral("act.syncRules"), [](TaskStudioViewModel &m) { m.syncProjectsToPelkFocus(); }},
        {QStringLiteral("nav.today"), [](TaskStudioViewModel &m) { m.setActiveTab(TaskStudioTab::today); }},
        {QStringLiteral("nav.board"), [](TaskStudioViewModel &m) { m.setActiveTab(TaskStudioTab::board); }},
        {QStringLiteral("nav.timebox"), [](TaskStudioViewModel &m) { m.setActiveTab(TaskStudioTab::timebox); }},
        {QStringLiteral("nav.matrix"), [](TaskStudioViewModel &m) { m.setActiveTab(TaskStudioTab::matrix); }},
        {QStringLiteral("nav.projects"), [](TaskStudioViewModel &m) { m.setActiveTab(TaskStudioTab::projects); }},
        {QStringLiteral("nav.analytics"), [](TaskStudioViewModel &m) { m.setActiveTab(TaskStudioTab::analytics); }},
    };
    const auto action = actions.constFind(id);
    if (action == actions.cend())
        return false;
    (*action)(vm);
    return true;
}

} // namespace PaletteCommandCatalogue
