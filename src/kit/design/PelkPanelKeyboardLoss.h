#pragma once
// A floating panel's dismissal by a lost keyboard (a click elsewhere), once
// it had the keyboard. Qt calls a panel active as soon as it asks for the
// activation, before the window manager answers; a loss of the keyboard left
// over from another window of the app (the studio minimised a moment before
// the press) then lands on it. Only a panel the X server gave the keyboard
// since it was shown has anything to lose. The loss is looked at once the
// events already queued are handled: the click that moved the focus comes
// after the focus change.
//   new PelkPanelKeyboardLoss(panel, [this] { hide(); });

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>

class PelkPanelKeyboardLoss final : public QObject {
    Q_OBJECT
public:
    // Owned by `panel`; `lost` runs on each loss while the panel shows.
    PelkPanelKeyboardLoss(QWindow *panel, std::function<void()> lost);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void activeChanged();

    QPointer<QWindow> m_panel;
    std::function<void()> m_lost;
    // Qt called the panel active since it was shown.
    bool m_wasActive = false;
};
