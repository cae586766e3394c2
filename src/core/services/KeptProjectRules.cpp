#include "KeptProjectRules.h"

#include "engine/TaskSchedulingEngine.h"
#include "json/Json.h"
#include "services/FocusStorageService.h"
#include "services/RecoveryCopyFolders.h"

#include <QFile>

namespace {

const QString kPrefix = QStringLiteral("project-rules.json.recovered-");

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

QString KeptProjectRules::keep(const QList<TaskProject> &projects, const QDateTime &at, QString *error)
{
    QByteArray bytes;
    try {
        Json::Node list = Json::Node::array(size_t(projects.size()));
        for (const TaskProject &project : projects)
            list.push(project.toJson());
        bytes = Json::writeBytes(list);
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return {};
    }
    // The projects' names and rates are the user's own: owner-only.
    return RecoveryCopyFolders::keepInFallback(kPrefix, at, bytes, error);
}

KeptProjectRules::Applied KeptProjectRules::applyEarlier(FocusStorageService &storage, const QDateTime &now)
{
    Applied out;
    QList<TaskProject> projects;
    QStringList found;
    for (const auto &[path, bytes] : RecoveryCopyFolders::keptInFallbacks(kPrefix)) {
        // A copy that does not decode is left for the user to look at.
        if (const std::optional<QList<TaskProject>> kept = decodeProjects(bytes, now)) {
            projects.append(*kept);
            found.append(path);
        }
    }
    if (found.isEmpty())
        return out;
    // One merge of every copy in turn is what their syncs, made one after
    // another, would have left.
    FocusSettings settings = storage.loadSettings();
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
    for (const QString &copy : std::as_const(found))
        QFile::remove(copy);
    out.merged = found;
    return out;
}
