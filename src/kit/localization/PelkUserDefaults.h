#pragma once
// The program's user defaults: the file PelkLanguage's environment names,
// else the program's own settings under the suite's organisation. A new
// object per call, as QSettings is not shared across threads; objects of one
// process see each other's writes.

#include <QSettings>
#include <QVariant>

#include <memory>

namespace PelkUserDefaults {

std::unique_ptr<QSettings> open();
// The value at `key`: one given to write() and not yet on disk, else the
// file's, read once and kept for the process (the program is its file's
// one writer while it runs; a settings object made per read would look at
// the file, on whichever thread asks, every time).
QVariant value(const QString &key);
// Forgets the values kept, for a reader that changed the file itself.
void forgetReadValues();
// Written on the settings writer's thread (PelkSettingsWriter), in order.
void write(const QString &key, const QVariant &value);

} // namespace PelkUserDefaults
