/*
 * Translates symbol names into the ligatures that draw them. The pairs sit in one constant array,
 * from which table() builds a hash on its first call. contains() and ligatureFor() ask that hash,
 * while names() walks the array itself because a hash would lose the order. The pairs never change
 * at run time, so the static methods need no instance and no setup call.
 */
#include "design/PelkSymbols.h"

#include <QHash>

#include <iterator>

namespace {
// One name and its ligature as plain C strings, which lets the whole array be a compile-time
// constant; the QString copies are made later, in table() and names().
struct SymbolRow {
    // The lookup key, matched exactly and with case. It must appear in one row only: a second row
    // with the same name would replace the first in the hash, yet names() would list both.
    const char *name;
    // Several names may share a ligature, as "app.badge" and "circle.grid.2x2.fill" do with
    // "apps", so a ligature cannot be traced back to one name. Some ligatures are also names with
    // another meaning: "folder.fill" gives "folder", but looking up "folder" gives "folder_open".
    // Never pass a result through the lookup again.
    const char *ligature;
};

// Sorted by name. Each glyph was chosen for its meaning, not its look-alike
// shape: "tray.fill" is the inbox, "flame.fill" the urgent fire.
constexpr SymbolRow kSymbols[] = {
    {"airplayvideo", "cast"},
    {"ant.fill", "bug_report"},
    {"app.badge", "apps"},
    {"archivebox", "inventory_2"},
    {"archivebox.fill", "archive"},
    {"arrow.clockwise", "refresh"},
    {"arrow.down", "arrow_downward"},
    {"arrow.down.left.and.arrow.up.right", "close_fullscreen"},
    {"arrow.down.to.line.circle.fill", "download_for_offline"},
    {"arrow.right.arrow.left", "swap_horiz"},
    {"arrow.right.circle.fill", "arrow_circle_right"},
    {"arrow.triangle.2.circlepath", "sync"},
    {"arrow.triangle.branch", "call_split"},
    {"arrow.up.arrow.down.circle", "swap_vert"},
    {"arrow.up.forward.app.fill", "launch"},
    {"arrow.up.left.and.arrow.down.right", "open_in_full"},
    {"arrow.up.right.and.arrow.down.left", "close_fullscreen"},
    {"arrow.up.right.square", "open_in_new"},
    {"arrow.uturn.backward", "undo"},
    {"arrow.uturn.forward", "redo"},
    {"asterisk", "emergency"},
    {"battery.100", "battery_full"},
    {"bolt.circle.fill", "offline_bolt"},
    {"bolt.fill", "bolt"},
    {"bolt.horizontal", "electrical_services"},
    {"book", "book"},
    {"book.fill", "menu_book"},
    {"brain.head.profile", "psychology"},
    {"bubble.left.and.bubble.right.fill", "forum"},
    {"bubble.left.and.exclamationmark.bubble.right", "feedback"},
    {"bubble.left.and.exclamationmark.bubble.right.fill", "feedback"},
    {"calendar", "calendar_month"},
    {"calendar.badge.checkmark", "event_available"},
    {"calendar.badge.clock", "upcoming"},
    {"calendar.day.timeline.left", "view_timeline"},
    {"camera.viewfinder", "screenshot"},
    {"character.bubble", "translate"},
    {"chart.bar.xaxis", "bar_chart"},
    {"checklist", "checklist"},
    {"checklist.checked", "fact_check"},
    {"checkmark", "check"},
    {"checkmark.circle", "check_circle_outline"},
    {"checkmark.circle.fill", "check_circle"},
    {"checkmark.seal.fill", "verified"},
    {"checkmark.shield.fill", "verified_user"},
    {"chevron.down", "expand_more"},
    {"chevron.right", "chevron_right"},
    {"circle", "radio_button_unchecked"},
    {"circle.grid.2x2.fill", "apps"},
    {"clock", "schedule"},
    {"clock.arrow.circlepath", "history"},
    {"clock.badge.exclamationmark.fill", "running_with_errors"},
    {"cloud.drizzle.fill", "grain"},
    // The Command key's glyph means nothing on a Linux keyboard: commands
    // and shortcuts show a keyboard instead.
    {"command", "keyboard"},
    {"command.circle.fill", "keyboard"},
    {"cpu.fill", "memory"},
    {"cup.and.saucer.fill", "coffee"},
    {"curlybraces", "data_object"},
    {"cylinder.split.1x2", "dns"},
    {"desktopcomputer", "desktop_windows"},
    {"desktopcomputer.and.macbook", "devices"},
    {"doc.on.clipboard", "content_paste"},
    {"doc.on.doc", "content_copy"},
    {"doc.text.magnifyingglass", "find_in_page"},
    {"doc.zipper", "folder_zip"},
    {"envelope", "mail_outline"},
    {"equal", "drag_handle"},
    {"exclamationmark.2", "priority_high"},
    {"exclamationmark.octagon.fill", "report"},
    {"exclamationmark.triangle.fill", "warning"},
    {"externaldrive.badge.plus", "add_to_drive"},
    {"externaldrive.badge.timemachine", "backup"},
    {"eye.circle.fill", "visibility"},
    {"eyedropper", "colorize"},
    {"figma", "design_services"},
    {"film", "movie"},
    {"flame.fill", "local_fire_department"},
    {"folder", "folder_open"},
    {"folder.badge.plus", "create_new_folder"},
    {"folder.fill", "folder"},
    {"gauge.with.dots.needle.33percent", "speed"},
    {"gearshape.fill", "settings"},
    {"globe", "public"},
    {"hammer.fill", "construction"},
    {"info.circle", "info_outline"},
    {"internaldrive", "storage"},
    {"key.fill", "vpn_key"},
    {"keyboard", "keyboard"},
    {"ladybug.fill", "pest_control"},
    {"leaf.fill", "eco"},
    {"lightbulb.fill", "lightbulb"},
    {"line.3.horizontal", "drag_handle"},
    {"link.circle.fill", "link"},
    {"lock.fill", "lock"},
    {"lock.open", "lock_open"},
    {"lock.open.fill", "lock_open"},
    {"lock.rectangle.stack", "enhanced_encryption"},
    {"lock.shield", "shield"},
    {"lock.shield.fill", "shield"},
    {"macwindow", "web_asset"},
    {"macwindow.on.rectangle", "web_asset"},
    {"magnifyingglass", "search"},
    {"memorychip", "memory"},
    {"memorychip.fill", "memory"},
    {"mic", "mic"},
    {"moon.stars.fill", "bedtime"},
    {"music.note.list", "queue_music"},
    {"network", "lan"},
    {"newspaper.fill", "newspaper"},
    {"note.text", "sticky_note_2"},
    {"paintbrush.pointed.fill", "brush"},
    {"paperplane.fill", "send"},
    {"pause.fill", "pause"},
    {"pencil.line", "edit_note"},
    {"photo", "photo"},
    {"photo.on.rectangle.angled", "photo_library"},
    {"play.circle.fill", "play_circle"},
    {"play.fill", "play_arrow"},
    {"play.tv.fill", "live_tv"},
    {"plus", "add"},
    {"plus.circle", "add_circle_outline"},
    {"plus.circle.fill", "add_circle"},
    {"point.3.connected.trianglepath.dotted", "hub"},
    {"qrcode", "qr_code_2"},
    {"radio", "radio"},
    {"rectangle.compress.vertical", "unfold_less"},
    {"rectangle.inset.topright.filled", "picture_in_picture"},
    {"rectangle.split.3x1.fill", "view_kanban"},
    {"rectangle.topthird.inset.filled", "web"},
    {"repeat", "repeat"},
    {"safari", "explore"},
    {"scope", "gps_fixed"},
    {"shippingbox", "inventory_2"},
    {"slider.horizontal.3", "tune"},
    {"sparkles", "auto_awesome"},
    {"speaker.fill", "volume_mute"},
    {"speaker.slash", "volume_off"},
    {"speaker.slash.fill", "volume_off"},
    {"speaker.wave.2.fill", "volume_up"},
    {"square.grid.2x2.fill", "grid_view"},
    {"square.stack.3d.up", "layers"},
    {"stop", "stop"},
    {"stop.fill", "stop"},
    {"sun.max.fill", "wb_sunny"},
    {"tablecells", "table_chart"},
    {"tag.fill", "sell"},
    {"terminal", "terminal"},
    {"terminal.fill", "terminal"},
    {"text.book.closed", "import_contacts"},
    {"text.viewfinder", "document_scanner"},
    {"textformat", "text_fields"},
    {"thermometer.medium", "thermostat"},
    {"timer", "timer"},
    {"trash", "delete_outline"},
    {"tray.and.arrow.down.fill", "move_to_inbox"},
    {"tray.fill", "inbox"},
    {"tray.full.fill", "all_inbox"},
    {"wand.and.stars", "auto_fix_high"},
    {"water.waves", "waves"},
    {"waveform", "graphic_eq"},
    {"waveform.path.ecg", "monitor_heart"},
    {"wifi", "wifi"},
    {"xcode", "code"},
    {"xmark", "close"},
    {"xmark.circle.fill", "cancel"},
    {"xmark.octagon", "dangerous"},
    {"xmark.octagon.fill", "dangerous"},
};

// Gives the lookups a shared hash instead of a search through the array. The reference points to a
// static object, so callers may use it without copying or owning it.
const QHash<QString, QString> &table()
{
    // A local static is initialised once, on the first call, and the language makes other threads
    // wait until the lambda has finished. After that the map is const and just read.
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        // Room for one entry per row up front spares the hash from growing while it fills.
        m.reserve(qsizetype(std::size(kSymbols)));
        // Row order has no influence on the hash, so a misplaced row would still be found; it
        // would only break the sorted list that names() promises. fromLatin1() reads one byte as
        // one character, so rows must keep to Latin-1 text.
        for (const SymbolRow &row : kSymbols)
            m.insert(QString::fromLatin1(row.name), QString::fromLatin1(row.ligature));
        return m;
    }();
    return map;
}
} // namespace

// Tells a known name from an unknown one, which is the direct way to learn whether ligatureFor()
// would fall back. An empty name has no row and gives false.
bool PelkSymbols::contains(const QString &name)
{
    return table().contains(name);
}

QString PelkSymbols::ligatureFor(const QString &name)
{
    // The second argument is what value() returns for a missing key: "plus" gives "add", while a
    // name without a row gives "circle". The symbol named "circle" is a different case, since its
    // row maps it to "radio_button_unchecked".
    return table().value(name, fallbackLigature());
}

// Builds a new list on each call, so the caller may change its copy freely, and one that needs the
// names repeatedly does better to keep the list.
QStringList PelkSymbols::names()
{
    QStringList out;
    out.reserve(qsizetype(std::size(kSymbols)));
    // The order comes straight from the array and no sort follows, so a new row has to go in at
    // its sorted place.
    for (const SymbolRow &row : kSymbols)
        out.append(QString::fromLatin1(row.name));
    return out;
}
