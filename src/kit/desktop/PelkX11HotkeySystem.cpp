#include "desktop/PelkX11HotkeySystem.h"

#include "desktop/PelkHotkeyKeyMap.h"
#include "desktop/PelkX11WindowHints.h"

#include <QList>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

namespace {

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

constexpr quint16 kRelevantModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1
                                       | XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

} // namespace

PelkX11HotkeySystem::PelkX11HotkeySystem(const QByteArray &displayName)
{
    if (displayName.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = screens.data->root;
    m_keySymbols = xcb_key_symbols_alloc(m_connection);
    readModifierMasks();
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PelkX11HotkeySystem::readEvents);
}

PelkX11HotkeySystem::~PelkX11HotkeySystem()
{
    if (!m_connection)
        return;
    if (isHoldingKeys())
        releaseKeys();
    delete m_notifier;
    xcb_key_symbols_free(m_keySymbols);
    // Closing the connection would release the grabs too, but only once the
    // server notices; releasing them here frees the keys for whoever grabs next.
    for (const auto &[reference, grab] : m_grabs) {
        Q_UNUSED(reference);
        ungrab(grab);
    }
    xcb_disconnect(m_connection);
}

quint16 PelkX11HotkeySystem::maskOfKeysym(quint32 keysym) const
{
    XcbPtr<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    XcbPtr<xcb_keycode_t> keycodes(xcb_key_symbols_get_keycode(m_keySymbols, keysym));
    if (!mapping || !keycodes)
        return 0;
    const xcb_keycode_t *modifierKeys = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int k = 0; k < perModifier; ++k) {
            const xcb_keycode_t key = modifierKeys[modifier * perModifier + k];
            if (key == XCB_NO_SYMBOL)
                continue;
            for (const xcb_keycode_t *c = keycodes.get(); *c != XCB_NO_SYMBOL; ++c)
                if (*c == key)
                    return quint16(1u << modifier);
        }
    return 0;
}

void PelkX11HotkeySystem::readModifierMasks()
{
    using namespace PelkHotkeyKeyMap;
    m_superMask = maskOfKeysym(keysymSuperL);
    if (!m_superMask)
        m_superMask = maskOfKeysym(keysymSuperR);
    m_altMask = maskOfKeysym(keysymAltL);
    if (!m_altMask)
        m_altMask = maskOfKeysym(keysymMetaL);
    if (!m_altMask)
        m_altMask = maskOfKeysym(keysymAltR);
    m_numLockMask = maskOfKeysym(keysymNumLock);
}

QList<quint16> PelkX11HotkeySystem::lockVariants() const
{
    QList<quint16> variants{0, XCB_MOD_MASK_LOCK};
    if (m_numLockMask)
        variants += {m_numLockMask, quint16(m_numLockMask | XCB_MOD_MASK_LOCK)};
    return variants;
}

int PelkX11HotkeySystem::installHandler(Handler handler)
{
    m_handler = std::move(handler);
    return 0;
}

std::optional<PelkHotkeySystem::Reference> PelkX11HotkeySystem::registerHotKey(quint32 keyCode, quint32 carbonModifiers,
                                                                                PelkHotkeyIdentity identity)
{
    if (!m_connection)
        return std::nullopt;
    const std::optional<quint32> keysym = PelkHotkeyKeyMap::keysymForKeyCode(keyCode);
    const std::optional<PelkHotkeyKeyMap::LogicalModifiers> logical = PelkHotkeyKeyMap::modifiersForCarbonMask(carbonModifiers);
    if (!keysym || !logical)
        return std::nullopt;
    if ((logical->super && !m_superMask) || (logical->alt && !m_altMask))
        return std::nullopt;
    XcbPtr<xcb_keycode_t> keycodes(xcb_key_symbols_get_keycode(m_keySymbols, *keysym));
    if (!keycodes || *keycodes == XCB_NO_SYMBOL)
        return std::nullopt;

    Grab grab;
    grab.keycode = *keycodes;
    grab.identity = identity;
    if (logical->shift)
        grab.modifiers |= XCB_MOD_MASK_SHIFT;
    if (logical->control)
        grab.modifiers |= XCB_MOD_MASK_CONTROL;
    if (logical->alt)
        grab.modifiers |= m_altMask;
    if (logical->super)
        grab.modifiers |= m_superMask;

    // The server lets a client grab its own combination twice without
    // complaint; a second registration must still be refused.
    for (const auto &[reference, existing] : m_grabs) {
        Q_UNUSED(reference);
        if (existing.keycode == grab.keycode && existing.modifiers == grab.modifiers)
            return std::nullopt;
    }

    // The keyboard synchronous: the server freezes it at the press, holding
    // what is typed next until holdKeys lets it go.
    QList<xcb_void_cookie_t> cookies;
    for (const quint16 variant : lockVariants())
        cookies.append(xcb_grab_key_checked(m_connection, 1, m_root, quint16(grab.modifiers | variant), grab.keycode,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC));
    bool refused = false;
    for (const xcb_void_cookie_t &cookie : cookies)
        if (XcbPtr<xcb_generic_error_t> error{xcb_request_check(m_connection, cookie)})
            refused = true;   // BadAccess: another client holds the combination.
    if (refused) {
        // Drop the variants that did succeed; releasing one we never got is harmless.
        ungrab(grab);
        return std::nullopt;
    }
    const Reference reference = m_nextReference++;
    m_grabs.emplace(reference, grab);
    // Replies read above may have queued presses the notifier will not see again.
    QMetaObject::invokeMethod(this, &PelkX11HotkeySystem::readEvents, Qt::QueuedConnection);
    return reference;
}

