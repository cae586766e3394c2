#pragma once
// The keyboard for an overlay drawn inside a window (a palette or a sheet
// over the studio): while active, the overlay's `target` holds the active
// focus and the window holds the keyboard, Tab and Backtab go round the
// overlay's own controls only, and the popup lists open beneath it close;
// when it ends (deactivated or destroyed with the overlay) the item that had
// the focus before gets it back, unless something else took the focus
// meanwhile.
//   PelkOverlayFocus { target: searchField }
// Nothing gives a freshly shown item the focus by itself under Qt, and a
// window embedded in another (the studio's scene) gets keys only once the
// window system focuses it.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class PelkOverlayFocus : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)

public:
    explicit PelkOverlayFocus(QObject *parent = nullptr);
    ~PelkOverlayFocus() override;

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    bool isActive() const { return m_active; }
    void setActive(bool active);

    void classBegin() override {}
    void componentComplete() override;

    // Whether the focus, found on `current` when the overlay ends, may go
    // back to the item that had it before: only when nothing took it since,
    // that is when it rests on nothing or on one of the focus scopes that
    // held the overlay (where hiding the overlay leaves it).
    static bool mayReturn(const QQuickItem *current, const QList<const QQuickItem *> &overlayScopes);
    // The item Tab (`forward`) or Backtab moves the focus to from `from` in
    // `window`: the next in the window's focus chain, kept inside the
    // overlay that holds the window's keyboard now, if one does. Null when
    // nothing takes the focus.
    static QQuickItem *nextTabStop(QQuickWindow *window, QQuickItem *from, bool forward);
    // Whether `item` is what an overlay holding the keyboard now gave the
    // focus to: resting there, the focus has not lost its control.
    static bool holds(const QQuickItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void targetChanged();
    void activeChanged();

private:
    void take();
    void giveBack();

    QPointer<QQuickItem> m_target;
    bool m_active = true;
    bool m_complete = false;
    bool m_holding = false;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_previous;
    QList<QPointer<QQuickItem>> m_scopes;
};
