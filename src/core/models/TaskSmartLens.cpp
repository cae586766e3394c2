/*
 * Gives each saved view its stored name, its English and Turkish labels and its symbol name by
 * indexing parallel tables with the enum value.
 */
#include "TaskSmartLens.h"

#include <iterator>

using EnumText::utf8;

namespace {
// All four tables follow the order of Case; a new case needs an entry in each, or its lookup reads
// past the end.
const char *const kLensNames[] = {"allActive", "inbox", "upcoming7Days", "recurring", "blocked", "deepFocusOnly"};
const char *const kLensEN[] = {"All Active", "Inbox", "Upcoming 7d", "Recurring", "Blocked", "Deep Work"};
const char *const kLensTR[] = {"Tüm Aktifler", "Gelen Kutusu", "Yaklaşan 7 Gün", "Tekrarlayanlar", "Bloklular", "Derin Odak"};
const char *const kLensSymbols[] = {"tray.full.fill", "tray.and.arrow.down.fill", "calendar.badge.clock",
                                    "repeat", "exclamationmark.octagon.fill", "brain.head.profile"};
} // namespace

PELK_ENUM_RAW_IMPL(TaskSmartLens, kLensNames)
QString TaskSmartLens::labelEN() const { return utf8(kLensEN[value]); }
QString TaskSmartLens::labelTR() const { return utf8(kLensTR[value]); }
QString TaskSmartLens::symbolName() const { return QLatin1String(kLensSymbols[value]); }
