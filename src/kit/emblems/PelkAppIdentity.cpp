/*
 * Maps suite identities to their names, group and artwork description, and maps names back to
 * identities, all from one constant table indexed by the enum value. Compile-time checks tie the
 * table's length and order to the enum, which is what lets the accessors index it without a
 * search. Loose names go through resolve(), which normalises them, tries the aliases and then
 * falls back on the exact fromRaw(). current() feeds resolve() with the bundle's entries and,
 * after those, the executable's file name.
 */
#include "PelkAppIdentity.h"

#include "foundation/PelkBundle.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <array>
#include <iterator>

namespace {

using G = PelkAppIdentity::Group;
using C = PelkAppIdentity::Case;

// One table line per identity. The strings are plain literals so that the whole table can be
// constexpr and be checked while compiling.
struct Row {
    // Repeats the row's own index for rowsInOrder() to compare; lookups use the index and never
    // read this field.
    C identity;
    // Must match the enumerator's spelling by hand, as no check compares the two. Its lower-cased
    // form becomes the raw value, so a change here also changes what fromRaw() accepts.
    const char *caseName;
    G group;
    const char *brief;
};

// Declaration order: a row's position is its index (checked below).
constexpr Row kRows[] = {
    {C::pelkCal, "pelkCal", G::productivity, "a calendar page with binder rings and a marked day"},
    {C::yarnvale, "yarnvale", G::productivity, "a ball of yarn with a loose strand"},
    {C::tessmark, "tessmark", G::productivity, "a document beside an open eye: write and view"},
    {C::brambly, "brambly", G::productivity, "a bramble berry cluster with a leaf"},
    {C::quillfen, "quillfen", G::productivity, "a slanted quill over a writing line"},
    {C::lanternly, "lanternly", G::productivity, "a lantern with a handle and a glowing flame"},
    {C::pelkMail, "pelkMail", G::productivity, "an envelope with its flap and an unread dot"},
    {C::pelkRead, "pelkRead", G::productivity, "an open book with a bookmark ribbon"},
    {C::pelkClip, "pelkClip", G::productivity, "a clipboard with its clip and copied lines"},
    {C::pelkNotePlus, "pelkNotePlus", G::productivity, "a note sheet with a plus badge"},
    {C::pelkMemo, "pelkMemo", G::productivity, "a sticky memo with a folded corner and a pin"},
    {C::pelkTranslate, "pelkTranslate", G::productivity, "two speech bubbles, one over the other, with lines"},
    {C::pelkOCR, "pelkOCR", G::productivity, "text lines inside scanner corner brackets"},
    {C::pelkDict, "pelkDict", G::productivity, "a closed book with index tabs on its edge"},
    {C::pelkFind, "pelkFind", G::productivity, "a magnifying glass over a document"},
    {C::pelkRename, "pelkRename", G::productivity, "a name field with a text cursor and a pencil"},
    {C::pelkFocus, "pelkFocus", G::productivity, "a timer with crown, face, progress arc, hands and hub"},
    {C::pelkTask, "pelkTask", G::productivity, "two stacked task cards with rows and a check badge"},
    {C::pelkJSON, "pelkJSON", G::productivity, "a pair of curly braces around key dots"},
    {C::pelkRegex, "pelkRegex", G::productivity, "an asterisk beside a dot: the pattern symbol"},
    {C::pelkHabit, "pelkHabit", G::productivity, "a grid of day cells, most of them filled, one streak accent"},
    {C::pelkPDF, "pelkPDF", G::productivity, "a folded sheet with a coloured band"},
    {C::pelkMindMap, "pelkMindMap", G::productivity, "a central node linked to four branch nodes"},
    {C::pelkContacts, "pelkContacts", G::productivity, "a contact card with a portrait and lines"},
    {C::pelkBudget, "pelkBudget", G::productivity, "a wallet with a strap and a coin"},
    {C::pelkSheets, "pelkSheets", G::productivity, "a spreadsheet grid with a header row and a selected cell"},
    {C::pelkSlides, "pelkSlides", G::productivity, "a presentation board on a stand with a bar chart"},
    {C::pelkMusic, "pelkMusic", G::media, "a beamed pair of music notes"},
    {C::pelkMixer, "pelkMixer", G::media, "three fader tracks with knobs at different heights"},
    {C::pelkPhoto, "pelkPhoto", G::media, "a photo frame with mountains and a sun"},
    {C::pelkVideo, "pelkVideo", G::media, "a film frame with sprocket holes and a play triangle"},
    {C::pelkCast, "pelkCast", G::media, "a screen with broadcast arcs rising from its corner"},
    {C::pelkRadio, "pelkRadio", G::media, "a radio with an antenna, a speaker grille and a dial"},
    {C::pelkPodcast, "pelkPodcast", G::media, "a microphone head inside broadcast rings"},
    {C::pelkVoice, "pelkVoice", G::media, "a microphone on a stand with a sound bar"},
    {C::pelkShot, "pelkShot", G::media, "a camera viewfinder: four corners around a shutter dot"},
    {C::pelkColor, "pelkColor", G::media, "an eyedropper over a colour drop"},
    {C::pelkIcon, "pelkIcon", G::media, "a rounded app tile with a badge"},
    {C::pelkFont, "pelkFont", G::media, "a serif letter A beside a small a"},
    {C::pelkRecorder, "pelkRecorder", G::media, "a display frame with a recording dot"},
    {C::pelkEQ, "pelkEQ", G::media, "five equaliser bars of different heights"},
    {C::pelkSubtitle, "pelkSubtitle", G::media, "a picture frame with caption bars at its foot"},
    {C::pelkConvert, "pelkConvert", G::media, "two media frames joined by a turning arrow"},
    {C::pelkRAM, "pelkRAM", G::systemNet, "a memory chip with contact pins"},
    {C::pelkKill, "pelkKill", G::systemNet, "an octagon with a cross cut through it"},
    {C::pelkPulse, "pelkPulse", G::systemNet, "a heart-rate trace over a monitor field"},
    {C::pelkVM, "pelkVM", G::systemNet, "a display frame with a second window inside"},
    {C::pelkDownloader, "pelkDownloader", G::systemNet, "a disc with an arrow down onto a line"},
    {C::pelkNet, "pelkNet", G::systemNet, "three network nodes joined to a hub"},
    {C::pelkDNS, "pelkDNS", G::systemNet, "a globe with meridians and a signpost"},
    {C::pelkAgentBrowser, "pelkAgentBrowser", G::systemNet, "a browser window with an agent spark"},
    {C::pelkVPN, "pelkVPN", G::systemNet, "a split shield with a lock"},
    {C::pelkWifi, "pelkWifi", G::systemNet, "three wireless arcs over a dot"},
    {C::pelkBattery, "pelkBattery", G::systemNet, "a battery with charge cells and a bolt"},
    {C::pelkDisk, "pelkDisk", G::systemNet, "a drive casing with a light and a slot"},
    {C::pelkClean, "pelkClean", G::systemNet, "a broom with sparkles"},
    {C::pelkBackup, "pelkBackup", G::systemNet, "a clock face inside a circular arrow"},
    {C::pelkSync, "pelkSync", G::systemNet, "two arrows chasing each other round a circle"},
    {C::pelkVault, "pelkVault", G::systemNet, "a safe door with a dial and a handle"},
    {C::pelkBox, "pelkBox", G::systemNet, "a shipping box seen from the corner"},
    {C::pelkZip, "pelkZip", G::systemNet, "a folded sheet with a zipper down its middle"},
    {C::pelkTerm, "pelkTerm", G::systemNet, "a console window with a prompt and a cursor"},
    {C::pelkGit, "pelkGit", G::systemNet, "a branch graph: three commits, one merged"},
    {C::pelkSQL, "pelkSQL", G::systemNet, "a database cylinder in stacked discs"},
    {C::pelkAPI, "pelkAPI", G::systemNet, "a plug and a socket about to join"},
    {C::pelkWindow, "pelkWindow", G::systemNet, "a screen tiled into three windows"},
    {C::pelkKeys, "pelkKeys", G::systemNet, "a keyboard with rows of keys and a space bar"},
    {C::pelkFirewall, "pelkFirewall", G::systemNet, "a brick wall with a flame"},
    {C::pelkUSB, "pelkUSB", G::systemNet, "a trident of the serial bus: a stem with three branches"},
    {C::pelkBluetooth, "pelkBluetooth", G::systemNet, "the short-range radio rune in a disc"},
    {C::pelkPrint, "pelkPrint", G::systemNet, "a printer with a sheet coming out"},
    {C::pelkServer, "pelkServer", G::systemNet, "a rack of three server units with status lights"},
    {C::pelkLogs, "pelkLogs", G::systemNet, "a scroll of log lines with level dots"},
    {C::pelkPing, "pelkPing", G::systemNet, "a radar screen with a sweep and a blip"},
    {C::pelkUpdate, "pelkUpdate", G::systemNet, "a circular arrow around an upward arrow"},
    {C::pelkThermo, "pelkThermo", G::systemNet, "a thermometer with its bulb and a scale"},
};
// The array takes its length from its initialisers, so a row left out at the end would still pass
// rowsInOrder(); this check catches it. A new identity needs an enumerator, a row and a higher
// count together.
static_assert(std::size(kRows) == PelkAppIdentity::count);

// Checks the identity and group of each row against its index, with the group limits taken from
// the header. Row 26 must be productivity because 26 < 27, row 27 must be media, and row 43 is the
// first that must be systemNet. Adding an identity to an earlier block therefore means moving
// mediaFirst or systemNetFirst as well.
constexpr bool rowsInOrder()
{
    for (size_t i = 0; i < std::size(kRows); ++i) {
        if (int(kRows[i].identity) != int(i))
            return false;
        const G expected = int(i) < PelkAppIdentity::mediaFirst ? G::productivity
            : int(i) < PelkAppIdentity::systemNetFirst          ? G::media
                                                                : G::systemNet;
        if (kRows[i].group != expected)
            return false;
    }
    return true;
}
static_assert(rowsInOrder(), "identity rows must follow the declaration order and its group blocks");

const std::array<QString, PelkAppIdentity::count> &rawValues()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Initialisation of a local static is thread-safe, and the array is const afterwards.
    static const std::array<QString, PelkAppIdentity::count> values = [] {
        std::array<QString, PelkAppIdentity::count> out;
        // Keeps the table's order, so an index found here is also the enum value: pelkRAM at 43
        // gives "pelkram" at 43.
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = QLatin1String(kRows[i].caseName).toString().toLower();
        return out;
    }();
    return values;
}

