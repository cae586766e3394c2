#pragma once
// Keeps a window's keyboard focus where the user was when the control that
// had it goes away under it: a row completed and dropped from its list, a
// card moved to another column, a drawer closed. Left alone, the focus
// would fall to the window and the next Tab would start again from its
// first control. A row of a list worked by keys (PelkListKeys) asks its
// list: the same task's row wherever it went, else the next row, else the
// one before. Otherwise the focus goes to the control that followed in the
// same page, else to the row the user was on in the last list they were
// in (the row that opened the drawer), else to the last control the user
// had before that is still shown.
//   PelkFocusKeeper { item: someItemOfTheWindow }

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class PelkListKeys;

class PelkFocusKeeper : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)

public:
    explicit PelkFocusKeeper(QObject *parent = nullptr);

    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);

    // Whether the focus, resting on `current`, has fallen: on nothing, the
    // window's root, or a scope that only held the control that went away.
    static bool hasFallen(const QQuickItem *current, const QQuickItem *windowRoot);

Q_SIGNALS:
    void itemChanged();

private:
    void attachWindow(QQuickWindow *window);
    void focusMoved();
    void restore();
    static bool canTake(const QQuickItem *item, const QQuickWindow *window);

    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_focus;
    // The control that has the focus, how it took it, and what lay around it then.
    QPointer<QQuickItem> m_current;
    QMetaObject::Connection m_hidden;
    int m_reason = Qt::OtherFocusReason;
    QPointer<QQuickItem> m_area;
    QList<QPointer<QQuickItem>> m_following;
    QPointer<QQuickItem> m_preceding;
    // The list the focused control is a row of, or lies in a row of: asked
    // first for the row that takes the focus.
    QPointer<PelkListKeys> m_list;
    QPointer<PelkListKeys> m_lastList;
    // The controls that had the focus before, the latest last.
    QList<QPointer<QQuickItem>> m_history;
    bool m_restoring = false;
};
