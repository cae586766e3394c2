#pragma once
// The parts of a window F6 moves the keyboard between, as desktop
// applications have it: a sidebar, the content, a drawer. F6 goes to the
// next part that is shown, Shift+F6 to the one before, round the window;
// a part is entered where the user last was in it, else on its first stop.
//   PelkFocusRegions { id: regions; regions: [sidebar, content, drawer] }
//   Shortcut { sequence: "F6"; onActivated: regions.next(true) }

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class PelkListKeys;

class PelkFocusRegions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList regions READ regions WRITE setRegions NOTIFY regionsChanged)

public:
    explicit PelkFocusRegions(QObject *parent = nullptr);

    QVariantList regions() const;
    void setRegions(const QVariantList &regions);

    // The part F6 (`forward`) or Shift+F6 goes to from `current` (-1: none
    // has the focus) among parts of which `shown` can take it; -1 when none.
    static int nextRegion(int current, const QList<bool> &shown, bool forward);

    // Moves the keyboard to the next (or previous) part; false when none takes it.
    Q_INVOKABLE bool next(bool forward = true);

    // For a part whose content was just made anew (a tab switched by
    // Ctrl+1…6): when the keyboard was in the content that went, it goes
    // into the new one, on the row of its first list, else its first stop,
    // instead of falling to the window. False when it was elsewhere.
    Q_INVOKABLE bool contentReplaced(QQuickItem *region);

Q_SIGNALS:
    void regionsChanged();

private:
    void attachWindow();
    void focusMoved();
    QQuickItem *entryOf(QQuickItem *region) const;

    QList<QPointer<QQuickItem>> m_regions;
    QHash<QQuickItem *, QPointer<QQuickItem>> m_last;
    // The list the user was last in, in each part: its row stands in for a
    // control made again since.
    QHash<QQuickItem *, QPointer<PelkListKeys>> m_lastList;
    QMetaObject::Connection m_focus;
    QPointer<QQuickWindow> m_window;
    // The part the keyboard was last in (null: outside every part), kept
    // through a fall of the focus when its control goes away.
    QPointer<QQuickItem> m_keyboardIn;
};
