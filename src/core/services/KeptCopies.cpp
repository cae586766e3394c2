#include "KeptCopies.h"

#include "services/RecoveryCopyFolders.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

KeptCopies::Kept KeptCopies::keep(const QString &prefix, const QDateTime &at, const QByteArray &bytes)
{
    Kept kept;
    kept.path = RecoveryCopyFolders::keepInFallback(prefix, at, bytes, &kept.error);
    return kept;
}

QList<KeptCopies::Copy> KeptCopies::earlier(const QString &prefix)
{
    QList<Copy> copies;
    for (auto &[path, bytes] : RecoveryCopyFolders::keptInFallbacks(prefix))
        copies.append(Copy{path, bytes});
    // The time in the name orders them across folders: a later copy's
    // changes go on top of an earlier one's.
    std::stable_sort(copies.begin(), copies.end(), [](const Copy &a, const Copy &b) {
        return QFileInfo(a.path).fileName() < QFileInfo(b.path).fileName();
    });
    return copies;
}

bool KeptCopies::remove(const QStringList &copies)
{
    bool all = true;
    for (const QString &copy : copies)
        all = (QFile::remove(copy) || !QFile::exists(copy)) && all;
    return all;
}
