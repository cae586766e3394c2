/*
 * Builds menu entries as plain values whose closures run later. item(), divider() and submenu()
 * each fill the fields their kind uses and leave the rest at their defaults. languageSubmenu()
 * combines them: its builder makes new entries at each call, and their actions switch the language
 * and then tell the application through `onSelect`.
 */
#include "PelkMenuElement.h"

#include "localization/PelkLocalizationStore.h"
#include "views/PelkLanguageRows.h"

PelkMenuElement PelkMenuElement::item(TextProvider title, QString keyEquivalent, PelkMenuModifiers modifiers,
                                      Condition isEnabled, Condition isHidden, bool skipWhenEditingText,
                                      Action action)
{
    // A new element starts as a divider, so the kind has to be set here.
    PelkMenuElement e;
    e.kind = Kind::item;
    e.title = std::move(title);
    e.keyEquivalent = std::move(keyEquivalent);
    e.modifiers = modifiers;
    e.isEnabled = std::move(isEnabled);
    e.isHidden = std::move(isHidden);
    e.skipWhenEditingText = skipWhenEditingText;
    e.action = std::move(action);
    return e;
}

PelkMenuElement PelkMenuElement::divider(Condition isHidden)
{
    PelkMenuElement e;
    e.kind = Kind::divider;
    e.isHidden = std::move(isHidden);
    return e;
}

PelkMenuElement PelkMenuElement::submenu(TextProvider title, Builder items)
{
    PelkMenuElement e;
    e.kind = Kind::submenu;
    e.title = std::move(title);
    e.items = std::move(items);
    return e;
}

PelkMenuElement PelkMenuElement::languageSubmenu(std::function<PelkLanguage()> current,
                                                 std::function<void(PelkLanguage)> onSelect)
{
    // `current` is captured by copy because the element outlives this call. With an empty
    // `current` a default PelkLanguage picks the text.
    auto title = [current] {
        return pelkText(QStringLiteral("Language"), QStringLiteral("Dil"), current ? current() : PelkLanguage());
    };
    auto build = [current, onSelect] {
        const PelkLanguage active = current ? current() : PelkLanguage();
        const QString check = QStringLiteral("✓ ");

        // The same rows, texts and check mark as the kit's language picker.
        QList<PelkMenuElement> entries;
        for (const PelkLanguageRow &row : PelkLanguageRows::build(active, PelkLanguage::isFollowingSystem())) {
            // Fixed for this build of the menu: a checked row reads "✓ " and its text, any other
            // the text alone. The next build works the mark out again.
            const QString entryTitle = (row.checked ? check : QString()) + row.text;
            if (row.isSystem()) {
                // The modifier has no effect here: an empty key equivalent gives no shortcut.
                entries.append(item([entryTitle] { return entryTitle; }, QString(), PelkMenuModifier::command, {}, {},
                                    false, [onSelect] {
                                        // The system's language is read when the callback runs,
                                        // not when the menu is built, so a change in between is
                                        // picked up.
                                        PelkLanguage::applyFollowSystem([onSelect] {
                                            if (onSelect)
                                                onSelect(PelkLanguage::systemResolved());
                                        });
                                    }));
                // The system row ends here, set off by a divider; only the rows after this branch
                // have their `language` dereferenced.
                entries.append(divider());
                continue;
            }
            // Copied out of the row, which is gone by the time the action runs.
            const PelkLanguage language = *row.language;
            entries.append(item([entryTitle] { return entryTitle; }, QString(), PelkMenuModifier::command, {}, {},
                                false, [onSelect, language] {
                                    PelkLanguage::setCurrent(language);
                                    if (onSelect)
                                        onSelect(language);
                                }));
        }
        return entries;
    };
    return submenu(std::move(title), std::move(build));
}

PelkCustomMenu::PelkCustomMenu(PelkMenuElement::TextProvider title, QList<PelkMenuElement> elements)
    : title(std::move(title)), elements(std::move(elements))
{
}

// Inside the initializer `title` is the parameter, not the member, so the closure holds its own
// copy of the string.
PelkCustomMenu::PelkCustomMenu(const QString &title, QList<PelkMenuElement> elements)
    : title([title] { return title; }), elements(std::move(elements))
{
}

// The text is decoded and copied at once, so the pointer need not outlive the call.
PelkCustomMenu::PelkCustomMenu(const char *title, QList<PelkMenuElement> elements)
    : PelkCustomMenu(QString::fromUtf8(title), std::move(elements))
{
}
