#pragma once
// The folder a file dialog opens in: the folder the last dialog of this
// process was used in, else the user's home; never the process's working
// folder, which for an application started from the desktop is wherever its
// launcher happened to be.

#include <QString>
#include <QStringList>

class QFileDialog;

namespace PelkDialogFolder {

// The folder to open in now. A remembered folder that is gone since falls
// back to the home folder.
QString start();
// The same for a chooser in another process, which checks the folder itself:
// nothing is looked up on the disk here.
QString proposed();
// Remembers the folder of `chosenPath`, a file picked in a dialog.
void remember(const QString &chosenPath);

// Opens `dialog` in start(), runs it modally and, when a file was chosen,
// remembers its folder. The chosen paths; empty when cancelled.
QStringList run(QFileDialog &dialog);

} // namespace PelkDialogFolder
