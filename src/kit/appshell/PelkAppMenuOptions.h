#pragma once
// What a suite application's menu bar is made of, in one value: the menu
// controller and the launcher take it whole instead of a long argument list.

#include "PelkMenuElement.h"

#include "cloud/PelkFeedbackKind.h"
#include "foundation/PelkAppVersion.h"
#include "foundation/PelkBundle.h"
#include "services/DesktopSession.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// What the controller reaches outside the menus. Empty members take the
// program's own: quitting the event loop, opening the feedback page in the
// browser with the running program's bundle, the X11 desktop.
struct PelkAppMenuSeams {
    std::function<void()> quit;
    std::function<void(const QString &appName, const PelkAppVersion &version, PelkFeedbackKind kind, PelkLanguage language)>
        openFeedback;
    std::function<PelkBundle()> bundle;
    // Hide Others and Show All act on other applications through it.
    std::shared_ptr<DesktopSession> desktop;
};

struct PelkAppMenuOptions {
    using LanguageProvider = std::function<PelkLanguage()>;

    // The application menu's title in every language.
    QString appName;
    LanguageProvider language;
    // Empty: "Settings…" in the interface language.
    PelkMenuElement::TextProvider settingsTitle;
    // Empty: the application menu has no Settings item.
    std::function<void()> onOpenSettings;
    // Empty: no File menu.
    QList<PelkMenuElement> fileMenuItems;
    std::optional<PelkEditMenuOverrides> editOverrides;
    // Between Edit and Window, in this order.
    QList<PelkCustomMenu> customMenus;
    QString closeWindowKeyEquivalent = QStringLiteral("w");
    PelkMenuModifiers closeWindowModifiers = PelkMenuModifier::command;
    PelkAppMenuSeams seams;
};
