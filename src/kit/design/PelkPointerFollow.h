#pragma once
// Whether the highlight of an open popup list may follow the mouse pointer.
// Qt Quick tells an item that appears under a resting pointer that it is
// hovered (it sends a hover each frame the scene changed), so a list opened
// from the keyboard, or scrolled by Home and End, under a pointer that has
// not moved would have its highlight taken to the entry under the pointer:
// the reader is told that entry and Enter chooses it. Here the pointer
// leads only once it has really moved while the list is shown (the window
// received a motion to another place); a key pressed meanwhile hands the
// highlight back to the keyboard until the pointer moves again.
// A list's entries bind their hover to `follows`:
//   PelkPointerFollow { id: pointer; popup: list }
//   delegate: T.ItemDelegate { hoverEnabled: pointer.follows … }

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

class PelkPointerFollow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The popup (a T.Popup, a picker's list) whose entries are followed.
    Q_PROPERTY(QObject *popup READ popup WRITE setPopup NOTIFY popupChanged)
    Q_PROPERTY(bool follows READ follows NOTIFY followsChanged)

public:
    explicit PelkPointerFollow(QObject *parent = nullptr);

    QObject *popup() const { return m_popup; }
    void setPopup(QObject *popup);
    bool follows() const { return m_follows; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void popupChanged();
    void followsChanged();

private Q_SLOTS:
    void shownChanged();

private:
    void setFollows(bool follows);
    void watch(QQuickWindow *window);

    QPointer<QObject> m_popup;
    QPointer<QQuickWindow> m_window;
    bool m_follows = false;
};
