#include "desktop/PelkGlobalHotkeyManager.h"

#include "desktop/PelkX11HotkeySystem.h"

#include <QMetaObject>

PelkGlobalHotkeyManager::PelkGlobalHotkeyManager()
    : PelkGlobalHotkeyManager(std::make_unique<PelkX11HotkeySystem>())
{
}

PelkGlobalHotkeyManager::PelkGlobalHotkeyManager(std::unique_ptr<PelkHotkeySystem> system)
    : m_system(std::move(system))
{
    // As with any system handler, a refused installation leaves hot keys
    // silent but registration still answers.
    m_system->installHandler([this](const PelkHotkeyIdentity *identity) { return handleHotKeyPressed(identity); });
}

// Grabs stay with the system connection, which goes away with the manager.
PelkGlobalHotkeyManager::~PelkGlobalHotkeyManager() = default;

std::optional<quint32> PelkGlobalHotkeyManager::registerHotKey(const PelkHotkeyDescriptor &descriptor, Action action)
{
    const quint32 id = m_nextID++;
    const std::optional<PelkHotkeySystem::Reference> reference =
        m_system->registerHotKey(descriptor.keyCode, descriptor.carbonModifiers, {signature, id});
    if (!reference)
        return std::nullopt;
    m_hotKeyRefs[id] = *reference;
    m_handlers[id] = std::move(action);
    return id;
}

void PelkGlobalHotkeyManager::unregister(quint32 id)
{
    const auto it = m_hotKeyRefs.find(id);
    if (it != m_hotKeyRefs.end()) {
        const PelkHotkeySystem::Reference reference = it->second;
        m_hotKeyRefs.erase(it);
        m_system->unregisterHotKey(reference);
    }
    m_handlers.erase(id);
}

void PelkGlobalHotkeyManager::unregisterAll()
{
    for (const auto &[id, reference] : m_hotKeyRefs) {
        Q_UNUSED(id);
        m_system->unregisterHotKey(reference);
    }
    m_hotKeyRefs.clear();
    m_handlers.clear();
}

int PelkGlobalHotkeyManager::handleHotKeyPressed(const PelkHotkeyIdentity *identity)
{
    if (!identity || identity->signature != signature)
        return PelkHotkeySystem::eventNotHandled;
    const quint32 id = identity->id;
    // Queued on the manager's (main) thread: the action runs after this
    // handler has returned, and is dropped if the manager is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            const auto it = m_handlers.find(id);
            if (it == m_handlers.end())
                return;
            // A copy, so an action that unregisters itself stays alive while it runs.
            const Action action = it->second;
            if (action)
                action();
        },
        Qt::QueuedConnection);
    return 0;
}
