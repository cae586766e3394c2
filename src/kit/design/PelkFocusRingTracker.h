#pragma once
// Where a window's keyboard focus ring goes. One tracker per window's view
// follows the window's active focus to the control it belongs to and says
// whether that control shows keyboard focus (its `visualFocus`: reached by
// Tab, Backtab or a shortcut, never by a click) and where it lies in the
// `layer` the ring is drawn in. One ring per window means every control a
// view adds gets the same ring without asking for it.
//   PelkFocusRingTracker { id: tracker; layer: ringLayer }
// Text fields are left out: their caret and border already show the focus.
// A control that takes the focus from the keyboard, a text field included,
// is scrolled into view. Tab and Backtab move on from a text area as from
// every other field: a tab character is no use in a task's note.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class PelkFocusRingTracker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *layer READ layer WRITE setLayer NOTIFY layerChanged)
    Q_PROPERTY(bool shown READ isShown NOTIFY changed)
    Q_PROPERTY(QRectF rect READ rect NOTIFY changed)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius NOTIFY changed)
    Q_PROPERTY(QQuickItem *control READ control NOTIFY changed)
    // The control lies in a popup, drawn above the view: its ring goes there too.
    Q_PROPERTY(bool inPopup READ isInPopup NOTIFY changed)

public:
    explicit PelkFocusRingTracker(QObject *parent = nullptr);

    QQuickItem *layer() const { return m_layer; }
    void setLayer(QQuickItem *layer);
    bool isShown() const { return m_shown; }
    QRectF rect() const { return m_rect; }
    qreal cornerRadius() const { return m_cornerRadius; }
    QQuickItem *control() const { return m_control; }
    bool isInPopup() const { return m_inPopup; }

    // The control a focused item belongs to: the item itself or its nearest
    // ancestor that tells keyboard focus apart (has `visualFocus`); null for
    // text entry and for the entries of menus and popup lists, which show
    // their own highlight.
    static QQuickItem *controlFor(QQuickItem *focused);
    // Scrolls every list or flickable holding `item` just enough to show it
    // whole: a control reached by Tab is never left out of sight.
    static void scrollIntoView(QQuickItem *item);
    // The part of `item` not cut away by a clipping ancestor, in `layer`'s
    // coordinates; empty when none of it shows.
    static QRectF visibleRect(const QQuickItem *item, const QQuickItem *layer);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void layerChanged();
    void changed();

private Q_SLOTS:
    void update();

private:
    void attachWindow(QQuickWindow *window);
    void follow();

    QPointer<QQuickItem> m_layer;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_control;
    // What was last brought into view: only compared with what has the
    // focus now, never dereferenced (it may be gone by then).
    QQuickItem *m_lastScrolledControl = nullptr;
    QQuickItem *m_lastScrolledField = nullptr;
    QMetaObject::Connection m_windowFocus;
    QMetaObject::Connection m_frames;
    QMetaObject::Connection m_controlFocus;
    QMetaObject::Connection m_controlVisible;
    bool m_shown = false;
    bool m_inPopup = false;
    QRectF m_rect;
    qreal m_cornerRadius = 6;
};
