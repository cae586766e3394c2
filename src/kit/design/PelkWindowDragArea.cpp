#include "PelkWindowDragArea.h"

#include "PelkWindowChrome.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QStyleHints>

PelkWindowDragArea::PelkWindowDragArea(QQuickItem *parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

PelkWindowDragArea::PressAction PelkWindowDragArea::pressAction(
    int clickCount, const PelkTitlebarDoubleClick::PreferenceReader &preference)
{
    if (clickCount != 2)
        return PressAction::startMove;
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
    if (event->button() != Qt::LeftButton || !window()) {
        event->ignore();
        return;
    }
    const QStyleHints *hints = QGuiApplication::styleHints();
    const int count = m_clicks.press(event->timestamp(), event->globalPosition(), hints->mouseDoubleClickInterval(),
                                     hints->mouseDoubleClickDistance());
    event->accept();
    perform(pressAction(count, PelkTitlebarDoubleClick::preferenceReader()), pelkTopLevelWindow(window()));
}

void PelkWindowDragArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Counted from the presses already; the platform's own double-click event
    // must not act a second time.
    event->accept();
}
