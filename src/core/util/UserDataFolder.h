#pragma once
// The user's data folder, under which every suite application keeps its
// files: $XDG_DATA_HOME, or ~/.local/share when it is unset or relative (a
// relative value is invalid and must be ignored).

#include <QString>

namespace UserDataFolder {

QString path();

} // namespace UserDataFolder
