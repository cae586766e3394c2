#pragma once
// A suite application's own menu contents as values. Everything that may
// change while the application runs is a closure, asked again each time its
// menu opens: titles (so menus follow the interface language), enabled and
// hidden states, and a submenu's whole contents.

#include "localization/PelkLanguage.h"

#include <QFlags>
#include <QList>
#include <QString>

#include <functional>

// The modifier keys of a menu shortcut as the suite's applications name them.
// On Linux command becomes Ctrl, option Alt, control Meta.
enum class PelkMenuModifier {
    command = 0x1,
    option = 0x2,
    shift = 0x4,
    control = 0x8,
};
Q_DECLARE_FLAGS(PelkMenuModifiers, PelkMenuModifier)
Q_DECLARE_OPERATORS_FOR_FLAGS(PelkMenuModifiers)

struct PelkMenuElement {
    enum class Kind { item, divider, submenu };

    using TextProvider = std::function<QString()>;
    using Condition = std::function<bool()>; // empty: no condition
    using Action = std::function<void()>;
    using Builder = std::function<QList<PelkMenuElement>()>;

    Kind kind = Kind::divider;
    TextProvider title;
    // One character as the menu takes it ("n", "N" meaning shift, ",", "\r",
    // an arrow or function key); empty means no shortcut.
    QString keyEquivalent;
    PelkMenuModifiers modifiers;     // only with a key equivalent
    Condition isEnabled;             // empty: always enabled
    Condition isHidden;              // empty: never hidden
    bool skipWhenEditingText = false; // disabled while a text input has the focus
    Action action;
    Builder items;                   // a submenu's contents, built at each opening

    static PelkMenuElement item(TextProvider title, QString keyEquivalent, PelkMenuModifiers modifiers,
                                Condition isEnabled, Condition isHidden, bool skipWhenEditingText, Action action);
    static PelkMenuElement divider(Condition isHidden = {});
    static PelkMenuElement submenu(TextProvider title, Builder items);

    // "Language": follow the system or pick one of the interface languages,
    // with a check mark on the active choice. `onSelect` applies the choice
    // to the application's own state.
    static PelkMenuElement languageSubmenu(std::function<PelkLanguage()> current,
                                           std::function<void(PelkLanguage)> onSelect);
};

// An extra top-level menu between Edit and Window.
struct PelkCustomMenu {
    PelkMenuElement::TextProvider title;
    QList<PelkMenuElement> elements;

    PelkCustomMenu(PelkMenuElement::TextProvider title, QList<PelkMenuElement> elements);
    // A title that stays the same in every language.
    PelkCustomMenu(const QString &title, QList<PelkMenuElement> elements);
    PelkCustomMenu(const char *title, QList<PelkMenuElement> elements);
};

// The application's own replacements for standard Edit actions. An absent
// closure keeps the standard behaviour; canUndo/canRedo only matter with
// undo/redo.
struct PelkEditMenuOverrides {
    std::function<void()> undo;
    std::function<bool()> canUndo;
    std::function<void()> redo;
    std::function<bool()> canRedo;
    std::function<void()> cut;
    std::function<void()> copy;
    std::function<void()> paste;
    std::function<void()> duplicate;
    std::function<void()> selectAll;
};
