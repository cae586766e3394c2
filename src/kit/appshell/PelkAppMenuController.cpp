#include "PelkAppMenuController.h"

PelkAppMenuController::PelkAppMenuController(PelkAppMenuOptions options)
    : m_windows(std::make_unique<PelkAppWindowService>(options.seams.desktop))
{
    m_builder = std::make_unique<PelkAppMenuBuilder>(std::move(options), *m_windows);
    PelkAppMenuBuilder *builder = m_builder.get();
    m_dispatcher
        = std::make_unique<PelkMenuShortcutDispatcher>([builder](QKeyCombination keys) { return builder->actionForKeys(keys); },
            [builder](QAction *item) { builder->perform(item); });
    connect(builder, &PelkAppMenuBuilder::itemsDropped, m_dispatcher.get(), &PelkMenuShortcutDispatcher::forgetKeysIn);
    // Installed after the dispatcher, so asked before it: no item's shortcut
    // runs under an open menu.
    m_keyboard = std::make_unique<PelkMenuBarKeyboard>(builder->mainMenu());
}

PelkAppMenuController::~PelkAppMenuController() = default;