void PelkX11HotkeySystem::ungrab(const Grab &grab)
{
    for (const quint16 variant : lockVariants())
        xcb_ungrab_key(m_connection, grab.keycode, m_root, quint16(grab.modifiers | variant));
    // Wait for the server, so the keys are free when this returns.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void PelkX11HotkeySystem::unregisterHotKey(Reference reference)
{
    const auto it = m_grabs.find(reference);
    if (it == m_grabs.end() || !m_connection)
        return;
    ungrab(it->second);
    m_grabs.erase(it);
}

void PelkX11HotkeySystem::readEvents()
{
    if (!m_connection)
        return;
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_MAPPING_NOTIFY) {
            xcb_refresh_keyboard_mapping(m_keySymbols, reinterpret_cast<xcb_mapping_notify_event_t *>(event.get()));
            continue;
        }
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            continue;
        const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event.get());
        const quint16 state = press->state & kRelevantModifiers & ~quint16(XCB_MOD_MASK_LOCK | m_numLockMask);
        bool ours = false;
        const Grab *pressed = nullptr;
        for (const auto &[reference, grab] : m_grabs) {
            Q_UNUSED(reference);
            if (grab.keycode != press->detail)
                continue;
            ours = true;
            if (type == XCB_KEY_PRESS && grab.modifiers == state)
                pressed = &grab;
        }
        if (pressed) {
            // The grab froze the keyboard at this press.
            PelkX11WindowHints::noteUserInputTime(press->time);
            holdKeys();
            if (m_handler)
                m_handler(&pressed->identity);
            continue;
        }
        // Typed while the hot key's own key is still down, so the grab had
        // it: the window with the keyboard is where it was meant for.
        if (!ours)
            handOn(press);
        // The held keys come one at a time while the grab lasts, each handed
        // on before the next is let through, so that the keys typed once
        // the grab ends (straight to the window) come after them.
        if (!isHoldingKeys())
            stepHeldKeys();
    }
}

void PelkX11HotkeySystem::stepHeldKeys()
{
    xcb_allow_events(m_connection, XCB_ALLOW_SYNC_KEYBOARD, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

void PelkX11HotkeySystem::holdKeys()
{
    // A press while keys are still held (the key pressed twice quickly)
    // keeps holding from the first.
    if (isHoldingKeys())
        return;
    XcbPtr<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    m_focusAtPress = focus ? focus->focus : 0;
    m_heldSince = std::chrono::steady_clock::now();
    m_holdTimer = new QTimer(this);
    m_holdTimer->setInterval(holdLook);
    connect(m_holdTimer, &QTimer::timeout, this, &PelkX11HotkeySystem::lookWhereTheKeyboardIs);
    m_holdTimer->start();
}

void PelkX11HotkeySystem::lookWhereTheKeyboardIs()
{
    XcbPtr<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    const bool moved = !focus || focus->focus != m_focusAtPress;
    if (moved || std::chrono::steady_clock::now() - m_heldSince >= holdLimit)
        releaseKeys();
}

void PelkX11HotkeySystem::releaseKeys()
{
    delete m_holdTimer;
    m_holdTimer = nullptr;
    stepHeldKeys();
}

void PelkX11HotkeySystem::handOn(const void *keyEvent)
{
    XcbPtr<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return;
    xcb_key_press_event_t sent = *static_cast<const xcb_key_press_event_t *>(keyEvent);
    sent.response_type &= 0x7f;
    sent.event = focus->focus;
    sent.child = XCB_NONE;
    sent.same_screen = 1;
    const quint32 mask = sent.response_type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
    xcb_send_event(m_connection, 0, focus->focus, mask, reinterpret_cast<const char *>(&sent));
    xcb_flush(m_connection);
}
