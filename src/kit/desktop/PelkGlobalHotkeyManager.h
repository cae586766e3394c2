#pragma once
// System-wide keyboard shortcuts. One manager per application, used from the
// main thread; actions always run later on the main thread, never inside the
// system's callback.

#include "desktop/PelkHotkeyDescriptor.h"
#include "desktop/PelkHotkeySystem.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class PelkGlobalHotkeyManager final : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    // 'PELK' packed big-endian: presses carrying another signature are not ours.
    static constexpr quint32 signature = (quint32('P') << 24) | (quint32('E') << 16) | (quint32('L') << 8) | quint32('K');

    // Uses X11 ($DISPLAY); without an X server every registration answers nothing.
    PelkGlobalHotkeyManager();
    explicit PelkGlobalHotkeyManager(std::unique_ptr<PelkHotkeySystem> system);
    ~PelkGlobalHotkeyManager() override;

    std::optional<quint32> registerHotKey(const PelkHotkeyDescriptor &descriptor, Action action);
    void unregister(quint32 id);
    void unregisterAll();

    // The installed handler; public so that a system can be driven by hand.
    int handleHotKeyPressed(const PelkHotkeyIdentity *identity);

private:
    std::unique_ptr<PelkHotkeySystem> m_system;
    quint32 m_nextID = 1;
    std::map<quint32, PelkHotkeySystem::Reference> m_hotKeyRefs;
    std::map<quint32, Action> m_handlers;
};
