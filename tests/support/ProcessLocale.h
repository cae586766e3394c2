#pragma once
// Switches the whole process (C library and Qt default) to a locale such as
// "de_DE" or "tr_TR", so tests can show that formatting ignores it. When the
// machine lacks the locale it is compiled once into the build tree.

#include <QString>

namespace PelkTest {

// True when the C library locale took effect; Qt's default is set either way.
bool setProcessLocale(const QString &name);
// Back to the C locale for both.
void resetProcessLocale();

} // namespace PelkTest
