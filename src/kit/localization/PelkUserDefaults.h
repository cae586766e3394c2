#pragma once
// The program's user defaults: the file PelkLanguage's environment names,
// else the program's own settings under the suite's organisation. A new
// object per call, as QSettings is not shared across threads; objects of one
// process see each other's writes.

#include <QSettings>

#include <memory>

namespace PelkUserDefaults {

std::unique_ptr<QSettings> open();

} // namespace PelkUserDefaults
