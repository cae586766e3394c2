/*
 * Shows QML content in a single floating panel that is built on first use and then reused. show()
 * puts new content into a new host, swaps it for the previous host, places the panel and activates
 * it. Escape, and loss of the keyboard if the constructor asked for it, lead to hide(), which
 * hides the panel and calls m_onDismiss. Content is created anew on each show, so state held only
 * in the old items does not carry over.
 */
#include "PelkFloatingPanelController.h"

#include "PelkFirstClickHostingView.h"
#include "PelkFloatingPanelPlacement.h"
#include "PelkPanelKeyboardLoss.h"

#include "desktop/PelkX11WindowHints.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QScreen>

PelkFloatingPanelController::PelkFloatingPanelController(QSizeF size, bool dismissOnResignKey,
                                                         std::function<void()> onDismiss, QObject *parent)
    : QObject(parent), pointerLocation([] { return QPointF(QCursor::pos()); }), m_size(size),
      m_dismissOnResignKey(dismissOnResignKey), m_onDismiss(std::move(onDismiss))
{
}

PelkFloatingPanelController::~PelkFloatingPanelController() = default;

bool PelkFloatingPanelController::isVisible() const
{
    return m_panel && m_panel->isVisible();
}

PelkFloatingNSPanel *PelkFloatingPanelController::ensurePanel()
{
    if (m_panel)
        return m_panel.get();
    m_panel = std::make_unique<PelkFloatingNSPanel>();
    QSurfaceFormat format = m_panel->format();
    // The alpha channel has to be requested before the native window exists; a later format change
    // would have no effect on it.
    format.setAlphaBufferSize(8);
    m_panel->setFormat(format);
    PelkX11WindowHints::configurePanel(m_panel.get());
    m_panel->setColor(PelkX11WindowHints::panelGround());
    m_panel->resize(m_size.toSize());
    // The callbacks are stored outside the controller, so they hold a guarded pointer that turns
    // null when the controller goes away.
    QPointer<PelkFloatingPanelController> self(this);
    m_panel->onEscapePressed = [self] {
        if (self)
            self->hide();
    };
    if (m_dismissOnResignKey)
        new PelkPanelKeyboardLoss(m_panel.get(), [self] {
            if (self)
                self->hide();
        });
    return m_panel.get();
}

void PelkFloatingPanelController::show(bool centeredOnActiveScreen, std::optional<QRectF> anchorFrame,
                                       QQmlComponent *content, const QVariantMap &initialProperties)
{
    PelkFloatingNSPanel *panel = ensurePanel();

    auto *host = new PelkFirstClickHostingView;
    if (content) {
        // If creation fails, object is null, the delete does nothing and the panel appears with an
        // empty host. An object that is not an item is deleted; an item belongs to the host from
        // setContent() on.
        QObject *object = content->createWithInitialProperties(initialProperties, content->creationContext());
        if (auto *item = qobject_cast<QQuickItem *>(object))
            host->setContent(item);
        else
            delete object;
    }
    // childItems() returns a copy of the list, so detaching hosts does not disturb the loop.
    const QList<QQuickItem *> previous = panel->contentItem()->childItems();
    for (QQuickItem *old : previous) {
        if (qobject_cast<PelkFirstClickHostingView *>(old)) {
            old->setParentItem(nullptr);
            // Deferred because show() may be running from a handler inside the old content, which
            // must outlive this call.
            old->deleteLater();
        }
    }
    host->setParentItem(panel->contentItem());
    host->setSize(m_size);
    panel->resize(m_size.toSize());

    // An anchor wins over centring. With neither, or when no target screen is found, the panel
    // keeps its position.
    if (anchorFrame) {
        panel->setPosition(PelkFloatingPanelPlacement::anchoredOrigin(*anchorFrame, m_size).toPoint());
    } else if (centeredOnActiveScreen) {
        QList<PelkFloatingPanelPlacement::Screen> screens;
        int primary = -1;
        const QList<QScreen *> all = QGuiApplication::screens();
        for (QScreen *screen : all) {
            // The size before the append is the index this screen is about to get: if the second
            // screen is the primary one, primary becomes 1. It stays -1 when there is none.
            if (screen == QGuiApplication::primaryScreen())
                primary = int(screens.size());
            screens.append({QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
        }
        if (const auto target = PelkFloatingPanelPlacement::targetScreen(screens, pointerLocation(), primary))
            panel->setPosition(
                PelkFloatingPanelPlacement::centeredOrigin(target->availableGeometry, m_size).toPoint());
    }
    panel->show();
    panel->raise();
    panel->requestActivate();
}

void PelkFloatingPanelController::toggle(bool centeredOnActiveScreen, std::optional<QRectF> anchorFrame,
                                         QQmlComponent *content, const QVariantMap &initialProperties)
{
    if (isVisible())
        hide();
    else
        show(centeredOnActiveScreen, anchorFrame, content, initialProperties);
}

// m_onDismiss runs on each call, even when no panel has been built yet.
void PelkFloatingPanelController::hide()
{
    if (m_panel)
        m_panel->hide();
    if (m_onDismiss)
        m_onDismiss();
}
