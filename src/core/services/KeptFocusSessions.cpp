#include "KeptFocusSessions.h"

#include "services/FocusStorageService.h"
#include "services/RecoveryCopyFolders.h"
#include "util/AtomicFile.h"

#include <QDir>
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
    const QString name = kPrefix + at.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    for (const QString &folder : RecoveryCopyFolders::fallbacks()) {
        if (!RecoveryCopyFolders::prepare(folder))
            continue;
        const QString path = RecoveryCopyFolders::freePath(folder, name);
        // The sessions' goals and tasks are the user's own: owner-only.
        if (AtomicFile::write(path, bytes, 0600, error))
            return path;
    }
    return {};
}

QStringList KeptFocusSessions::holdEarlier(FocusStorageService &storage, const QDateTime &now)
{
    QStringList read;
    for (const QString &folder : RecoveryCopyFolders::fallbacks()) {
        // Anyone may have made the name first under a shared parent.
        if (!RecoveryCopyFolders::isOwnPrivateFolder(folder))
            continue;
        const QDir dir(folder);
        for (const QString &name : dir.entryList({kPrefix + u'*'}, QDir::Files | QDir::Hidden, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // A copy that does not decode is left for the user to look at.
            if (const std::optional<QList<CompletedFocusSession>> sessions =
                    FocusStorageService::decodeSessions(file.readAll(), now)) {
                storage.holdSessions(*sessions);
                read.append(file.fileName());
            }
        }
    }
    return read;
}

void KeptFocusSessions::remove(const QStringList &copies)
{
    for (const QString &copy : copies)
        QFile::remove(copy);
}
