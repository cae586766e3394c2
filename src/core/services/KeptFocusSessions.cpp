#include "KeptFocusSessions.h"

#include "services/FocusStorageService.h"
#include "services/RecoveryCopyFolders.h"

#include <QFile>

namespace {

const QString kPrefix = QStringLiteral("completed-sessions.json.recovered-");

} // namespace

QString KeptFocusSessions::keep(const QList<CompletedFocusSession> &sessions, const QDateTime &at, QString *error)
{
    QByteArray bytes;
    try {
        bytes = FocusStorageService::encodeSessions(sessions);
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return {};
    }
    // The sessions' goals and tasks are the user's own: owner-only.
    return RecoveryCopyFolders::keepInFallback(kPrefix, at, bytes, error);
}

QStringList KeptFocusSessions::holdEarlier(FocusStorageService &storage, const QDateTime &now)
{
    QStringList read;
    for (const auto &[path, bytes] : RecoveryCopyFolders::keptInFallbacks(kPrefix)) {
        // A copy that does not decode is left for the user to look at.
        if (const std::optional<QList<CompletedFocusSession>> sessions = FocusStorageService::decodeSessions(bytes, now)) {
            storage.holdSessions(*sessions);
            read.append(path);
        }
    }
    return read;
}

void KeptFocusSessions::remove(const QStringList &copies)
{
    for (const QString &copy : copies)
        QFile::remove(copy);
}
