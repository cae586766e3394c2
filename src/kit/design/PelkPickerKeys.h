#pragma once
// The keyboard of a picker (a ComboBox) as a desktop's: Enter opens its
// list as Space does, and the same press never chooses too (a ComboBox
// chooses the highlighted entry on the release of Enter); in the open
// list Home and End go to the first and the last entry in one move, brought
// into view, beside Up, Down, Enter and Escape, which the picker takes itself.
// A closed picker is never changed by a letter, nor any picker by a letter
// typed with Ctrl, Alt or Super: the key goes on to the picker's parents.
//   T.ComboBox { id: picker; PelkPickerKeys { picker: picker } }

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class PelkPickerKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *picker READ picker WRITE setPicker NOTIFY pickerChanged)

public:
    explicit PelkPickerKeys(QObject *parent = nullptr);

    QQuickItem *picker() const { return m_picker; }
    void setPicker(QQuickItem *picker);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void pickerChanged();

private:
    bool listShown() const;
    // Home and End: the highlight to `target` in one move.
    void jumpTo(int target);

    QPointer<QQuickItem> m_picker;
    // Enter opened the list: its release is the same keystroke.
    bool m_openedByEnter = false;
    // A letter handed to the open list, passing this filter once more.
    bool m_searching = false;
};
