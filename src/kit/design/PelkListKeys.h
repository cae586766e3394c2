#pragma once
// A list worked as a desktop's list is: one stop of the Tab order however
// many rows it has, Up and Down (Left and Right for a row of lists, such as
// a board's columns) to the neighbouring row, Home and End to the first and
// the last, Page Up and Page Down by as many rows as the list shows, each
// row scrolled into view. A row's own buttons follow the row in the Tab
// order: Tab goes from the row to its buttons, then out of the list; Tab
// into the list comes back to the row the user was on. When that row goes
// away (a task completed, a card moved) the focus keeper asks the list:
// the row of the same task wherever it went among the group's lists, else
// the row that now takes its place, else the one before it.
//
// A row is an item with `property bool listRow: true` inside `view`: a
// ListView (rows made on demand, by index), or any item whose rows are
// found inside it in their order. A row drawn as a card names the control
// that takes its focus as `property Item rowFocus` (see PelkRowButton); a
// row that stands for a list of its own (a board's column) names that list
// as `property PelkListKeys listKeys`. A ListView's footer stays after its
// rows in the Tab order, as it sits below them (rows are made as they
// scroll into view, after the footer made with the list).
//   ListView { id: cards; delegate: Card { readonly property bool listRow: true } }
//   PelkListKeys { view: cards; keyRole: "taskId"; group: boardKeys }

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QAbstractItemModel;

class PelkListKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation NOTIFY orientationChanged)
    Q_PROPERTY(QString keyRole READ keyRole WRITE setKeyRole NOTIFY keyRoleChanged)
    Q_PROPERTY(PelkListKeys *group READ group WRITE setGroup NOTIFY groupChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)

public:
    explicit PelkListKeys(QObject *parent = nullptr);
    ~PelkListKeys() override;

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);
    QString keyRole() const { return m_keyRole; }
    void setKeyRole(const QString &role);
    PelkListKeys *group() const { return m_group; }
    void setGroup(PelkListKeys *group);
    // The row the list's Tab stop is on, within the rows there are.
    int currentIndex() const;

    // The row a key moves to from `current` among `count` rows, `page` of
    // them shown at once; -1 for a key that is not the list's (Left and Right
    // are a horizontal list's, Up, Down, Home, End, Page Up and Page Down a
    // vertical one's). At an end the row stays where it is.
    static int step(int key, Qt::Orientation orientation, int current, int count, int page);
    // How many rows of `rowExtent` (with `spacing` between them) a view of
    // `viewExtent` shows: a page, at least one.
    static int pageSize(qreal viewExtent, qreal rowExtent, qreal spacing);
    // The row that takes the focus when the focused row at `lost` went away
    // and `count` rows are left: the one now in its place, the one before it
    // when it was the last; -1 when none is left.
    static int indexAfterLoss(int lost, int count);

    // The item Tab (or Backtab) from `from` stops on when the focus chain
    // offers `candidate`: the candidate itself, the row the user was on in a
    // list entered from outside, or null when the candidate is passed over
    // (a row other than the one left, on the way out of its list).
    static QQuickItem *tabStop(const QQuickItem *from, QQuickItem *candidate);
    // The innermost list that `item` is a row of, or lies in a row of.
    static PelkListKeys *owning(const QQuickItem *item);
    // Whether `item` is `outer` or lies inside it.
    static bool isWithin(const QQuickItem *item, const QQuickItem *outer);

    // The control that stands for the list in the Tab order, made and
    // scrolled into view; null for a list with no row.
    QQuickItem *stopControl();

    // Gives the focus to the row `index`, scrolled into view.
    Q_INVOKABLE bool focusRow(int index, int reason = Qt::TabFocusReason);
    // Gives the focus to the row the list's Tab stop is on.
    Q_INVOKABLE bool focusCurrent(int reason = Qt::TabFocusReason);
    // After the focused row went away: the focus to the same task's row
    // wherever it is in the group, else the row in its place. False when no
    // row can take it.
    bool restoreFocus(int reason);

Q_SIGNALS:
    void viewChanged();
    void orientationChanged();
    void keyRoleChanged();
    void groupChanged();
    void currentIndexChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Level {
        PelkListKeys *list;
        QQuickItem *row;
    };
    // The lists `item` lies in, innermost first, each with its row.
    static QList<Level> levelsOf(const QQuickItem *item);

    bool isItemView() const;
    int count() const;
    QList<QQuickItem *> markedRows() const;
    QQuickItem *rowItem(int index) const;
    QQuickItem *rowControl(int index);
    int indexOfRow(QQuickItem *row) const;
    QAbstractItemModel *model() const;
    QVariant keyAt(int index) const;
    int indexOfKey(const QVariant &key) const;
    int page() const;
    bool focusKey(const QVariant &key, int reason, const QString &part);
    void attachWindow(QQuickWindow *window);
    void focusMoved();
    bool handleKey(QKeyEvent *key);
    void setCurrent(int index);
    void keepFooterLast();

    QPointer<QQuickItem> m_view;
    QMetaObject::Connection m_rowsMade;
    bool m_footerCheckPending = false;
    Qt::Orientation m_orientation = Qt::Vertical;
    QString m_keyRole;
    QPointer<PelkListKeys> m_group;
    QList<QPointer<PelkListKeys>> m_members;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_focus;
    int m_current = 0;
    QVariant m_currentKey;
    QString m_currentPart;
};
