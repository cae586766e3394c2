#pragma once
// Where a memory reading looks: the kernel's /proc and /sys trees, the
// folders removable volumes are mounted under, and the memory manager's
// cache and data folders. Tests point every one of them at a fixture tree.

#include <QString>
#include <QStringList>

#include <optional>

struct PelkMemorySources {
    QString procRoot;       // "/proc"
    QString sysRoot;        // "/sys"
    QStringList mountRoots; // tried in order for "<root>/<volume name>"
    QString cachesDirectory;
    // Holds "PelkRAM/config.json"; none when the user has no data folder.
    std::optional<QString> applicationSupportDirectory;

    // This machine: /proc, /sys, /media/<user> and /run/media/<user> (where
    // the desktop's disk service mounts volumes), $XDG_CACHE_HOME (else the
    // temporary folder) and $XDG_DATA_HOME.
    static PelkMemorySources system();
};
