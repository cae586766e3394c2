/*
 * A left press is counted first, and the count picks the action. A double click is carried out at
 * once, while any other count only arms the item and records where the press began. Moves then
 * measure the distance from that point and, past the platform's drag threshold, hand the window to
 * the window manager. Release, loss of the grab and each new press disarm it, so a move can start
 * only from a press still held.
 */
#include "PelkWindowDragArea.h"

#include "PelkWindowChrome.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QStyleHints>

#include <cmath>

PelkWindowDragArea::PelkWindowDragArea(QQuickItem *parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

PelkWindowDragArea::PressAction PelkWindowDragArea::pressAction(
    int clickCount, const PelkTitlebarDoubleClick::PreferenceReader &preference)
{
    // Only a count of exactly 2 reads the preference; 1 or 3 both lead to a move.
    if (clickCount != 2)
        return PressAction::startMove;
    // Without a reader, actionFor gets an empty string and its answer decides.
    switch (PelkTitlebarDoubleClick::actionFor(preference ? preference() : QString())) {
    case PelkTitlebarDoubleClick::Action::minimize:
        return PressAction::minimize;
    case PelkTitlebarDoubleClick::Action::none:
        return PressAction::none;
    case PelkTitlebarDoubleClick::Action::toggleMaximized:
        break;
    }
    return PressAction::toggleMaximized;
}

void PelkWindowDragArea::perform(PressAction action, QWindow *window)
{
    if (!window)
        return;
    switch (action) {
    case PressAction::startMove:
        window->startSystemMove();
        break;
    case PressAction::toggleMaximized:
        if (window->windowStates() & Qt::WindowMaximized)
            window->showNormal();
        else
            window->showMaximized();
        break;
    case PressAction::minimize:
        window->showMinimized();
        break;
    case PressAction::none:
        break;
    }
}

void PelkWindowDragArea::mousePressEvent(QMouseEvent *event)
{
    // Cleared before the early returns, so an ignored press or a double click cannot inherit the
    // arming of an earlier press.
    m_armed = false;
    if (event->button() != Qt::LeftButton || !window()) {
        event->ignore();
        return;
    }
    const QStyleHints *hints = QGuiApplication::styleHints();
    const int count = m_clicks.press(event->timestamp(), event->globalPosition(), hints->mouseDoubleClickInterval(),
                                     hints->mouseDoubleClickDistance());
    event->accept();
    const PressAction action = pressAction(count, PelkTitlebarDoubleClick::preferenceReader());
    if (action != PressAction::startMove) {
        perform(action, pelkTopLevelWindow(window()));
        return;
    }
    // The window manager takes the pointer once the press really drags: a
    // plain click, the first of a double click above all, stays ours.
    m_armed = true;
    m_pressPosition = event->globalPosition();
}

void PelkWindowDragArea::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_armed)
        return;
    const QPointF delta = event->globalPosition() - m_pressPosition;
    // With a threshold of 10, an offset of (6, 8) has length 10 and starts the move, while (6, 7),
    // about 9.2, keeps waiting.
    if (std::hypot(delta.x(), delta.y()) < QGuiApplication::styleHints()->startDragDistance())
        return;
    // One press asks for at most one system move; later moves of it stop at the check above.
    m_armed = false;
    perform(PressAction::startMove, pelkTopLevelWindow(window()));
}

void PelkWindowDragArea::mouseReleaseEvent(QMouseEvent *event)
{
    m_armed = false;
    event->accept();
}

void PelkWindowDragArea::mouseUngrabEvent()
{
    m_armed = false;
}

void PelkWindowDragArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Counted from the presses already; the platform's own double-click event
    // must not act a second time.
    event->accept();
}
