#pragma once
// The menu bar from the keyboard, whatever window of the bar's window holds
// the keyboard: Alt and a title's underlined letter opens that menu, F10 the
// first one, and an open menu takes every key (arrows, Enter, Escape, its
// entries' letters).
//
// Qt hands an open menu the keys only when they reach a widget window; a Qt
// Quick window hosted inside the bar's window (a window container) keeps the
// window system's focus while a menu is open, so the keys would go to the
// scene and the menu would stay open, deaf. The bar's own Alt shortcuts are
// not asked either while such a scene has the keyboard. One application
// event filter does both for every window.

#include <QObject>
#include <QPointer>

class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;

class PelkMenuBarKeyboard final : public QObject {
    Q_OBJECT
public:
    explicit PelkMenuBarKeyboard(QMenuBar *bar, QObject *parent = nullptr);
    ~PelkMenuBarKeyboard() override;

    // The visible top-level menu whose title underlines the letter of `key`
    // pressed with Alt (F10: the first one); null for any other key.
    QAction *menuForKey(const QKeyEvent &key) const;
    // Opens the top-level menu of `title` with its first entry chosen, as a
    // keyboard user expects.
    void open(QAction *title);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether a key sent to `receiver` (a window, widget or Qt Quick item)
    // was typed into the bar's window or a window inside it, no modal
    // window being up.
    bool isInBarWindow(QObject *receiver) const;

    QPointer<QMenuBar> m_bar;
};
