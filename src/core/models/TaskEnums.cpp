/*
 * Holds the stored names, English and Turkish labels, symbols and colours of the task vocabularies
 * in parallel tables. Accessors index a table directly with the enum value and do no range check,
 * so each table needs one entry per case, in the order the enum declares them. Adding or moving a
 * case means editing every table of that vocabulary together.
 */
#include "TaskEnums.h"

#include <iterator>

using EnumText::utf8;

namespace {
// These are the text form of the cases, not display text: changing an entry changes what is
// written and recognised, while the label tables below can be reworded freely.
const char *const kStatusNames[] = {"inbox", "todo", "inProgress", "blocked", "review", "done", "archived"};
const char *const kStatusEN[] = {"Inbox", "To Do", "In Progress", "Blocked", "Review", "Done", "Archived"};
const char *const kStatusTR[] = {"Gelen Kutusu", "Yapılacak", "Devam Ediyor", "Bloklu", "İnceleme", "Tamamlandı", "Arşiv"};
const char *const kStatusSymbols[] = {"tray.fill", "circle", "play.circle.fill", "exclamationmark.octagon.fill",
                                      "eye.circle.fill", "checkmark.circle.fill", "archivebox.fill"};

const char *const kPriorityNames[] = {"urgent", "high", "medium", "low"};
// The P1 to P4 prefixes repeat what shortCode() computes as value + 1, for example high = 1 gives
// "P2", so both must change together.
const char *const kPriorityEN[] = {"P1 · Urgent", "P2 · High", "P3 · Medium", "P4 · Low"};
const char *const kPriorityTR[] = {"P1 · Acil", "P2 · Yüksek", "P3 · Orta", "P4 · Düşük"};
const char *const kPrioritySymbols[] = {"flame.fill", "exclamationmark.2", "equal", "arrow.down"};
const quint32 kPriorityColors[] = {0xFF647C, 0xFFB84D, 0x5CC4FF, 0x8BA3C7};

const char *const kQuadrantNames[] = {"doNow", "schedule", "delegate", "eliminate"};
// Q1 to Q4 follow declaration order, and forPriority() casts by position: medium (2) becomes
// delegate (2), labelled Q3. Reordering either enum would change that pairing.
const char *const kQuadrantEN[] = {"Q1 · Urgent & Important", "Q2 · Important, Not Urgent",
                                   "Q3 · Urgent, Less Important", "Q4 · Low Priority / Backlog"};
const char *const kQuadrantTR[] = {"Q1 · Acil & Önemli (Hemen Yap)", "Q2 · Önemli, Acil Değil (Planla)",
                                   "Q3 · Acil, Az Önemli (Hızlı Bitir)", "Q4 · Beklet / Ele"};
const char *const kQuadrantSubEN[] = {"Execute immediately with Deep Focus", "Timebox into dedicated calendar slots",
                                      "Batch, delegate, or finish quickly", "Defer or prune from active sprint"};
const char *const kQuadrantSubTR[] = {"Derin Odak ile öncelikli olarak tamamla", "Zaman bloklarına yerleştir ve planla",
                                      "Toplu bitir veya devret", "Ertele veya aktif listeden çıkar"};
// Not the priority palette shifted into place: high (1) is 0xFFB84D, but its quadrant, schedule
// (1), is 0x47E6C1, and 0xFFB84D belongs to delegate (2).
const quint32 kQuadrantColors[] = {0xFF647C, 0x47E6C1, 0xFFB84D, 0x8BA3C7};

const char *const kEnergyNames[] = {"deep", "medium", "low"};
const char *const kEnergyEN[] = {"Deep Focus", "Balanced", "Light / Admin"};
const char *const kEnergyTR[] = {"Derin Odak", "Dengeli", "Hafif / Rutin"};
const char *const kEnergySymbols[] = {"brain.head.profile", "bolt.fill", "leaf.fill"};
} // namespace

PELK_ENUM_RAW_IMPL(TaskStatus, kStatusNames)
QString TaskStatus::labelEN() const { return utf8(kStatusEN[value]); }
QString TaskStatus::labelTR() const { return utf8(kStatusTR[value]); }
// Symbol names are pure ASCII, so Latin-1 decoding is enough; the labels contain "·" and Turkish
// letters and must go through utf8().
QString TaskStatus::symbolName() const { return QLatin1String(kStatusSymbols[value]); }
// Listed by hand, so a new status stays off the board until it is added here.
QList<TaskStatus> TaskStatus::boardColumns() { return {inbox, todo, inProgress, blocked, review, done}; }

PELK_ENUM_RAW_IMPL(TaskPriority, kPriorityNames)
QString TaskPriority::labelEN() const { return utf8(kPriorityEN[value]); }
QString TaskPriority::labelTR() const { return utf8(kPriorityTR[value]); }
QString TaskPriority::symbolName() const { return QLatin1String(kPrioritySymbols[value]); }
quint32 TaskPriority::colorHex() const { return kPriorityColors[value]; }

PELK_ENUM_RAW_IMPL(EisenhowerQuadrant, kQuadrantNames)
QString EisenhowerQuadrant::labelEN() const { return utf8(kQuadrantEN[value]); }
QString EisenhowerQuadrant::labelTR() const { return utf8(kQuadrantTR[value]); }
QString EisenhowerQuadrant::subtitleEN() const { return utf8(kQuadrantSubEN[value]); }
QString EisenhowerQuadrant::subtitleTR() const { return utf8(kQuadrantSubTR[value]); }
quint32 EisenhowerQuadrant::colorHex() const { return kQuadrantColors[value]; }

PELK_ENUM_RAW_IMPL(TaskEnergyLevel, kEnergyNames)
QString TaskEnergyLevel::labelEN() const { return utf8(kEnergyEN[value]); }
QString TaskEnergyLevel::labelTR() const { return utf8(kEnergyTR[value]); }
QString TaskEnergyLevel::symbolName() const { return QLatin1String(kEnergySymbols[value]); }
