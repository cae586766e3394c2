/*
 * Holds four ready-made task lists as constant tables and turns the chosen one into new task
 * items. The enum value picks the labels and symbol by index and the row table by switch.
 * Generation then walks the rows in order, drawing an id for each task, working out its due date
 * and linking it to an earlier task of the same list. That link is a row index in the table and
 * becomes a real id only once the earlier task exists.
 */
#include "TaskTemplatePreset.h"

namespace {

// The four tables share the order of Case; these names are the raw form handed to the enum macro,
// the others are for display.
const char *const kNames[] = {"featureSprint", "bugHotfix", "weeklyReview", "releaseLaunch"};
const char *const kEN[] = {"Feature Delivery Sprint", "Bug Triage & Hotfix", "Weekly GTD Review",
                           "Release & Changelog Checklist"};
const char *const kTR[] = {"Yeni Özellik Sprinti", "Hata İnceleme & Hızlı Düzeltme", "Haftalık GTD Değerlendirme",
                           "Sürüm & Yayın Kontrol Listesi"};
const char *const kSymbols[] = {"hammer.fill", "ant.fill", "calendar.badge.checkmark", "paperplane.fill"};

// One task of a preset as plain constants; the id, project, dates and recurrence are filled in
// during generation.
struct Row {
    const char *title;
    TaskPriority::Case priority;
    EisenhowerQuadrant::Case quadrant;
    TaskEnergyLevel::Case energy;
    // At most two tags; an unused slot is nullptr and is skipped.
    const char *tags[2];
    qint64 estimate;
    qint64 dueDays;
    bool pinned;
    // Must be smaller than the row's own index, because generation looks the id up among the tasks
    // already built.
    int after;   // index of the earlier task it waits for, or -1
};

// Rows of each preset, in the order they are returned.
const Row kFeature[] = {
    {"Architecture & technical spec", TaskPriority::high, EisenhowerQuadrant::schedule, TaskEnergyLevel::deep, {"sprint", "design"}, 50, 0, true, -1},
    {"Core implementation & modular views", TaskPriority::high, EisenhowerQuadrant::schedule, TaskEnergyLevel::deep, {"sprint", "code"}, 90, 1, false, 0},
    {"Automated unit tests & performance audit", TaskPriority::medium, EisenhowerQuadrant::delegate, TaskEnergyLevel::medium, {"sprint", "qa"}, 50, 2, false, 1},
};
const Row kHotfix[] = {
    {"Reproduce root cause & write failing test", TaskPriority::urgent, EisenhowerQuadrant::doNow, TaskEnergyLevel::deep, {"bug", "hotfix"}, 25, 0, true, -1},
    {"Apply minimal fix & verify edge cases", TaskPriority::urgent, EisenhowerQuadrant::doNow, TaskEnergyLevel::deep, {"bug", "hotfix"}, 35, 0, true, 0},
};
// Neither row waits for the other, so these two tasks can be done in any order.
const Row kReview[] = {
    {"Clear Inbox & archive completed tasks", TaskPriority::medium, EisenhowerQuadrant::schedule, TaskEnergyLevel::low, {"review", nullptr}, 20, 0, false, -1},
    {"Inspect PelkFocus heatmap & next week's milestones", TaskPriority::medium, EisenhowerQuadrant::schedule, TaskEnergyLevel::medium, {"review", "analytics"}, 25, 0, false, -1},
};
const Row kRelease[] = {
    {"Run full test suite & verify signed release build", TaskPriority::high, EisenhowerQuadrant::schedule, TaskEnergyLevel::medium, {"release", nullptr}, 25, 0, true, -1},
    {"Draft bilingual TR/EN changelog & bump version", TaskPriority::medium, EisenhowerQuadrant::delegate, TaskEnergyLevel::low, {"release", "docs"}, 20, 0, false, 0},
};

} // namespace

PELK_ENUM_RAW_IMPL(TaskTemplatePreset, kNames)

QString TaskTemplatePreset::labelEN() const { return EnumText::utf8(kEN[value]); }
QString TaskTemplatePreset::labelTR() const { return EnumText::utf8(kTR[value]); }
QString TaskTemplatePreset::symbolName() const { return QLatin1String(kSymbols[value]); }

QList<PelkTaskItem> TaskTemplatePreset::generateTasks(std::optional<QUuid> projectID, const QDateTime &now) const
{
    // Only wraps the moment in a context, so both overloads build their tasks in the same way.
    return generateTasks(projectID, RecordContext::at(now));
}

QList<PelkTaskItem> TaskTemplatePreset::generateTasks(std::optional<QUuid> projectID, const RecordContext &context) const
{
    const Row *rows = nullptr;
    size_t count = 0;
    // A value outside the four cases leaves count at 0, so the loop is skipped and the list comes
    // back empty.
    switch (value) {
    case featureSprint: rows = kFeature; count = std::size(kFeature); break;
    case bugHotfix: rows = kHotfix; count = std::size(kHotfix); break;
    case weeklyReview: rows = kReview; count = std::size(kReview); break;
    case releaseLaunch: rows = kRelease; count = std::size(kRelease); break;
    }
    const QDateTime &now = context.now;
    // The recurrence belongs to the whole preset, not to a row: both weekly review tasks repeat,
    // the tasks of the other presets do not.
    const TaskRecurrenceRule recurrence = value == weeklyReview ? TaskRecurrenceRule::weekly : TaskRecurrenceRule::none;
    QList<PelkTaskItem> out;
    out.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i) {
        const Row &r = rows[i];
        QStringList tags;
        for (const char *tag : r.tags)
            if (tag)
                tags.append(QString::fromUtf8(tag));
        QList<QUuid> blockedBy;
        // Here out holds rows 0 to i-1. In kFeature, row 2 has after = 1 and takes the id of the
        // implementation task, which itself waits for row 0.
        if (r.after >= 0)
            blockedBy.append(out[r.after].id);
        std::optional<QDateTime> due = now;
        // With 0 days the task is due at now itself. Otherwise whole calendar days are added, and
        // a result that is not a valid date leaves the task without a due date.
        if (r.dueDays) {
            const QDateTime d = context.calendar.addingDays(now, r.dueDays);
            due = d.isValid() ? std::optional<QDateTime>(d) : std::nullopt;
        }
        out.append(PelkTaskItem(context.newId(), QString::fromUtf8(r.title), QString(), TaskStatus::todo, r.priority,
                                EisenhowerQuadrant(r.quadrant), r.energy, projectID, std::move(tags), {},
                                std::move(blockedBy), r.estimate, 0, 0, due, recurrence, TaskFocusShieldProfile(),
                                r.pinned, now, now));
    }
    return out;
}
