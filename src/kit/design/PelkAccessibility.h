#pragma once
// What assistive technology is told of every Qt Quick item of the suite, in
// one place for every control a view builds, a design component or a view's
// own button alike:
// - the reader's Press (and Toggle) acts as the keyboard's Space does: a
//   button is clicked, a switch or check box flips and reports it, a picker
//   opens its list; a control that a click focuses takes the focus too. Qt 6.4 runs only a view's `Accessible.onPressAction` and
//   flips `checked` quietly; a Templates button has no press of its own for
//   the bridge to call, so the reader's press did nothing though it answered
//   true. A view's own `Accessible.on…Action` still comes first.
// - a picker offers Press, the action that opens it.
// - a row drawn as a card, whose clicks are its own mouse area's, names the
//   button that holds it for the keyboard (`property Item rowFocus`): it is
//   read as a list item, and the reader's Press on it presses that button.
// - a control that declares `property bool selected` (a tab, a filter chip,
//   a colour, a picker's value) is read as selectable, and selected while it
//   holds; each change is told. A view hands the value, not the state.
// - a control that declares `property bool expanded` (a section's
//   disclosure) is read as expandable, and expanded while it holds.
// - the highlighted entry of an open picker's list, or the current entry of
//   a popup list worked by its keys (PelkPopupList), says it is selected and
//   focused, and each move of the highlight is told as a focus change (the
//   keyboard stays with the picker or the list's view).
// - a row of a list worked by its keys (PelkListKeys), drawn as a button or
//   as a card, is read as a list item, and its description tells its place
//   among the list's rows ("2 of 9") after any of its own: Qt 6.4's bridge
//   hands out no position, and a row's index among its view's items is not
//   its place in the list.
// - a popup is named after the control that opened it.
// - positions are on the screen's own pixels: Qt 6.4's AT-SPI bridge hands
//   out the scene's device-independent ones, so at 125 % or 144 dpi a
//   magnifier pointed beside the control.
// - a window that takes the keyboard with no control focused gives the focus
//   to its first control while a screen reader runs, so the reader can say
//   where the user is (Qt tells of each focus change itself).
// - a view torn down forgets its items before they go (the reader's
//   interfaces for them deleted, nothing more told of them): an item
//   dropped with deleteLater as its deletion comes, every window's at the
//   quit. A listening reader otherwise hears of items half destroyed.
// - a surface that opens beside the user's place (an inspector opened from
//   a row) takes the focus on its first control while a screen reader runs
//   (PelkReaderEntry), so the reader tells that it opened.
// Installed by PelkEngineSetup::prepare for every engine of the suite.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QWindow;

namespace PelkAccessibility {
// Puts the suite's interfaces before Qt Quick's own; safe to call again.
void install();

// What the reader's Press does to `item` when no view handles it: true when
// it acted (a disabled item never does).
bool activate(QQuickItem *item);

// Tells the reader that `item` (or the control it belongs to) has the focus.
void announceFocus(QObject *item);

// The application has begun to end: nothing more is told to a reader, and
// every window's items are forgotten before they go. Called by the quit
// before it hides its windows (their focus moving as they close would name
// objects on their way out); the application's aboutToQuit calls it too.
void quitBegins();
} // namespace PelkAccessibility

// A surface shown beside the keyboard's focus, not over it (a drawer opened
// from a list's row): a screen reader hears nothing of it, the focus staying
// on the row. While one runs, the surface's first control takes the focus as
// it shows (not from the keyboard: no ring), which the reader tells; Escape
// and closing give the focus back as the surface has it. Without a reader
// the focus stays where the user was.
//   PelkReaderEntry { surface: drawer; shown: drawer.visible }
// With `entry` set, the surface is one the user opened to work in (the
// inspector a row's Enter opens): the focus goes to that control as the
// surface shows, with or without a reader, as long as the keyboard was on
// the list the surface was opened from.
class PelkReaderEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *surface READ surface WRITE setSurface NOTIFY surfaceChanged)
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QQuickItem *entry READ entry WRITE setEntry NOTIFY entryChanged)
    // What the surface shows (a task's id): another one shown while it is
    // open counts as an opening.
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY subjectChanged)

public:
    explicit PelkReaderEntry(QObject *parent = nullptr) : QObject(parent) {}

    QQuickItem *surface() const { return m_surface; }
    void setSurface(QQuickItem *surface);
    bool isShown() const { return m_shown; }
    void setShown(bool shown);
    QQuickItem *entry() const { return m_entry; }
    void setEntry(QQuickItem *entry);
    QString subject() const { return m_subject; }
    void setSubject(const QString &subject);

    // Gives the focus to the first control inside `surface` unless the focus
    // is already there; false when nothing in it takes the focus.
    static bool enter(QQuickItem *surface);

Q_SIGNALS:
    void surfaceChanged();
    void shownChanged();
    void entryChanged();
    void subjectChanged();

private:
    // The entry given the focus when the keyboard was on a row; true when
    // the focus is in the surface.
    bool enterFromARow();

    QPointer<QQuickItem> m_surface;
    QPointer<QQuickItem> m_entry;
    QString m_subject;
    bool m_shown = false;
};
