#pragma once
// Enter and keypad Enter press a focused button as Space does, for every
// button kind at once: the kit's buttons, a row, a switch, a bare
// AbstractButton a view draws itself. Qt Quick's buttons take only Space;
// left to each view, Enter worked on some and fell through to the page on
// others. The press is handed to the button as Space (down on the press,
// clicked on the release), so a button acts on Enter exactly as on Space.
// Installed once for the application by PelkEngineSetup::prepare.

#include <QObject>

class QKeyEvent;
class QQuickItem;

class PelkButtonKeys : public QObject {
    Q_OBJECT

public:
    // Watches the application's key events; once a run, needs the application.
    static void install();

    // Whether `key`, sent to `item`, is an Enter that presses it as Space.
    static bool pressesAsSpace(const QQuickItem *item, const QKeyEvent *key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
