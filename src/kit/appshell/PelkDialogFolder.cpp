/*
 * Keeps one folder path for the whole process. run() opens a dialog there and stores the folder of
 * the first chosen file, so a cancelled dialog changes nothing.
 */
#include "PelkDialogFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace PelkDialogFolder {
namespace {

QString &remembered()
{
    static QString folder;
    return folder;
}

} // namespace

QString start()
{
    const QString &last = remembered();
    // Checked at each call: a folder that is gone is skipped but stays remembered, and serves
    // again once it is back.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QDir::homePath();
}

QString proposed()
{
    const QString &last = remembered();
    return last.isEmpty() ? QDir::homePath() : last;
}

void remember(const QString &chosenPath)
{
    if (chosenPath.isEmpty())
        return;
    // For /home/a/b.txt this keeps /home/a.
    remembered() = QFileInfo(chosenPath).absolutePath();
}

QStringList run(QFileDialog &dialog)
{
    // A name proposed before (selectFile) stays: only the folder is set.
    dialog.setDirectory(start());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    if (!chosen.isEmpty())
        remember(chosen.constFirst());
    return chosen;
}

} // namespace PelkDialogFolder
