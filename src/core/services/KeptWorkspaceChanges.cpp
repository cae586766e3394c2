/*
 * Saves a session's unsaved workspace as a pair of snapshots, base and mine, and later replays the
 * difference onto the current file. A start calls earlier to sort the copies by workspace, then
 * putBack, which for each copy asks heldBy whether the file has the changes already, counts them
 * with summarize and merges them. Both checks find records by id, so the order of records in a
 * list does not matter. Nothing here writes the workspace or removes a copy; that is left to the
 * caller.
 */
#include "KeptWorkspaceChanges.h"

#include "engine/WorkspaceMerge.h"
#include "json/Json.h"
#include "services/KeptCopies.h"

#include <QHash>

namespace {

// Marks the form, so a later one can be told apart.
constexpr qint64 kForm = 1;

// The index points into the list it was built from, so that list must outlive it and stay
// unmodified. Should an id occur twice, the later record replaces the earlier one.
template <typename Record>
QHash<QUuid, const Record *> byId(const QList<Record> &records)
{
    QHash<QUuid, const Record *> out;
    out.reserve(records.size());
    for (const Record &record : records)
        out.insert(record.id, &record);
    return out;
}

// Records the copy added, changed or removed since its base.
template <typename Record>
qsizetype changedRecords(const QList<Record> &base, const QList<Record> &mine)
{
    // With base {A, B} and mine {A edited, C} this gives 3: the first loop counts A as changed and
    // C as new, the second counts B as removed.
    const QHash<QUuid, const Record *> before = byId(base);
    qsizetype changed = 0;
    for (const Record &record : mine) {
        const Record *was = before.value(record.id);
        if (!was || !(*was == record))
            ++changed;
    }
    const QHash<QUuid, const Record *> after = byId(mine);
    for (const Record &record : base)
        if (!after.contains(record.id))
            ++changed;
    return changed;
}

} // namespace

QByteArray KeptWorkspaceChanges::encode(const Changes &changes)
{
    Json::Node root = Json::Node::object(5);
    root.set("base", changes.base.toJson());
    root.set("keptChanges", kForm);
    root.set("mine", changes.mine.toJson());
    root.set("readFromFile", changes.readFromFile);
    root.set("workspacePath", changes.workspacePath);
    return Json::writeBytes(root);
}

std::optional<KeptWorkspaceChanges::Changes> KeptWorkspaceChanges::decode(const QByteArray &bytes, const QDateTime &now)
{
    const RecordContext context = RecordContext::at(now);
    return Json::decodeBytes(bytes, [&context](const Json::Value &root) {
        const Json::Object o = root.toObject();
        // The form is checked before any other field is read, so that a copy in another form is
        // refused for that reason and not for a field it lacks.
        if (o.requireInteger("keptChanges") != kForm)
            throw Json::DecodeError(Json::DecodeError::Kind::DataCorrupted, "a form of kept changes this version does not read");
        Changes changes;
        changes.workspacePath = o.requireString("workspacePath");
        changes.readFromFile = o.boolean("readFromFile");
        changes.base = TaskWorkspaceSnapshot::fromJson(o.require("base"), context);
        changes.mine = TaskWorkspaceSnapshot::fromJson(o.require("mine"), context);
        return changes;
    });
}

KeptWorkspaceChanges::Summary &KeptWorkspaceChanges::Summary::operator+=(const Summary &other)
{
    captured += other.captured;
    completed += other.completed;
    focusCredited += other.focusCredited;
    otherChanges += other.otherChanges;
    return *this;
}

KeptWorkspaceChanges::Summary KeptWorkspaceChanges::summarize(const Changes &changes, const TaskWorkspaceSnapshot &theirs)
{
    Summary summary;
    // Two lookups per task: base tells what the session changed, file tells whether that is still
    // news there.
    const QHash<QUuid, const PelkTaskItem *> base = byId(changes.base.tasks);
    const QHash<QUuid, const PelkTaskItem *> file = byId(theirs.tasks);
    qsizetype tasksChanged = 0;
    for (const PelkTaskItem &task : changes.mine.tasks) {
        const PelkTaskItem *was = base.value(task.id);
        const PelkTaskItem *there = file.value(task.id);
        // A new task that the file has already is counted nowhere, not even among the other
        // changes.
        if (!was) {
            // Told as captured only when the file lacks it.
            if (!there)
                ++summary.captured;
            continue;
        }
        if (*was == task)
            continue;
        bool told = false;
        // One task can count as both completed and credited. Open with 600 seconds in base, done
        // with 900 in mine and open in the file, it adds one to each and nothing to the other
        // changes. If the file has it done too, only the credit is counted.
        if (task.status == TaskStatus::done && was->status != TaskStatus::done
            && (!there || there->status != TaskStatus::done)) {
            ++summary.completed;
            told = true;
        }
        if (task.trackedFocusSeconds > was->trackedFocusSeconds || task.completedPomodoros > was->completedPomodoros) {
            ++summary.focusCredited;
            told = true;
        }
        // Reached for edits that neither counter told, such as a changed title.
        if (!told)
            ++tasksChanged;
    }
    // Tasks the session removed are missing from mine, so the loop above cannot see them.
    const QHash<QUuid, const PelkTaskItem *> mine = byId(changes.mine.tasks);
    for (const PelkTaskItem &task : changes.base.tasks)
        if (!mine.contains(task.id))
            ++tasksChanged;
    // The settings count as one change however many of their fields differ.
    summary.otherChanges = tasksChanged + changedRecords(changes.base.projects, changes.mine.projects)
                           + changedRecords(changes.base.timeBlocks, changes.mine.timeBlocks)
                           + (changes.base.settings == changes.mine.settings ? 0 : 1);
    return summary;
}

