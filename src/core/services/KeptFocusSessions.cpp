/*
 * Carries finished focus sessions from a quit to a later start. The quit encodes them and keeps
 * one copy; the start decodes what it finds and hands the sessions to the storage. Holding deletes
 * nothing: the returned paths go to remove, which must wait until the history has the sessions.
 */
#include "KeptFocusSessions.h"

#include "services/FocusStorageService.h"
#include "services/KeptCopies.h"

QByteArray KeptFocusSessions::encode(const QList<CompletedFocusSession> &sessions)
{
    return FocusStorageService::encodeSessions(sessions);
}

QString KeptFocusSessions::keep(const QList<CompletedFocusSession> &sessions, const QDateTime &at, QString *error)
{
    QByteArray bytes;
    try {
        bytes = encode(sessions);
    } catch (const std::exception &e) {
        // Nothing has been kept at this point, so an encoding failure looks to the caller like a
        // refusal: an empty path and a reason.
        if (error)
            *error = QString::fromUtf8(e.what());
        return {};
    }
    // The sessions' goals and tasks are the user's own: owner-only.
    const KeptCopies::Kept kept = KeptCopies::keep(KeptCopies::focusSessions, at, bytes);
    if (error)
        *error = kept.error;
    return kept.path;
}

QStringList KeptFocusSessions::holdEarlier(FocusStorageService &storage, const QDateTime &now)
{
    QStringList read;
    for (const KeptCopies::Copy &copy : KeptCopies::earlier(KeptCopies::focusSessions)) {
        // A copy that does not decode is left for the user to look at.
        if (const std::optional<QList<CompletedFocusSession>> sessions = FocusStorageService::decodeSessions(copy.bytes, now)) {
            storage.holdSessions(*sessions);
            read.append(copy.path);
        }
    }
    return read;
}

void KeptFocusSessions::remove(const QStringList &copies)
{
    KeptCopies::remove(copies);
}
