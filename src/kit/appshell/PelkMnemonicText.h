#pragma once
// Texts for widgets that read mnemonics (menu entries, message box and push
// buttons): a single "&" there marks the next letter as the keyboard
// accelerator and is not drawn, so "Save & Quit" would show as "Save _Quit".
// The suite's texts always mean "&" literally; the menus mark their own
// accelerators, each one unique inside its menu.

#include <QString>

namespace PelkMnemonicText {

// `text` with every "&" doubled, so that it is drawn as written.
QString literal(QString text);

// The text as drawn: a marker "&" dropped, a doubled one made single.
QString plain(const QString &text);

// The key that `letter` stands for as an accelerator, as a menu matches a
// typed letter: its upper case; nothing (a null character) for a letter that
// is not of the Latin alphabet or a digit once upper-cased, which a keyboard
// layout may not have.
QChar acceleratorKey(QChar letter);

// `titles` (plain texts) as menu texts, "&" kept literal, each with an
// accelerator no other title in the list has: the first free letter that
// starts a word, else the first free letter at all; none when every letter is
// taken. Titles earlier in the list choose first.
QStringList withAccelerators(const QStringList &titles);

} // namespace PelkMnemonicText