QStringList KeptWorkspaceChanges::pathsOf(const QList<std::pair<QString, Changes>> &copies)
{
    QStringList paths;
    for (const auto &copy : copies)
        paths.append(copy.first);
    return paths;
}

KeptWorkspaceChanges::Found KeptWorkspaceChanges::earlier(const QString &workspacePath, const QDateTime &now)
{
    Found found;
    for (const KeptCopies::Copy &copy : KeptCopies::earlier(KeptCopies::workspaceChanges)) {
        std::optional<Changes> changes = decode(copy.bytes, now);
        // The paths are compared as exact text. A copy that fails to decode and one for another
        // workspace both end up in notPutBack.
        if (changes && changes->workspacePath == workspacePath)
            found.forThisWorkspace.append({copy.path, std::move(*changes)});
        else
            found.notPutBack.append(copy.path);
    }
    return found;
}

namespace {

// Whether `theirs` has every field `mine` changed since `base` as `mine` has
// it (when it was written is no change of the user's). Another writer's
// change to any other field leaves it held.
bool holdsFields(const Json::Node &base, const Json::Node &mine, const Json::Node &theirs)
{
    // Say mine changed a title from "a" to "b". A file with "b" holds the change even if its notes
    // differ; a file with "c" or no title does not.
    for (const auto &[key, value] : mine.members()) {
        if (key == "updatedAt")
            continue;
        const Json::Node *was = base.find(key);
        if (was && *was == value)
            continue;
        const Json::Node *there = theirs.find(key);
        if (!there || !(*there == value))
            return false;
    }
    // A key that mine dropped is a change as well, held only when the file lacks the key too.
    for (const auto &[key, value] : base.members())
        if (!mine.find(key) && theirs.find(key))
            return false;
    return true;
}

template <typename Record>
bool holdsRecords(const QList<Record> &base, const QList<Record> &mine, const QList<Record> &theirs)
{
    const QHash<QUuid, const Record *> before = byId(base);
    const QHash<QUuid, const Record *> there = byId(theirs);
    for (const Record &record : mine) {
        const Record *was = before.value(record.id);
        if (was && *was == record)
            continue;
        // A record the session changed but the file no longer has counts as not held.
        const Record *found = there.value(record.id);
        // A record the copy added is there once its id is.
        if (!found || (was && !holdsFields(was->toJson(), record.toJson(), found->toJson())))
            return false;
    }
    // A removal is held once the id is gone from the file; a record still there means the copy has
    // yet to be applied.
    const QHash<QUuid, const Record *> after = byId(mine);
    for (const Record &record : base)
        if (!after.contains(record.id) && there.contains(record.id))
            return false;
    return true;
}

} // namespace

bool KeptWorkspaceChanges::heldBy(const Changes &changes, const TaskWorkspaceSnapshot &theirs)
{
    return holdsRecords(changes.base.tasks, changes.mine.tasks, theirs.tasks)
           && holdsRecords(changes.base.projects, changes.mine.projects, theirs.projects)
           && holdsRecords(changes.base.timeBlocks, changes.mine.timeBlocks, theirs.timeBlocks)
           && holdsFields(changes.base.settings.toJson(), changes.mine.settings.toJson(), theirs.settings.toJson());
}

TaskWorkspaceSnapshot KeptWorkspaceChanges::putBack(const QList<std::pair<QString, Changes>> &copies,
                                                    TaskWorkspaceSnapshot theirs, Summary *summary)
{
    // Each round works on the result of the one before, so a later copy is checked and counted
    // against a file that includes the earlier ones. A task that two copies both added is
    // therefore told as captured once.
    for (const auto &[path, changes] : copies) {
        // Already there (put back by a writer that ended before it could
        // remove the copy): merged again, a focus time would count twice.
        if (heldBy(changes, theirs))
            continue;
        // Counted before the merge, because afterwards the new tasks would be found in theirs and
        // no longer count as captured.
        if (summary)
            *summary += summarize(changes, theirs);
        theirs = WorkspaceMerge::merge(changes.base, changes.mine, std::move(theirs));
    }
    return theirs;
}
