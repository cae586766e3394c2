#pragma once
// Builds menu controllers for tests from a few named parts, with every
// title in English and Turkish following one language variable.

#include "appshell/PelkAppMenuController.h"
#include "localization/PelkLocalizationStore.h"

#include <memory>

namespace PelkTest {

// A title closure that follows `language` (which must outlive it).
inline PelkMenuElement::TextProvider bilingual(const PelkLanguage &language, const QString &en, const QString &tr)
{
    return [&language, en, tr] { return pelkText(en, tr, language); };
}

// An always-enabled, never-hidden item.
inline PelkMenuElement menuAction(PelkMenuElement::TextProvider title, const QString &key, PelkMenuModifiers modifiers,
                                  std::function<void()> action)
{
    return PelkMenuElement::item(std::move(title), key, modifiers, {}, {}, false, std::move(action));
}

struct MenuConfig {
    QString appName = QStringLiteral("PelkDemo");
    PelkMenuElement::TextProvider settingsTitle;
    std::function<void()> onOpenSettings;
    QList<PelkMenuElement> fileItems;
    std::optional<PelkEditMenuOverrides> editOverrides;
    QList<PelkCustomMenu> customMenus;
    QString closeKey = QStringLiteral("w");
    PelkMenuModifiers closeModifiers = PelkMenuModifier::command;
    PelkAppMenuSeams seams;

    // Quitting never ends the test program; other applications are never touched.
    std::unique_ptr<PelkAppMenuController> build(const PelkLanguage &language) const
    {
        PelkAppMenuSeams s = seams;
        if (!s.quit)
            s.quit = [] {};
        if (!s.openFeedback)
            s.openFeedback = [](const QString &, const PelkAppVersion &, PelkFeedbackKind, PelkLanguage) {};
        PelkAppMenuOptions options;
        options.appName = appName;
        options.language = [&language] { return language; };
        options.settingsTitle = settingsTitle;
        options.onOpenSettings = onOpenSettings;
        options.fileMenuItems = fileItems;
        options.editOverrides = editOverrides;
        options.customMenus = customMenus;
        options.closeWindowKeyEquivalent = closeKey;
        options.closeWindowModifiers = closeModifiers;
        options.seams = s;
        return std::make_unique<PelkAppMenuController>(std::move(options));
    }
};

} // namespace PelkTest
