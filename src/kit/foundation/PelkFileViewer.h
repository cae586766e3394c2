#pragma once
// Shows files in the desktop's file manager: org.freedesktop.FileManager1
// over the session bus when a file manager offers it, otherwise the folder
// is opened with the desktop's opener (xdg-open). Fire and forget: nothing
// here waits for the file manager or reports failure.

#include <QString>

class PelkFileViewer {
public:
    // `busConnectionName` names a QDBusConnection (empty: the session bus);
    // `folderOpener` is the program that opens a folder URL.
    explicit PelkFileViewer(QString busConnectionName = {}, QString folderOpener = QStringLiteral("xdg-open"));

    // Selects the file in a file-manager window; falls back to opening its folder.
    void revealFile(const QString &filePath) const;
    void openFolder(const QString &folderPath) const;

private:
    QString m_busConnectionName;
    QString m_folderOpener;
};