// The spelling is compared with text that resolve() has already normalised, so it must be lower
// case and hold only characters that isKept() accepts. A spelling with a space, a hyphen or a
// capital would never match.
struct Alias {
    const char16_t *spelling;
    C identity;
};

// Checked in this order, before the raw values.
constexpr Alias kAliases[] = {
    {u"pelkbrowser", C::pelkAgentBrowser},
    {u"tessmarkandview", C::tessmark},
    {u"tessmarkview", C::tessmark},
    {u"yarn", C::yarnvale},
    {u"pelknote", C::pelkNotePlus},
};

// Decides which characters of a name count for matching. Spaces, punctuation and symbols are
// dropped, so "PelkNote+" shrinks to "pelknote" and is then found as an alias of pelkNotePlus.
bool isKept(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    // Marks are kept with the letters, so an accented letter stored as base plus combining mark
    // does not collapse into the bare letter and match by accident.
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// Reads one bundle entry as text. The type is compared exactly instead of letting QVariant
// convert, so a number or a list counts as no name and the caller moves on to its next key.
std::optional<QString> textValue(const PelkBundle &bundle, const char *key)
{
    const QVariant value = bundle.object(QLatin1String(key));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

QString executableName()
{
    // applicationFilePath() needs an application object, so a call made before one exists takes
    // the other route.
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // On Linux this link points at the running executable. If it cannot be read, the target and so
    // the name are empty, and resolve() finds nothing.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).fileName();
}

} // namespace

QString PelkAppIdentity::caseName() const
{
    // Indexing without a range check relies on value being one of the declared cases, below count.
    // The same holds for the other accessors that read a table by value.
    return QLatin1String(kRows[value].caseName);
}

QString PelkAppIdentity::rawValue() const
{
    return rawValues()[value];
}

PelkAppIdentity::Group PelkAppIdentity::group() const
{
    // Comes from the row and not from the header's limits; rowsInOrder() guarantees that the two
    // agree.
    return kRows[value].group;
}

QString PelkAppIdentity::glyphBrief() const
{
    return QLatin1String(kRows[value].brief);
}

// Compares exactly and with regard to case, and returns the matching position as the identity.
// Empty text matches nothing, since no raw value is empty.
std::optional<PelkAppIdentity> PelkAppIdentity::fromRaw(QStringView text)
{
    const auto &raws = rawValues();
    for (size_t i = 0; i < raws.size(); ++i)
        if (raws[i] == text)
            return PelkAppIdentity(Case(i));
    return std::nullopt;
}

QList<PelkAppIdentity> PelkAppIdentity::allCases()
{
    // Follows declaration order, so each element's list index equals its position().
    QList<PelkAppIdentity> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(PelkAppIdentity(Case(i)));
    return out;
}

// Normalises in a fixed order: last piece, lower case, filter, aliases, raw values.
// "apps.Pelk-Task." splits into "apps" and "Pelk-Task", the second becomes "pelk-task", then
// "pelktask", and fromRaw() returns pelkTask.
std::optional<PelkAppIdentity> PelkAppIdentity::resolve(QStringView name)
{
    // Stays the whole name when the split yields no piece, as for a name made only of dots. The
    // filter then drops the dots and nothing matches.
    QStringView piece = name;
    for (QStringView part : name.split(u'.', Qt::SkipEmptyParts))
        piece = part;
    // Lower-casing has to come before the comparisons below, since the aliases and raw values are
    // all lower case.
    const QString lowered = piece.toString().toLower();
    // By code point, not UTF-16 unit: a letter outside the basic plane is
    // one kept character, never two dropped surrogates.
    QString kept;
    // Filtering only removes characters, so the lowered length is always enough.
    kept.reserve(lowered.size());
    for (char32_t codePoint : lowered.toUcs4())
        if (isKept(codePoint))
            kept.append(QString::fromUcs4(&codePoint, 1));
    // Both "Tessmark & View" and "Tessmark and View" end up at tessmark through this table, as
    // "tessmarkview" and "tessmarkandview".
    for (const Alias &alias : kAliases)
        if (kept == QStringView(alias.spelling))
            return PelkAppIdentity(alias.identity);
    return fromRaw(kept);
}

std::optional<PelkAppIdentity> PelkAppIdentity::current()
{
    // Supplies the running program's own values; the search itself is in the other overload, which
    // works with any bundle and process name it is given.
    return current(PelkBundle::main(), executableName());
}

std::optional<PelkAppIdentity> PelkAppIdentity::current(const PelkBundle &bundle, const QString &processName)
{
    // An entry that is present but resolves to nothing does not end the search: an identifier with
    // an unknown last piece still leaves the display name and then the name to be tried.
    for (const char *key : {"CFBundleIdentifier", "CFBundleDisplayName", "CFBundleName"}) {
        if (const auto text = textValue(bundle, key))
            if (const auto identity = resolve(*text))
                return identity;
    }
    // The last resort, and the result is empty if this fails too, so callers must expect a program
    // with no identity.
    return resolve(processName);
}
