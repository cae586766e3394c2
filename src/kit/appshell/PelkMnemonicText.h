#pragma once
// Texts for widgets that read mnemonics (menu entries, message box and push
// buttons): a single "&" there marks the next letter as the keyboard
// accelerator and is not drawn, so "Save & Quit" would show as "Save _Quit".
// The suite's texts always mean "&" literally.

#include <QString>

namespace PelkMnemonicText {

// `text` with every "&" doubled, so that it is drawn as written.
QString literal(QString text);

} // namespace PelkMnemonicText
