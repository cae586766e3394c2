/*
 * Arms when the panel turns active, disarms at each show or hide, and runs the callback from a
 * zero timer if an armed, visible panel turned inactive and is still so by then.
 */
#include "PelkPanelKeyboardLoss.h"

#include "desktop/PelkX11WindowHints.h"

#include <QEvent>
#include <QTimer>

PelkPanelKeyboardLoss::PelkPanelKeyboardLoss(QWindow *panel, std::function<void()> lost)
    : QObject(panel), m_panel(panel), m_lost(std::move(lost))
{
    panel->installEventFilter(this);
    connect(panel, &QWindow::activeChanged, this, &PelkPanelKeyboardLoss::activeChanged);
}

bool PelkPanelKeyboardLoss::eventFilter(QObject *watched, QEvent *event)
{
    // An activation from an earlier showing must not count for this one.
    if (watched == m_panel && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        m_wasActive = false;
    return QObject::eventFilter(watched, event);
}

void PelkPanelKeyboardLoss::activeChanged()
{
    if (!m_panel)
        return;
    if (m_panel->isActive()) {
        m_wasActive = true;
        return;
    }
    if (!m_wasActive || !m_panel->isVisible())
        return;
    // With this object as context, the pending call is dropped if the panel, its parent, is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!m_panel || m_panel->isActive() || !m_panel->isVisible())
            return;
        if (!PelkX11WindowHints::hadKeyboardSinceShown(m_panel))
            return;
        m_lost();
    });
}
