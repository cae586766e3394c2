/*
 * Lets a project rules sync outlive the quit that interrupted it. The quit stores the list of
 * projects, not the resulting settings, so the later start can merge them into whatever the
 * settings hold by then. That start gathers all readable copies, loads the settings, merges once
 * and saves, and removes the copies last.
 */
#include "KeptProjectRules.h"

#include "engine/TaskSchedulingEngine.h"
#include "json/Json.h"
#include "services/FocusStorageService.h"
#include "services/KeptCopies.h"

namespace {

std::optional<QList<TaskProject>> decodeProjects(const QByteArray &bytes, const QDateTime &now)
{
    const RecordContext context = RecordContext::at(now);
    return Json::decodeBytes(bytes, [&context](const Json::Value &root) {
        QList<TaskProject> out;
        for (Json::Value e : root.toArray())
            out.append(TaskProject::fromJson(e, context));
        return out;
    });
}

} // namespace

QByteArray KeptProjectRules::encode(const QList<TaskProject> &projects)
{
    Json::Node list = Json::Node::array(size_t(projects.size()));
    for (const TaskProject &project : projects)
        list.push(project.toJson());
    return Json::writeBytes(list);
}

QString KeptProjectRules::keep(const QList<TaskProject> &projects, const QDateTime &at, QString *error)
{
    QByteArray bytes;
    try {
        bytes = encode(projects);
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return {};
    }
    // The projects' names and rates are the user's own: owner-only.
    const KeptCopies::Kept kept = KeptCopies::keep(KeptCopies::projectRules, at, bytes);
    if (error)
        *error = kept.error;
    return kept.path;
}

KeptProjectRules::Applied KeptProjectRules::applyEarlier(FocusStorageService &storage, const QDateTime &now)
{
    Applied out;
    QList<TaskProject> projects;
    QStringList found;
    for (const KeptCopies::Copy &copy : KeptCopies::earlier(KeptCopies::projectRules)) {
        // A copy that does not decode is left for the user to look at.
        if (const std::optional<QList<TaskProject>> kept = decodeProjects(copy.bytes, now)) {
            // Copies arrive oldest first, so a later copy's projects stand behind an earlier one's
            // in the list that is merged.
            projects.append(*kept);
            found.append(copy.path);
        }
    }
    // Without a readable copy the settings are neither loaded nor saved.
    if (found.isEmpty())
        return out;
    // One merge of every copy in turn is what their syncs, made one after
    // another, would have left.
    FocusSettings settings = storage.loadSettings();
    // This tells about the read just made, so it must stay directly behind loadSettings and ahead
    // of the save.
    if (storage.lastReadFoundUnreadableFile()) {
        out.left = found;
        out.problem = QStringLiteral("the settings file could not be read");
        return out;
    }
    settings.rules = TaskSchedulingEngine::mergeProjectRules(projects, settings.rules);
    if (!storage.saveSettings(settings, &out.problem)) {
        out.left = found;
        return out;
    }
    // Removal waits for a successful save: after a failed one the copies are still there to be
    // merged by another start.
    KeptCopies::remove(found);
    out.merged = found;
    return out;
}
