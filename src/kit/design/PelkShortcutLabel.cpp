/*
 * Spells out modifier symbols as key names joined by plus signs. rewrite() cuts a longer text into
 * hints, each a run of symbols plus the character after it, and passes each to render(), which
 * gathers the modifiers as flags and writes them in a fixed order.
 */
#include "PelkShortcutLabel.h"

#include <QStringList>

namespace PelkShortcutLabel {
namespace {

constexpr char16_t kControl = u'\u2303'; // ⌃
constexpr char16_t kOption = u'\u2325';  // ⌥
constexpr char16_t kShift = u'\u21E7';   // ⇧
constexpr char16_t kCommand = u'\u2318'; // ⌘

bool isModifier(QChar c)
{
    const char16_t u = c.unicode();
    return u == kControl || u == kOption || u == kShift || u == kCommand;
}

} // namespace

QString render(QStringView symbols, Kind kind)
{
    bool control = false, option = false, shift = false, command = false;
    qsizetype at = 0;
    for (; at < symbols.size() && isModifier(symbols[at]); ++at) {
        switch (symbols[at].unicode()) {
        case kControl: control = true; break;
        case kOption: option = true; break;
        case kShift: shift = true; break;
        default: command = true; break;
        }
    }
    // A run that ends the text reaches here from rewrite() without a key and must stay as typed.
    if (at == 0 || at == symbols.size())
        return symbols.toString();
    const bool super = command && kind == GlobalHotKey;
    QStringList parts;
    // Both symbols in a menu hint give one Ctrl: ⌃⌘K becomes Ctrl+K, but Ctrl+Super+K as a global
    // hot key.
    if (control || (command && !super))
        parts << QStringLiteral("Ctrl");
    if (option)
        parts << QStringLiteral("Alt");
    if (shift)
        parts << QStringLiteral("Shift");
    if (super)
        parts << QStringLiteral("Super");
    parts << symbols.mid(at).toString();
    return parts.join(u'+');
}

QString rewrite(const QString &text, Kind kind)
{
    QString out;
    out.reserve(text.size() + 16);
    qsizetype i = 0;
    while (i < text.size()) {
        if (!isModifier(text[i])) {
            out += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && isModifier(text[end]))
            ++end;
        // The key: one character (a surrogate pair counts as one).
        if (end < text.size())
            end += text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        // Here end is at least i + 1, so the loop moves on.
        out += render(QStringView(text).mid(i, end - i), kind);
        i = end;
    }
    return out;
}

} // namespace PelkShortcutLabel
