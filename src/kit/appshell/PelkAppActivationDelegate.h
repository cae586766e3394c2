#pragma once
// A ready-made delegate for a suite application built around one main
// window: logs the launch, brings the main window forward, and on a second
// launch either brings it forward again or, with no window visible, asks the
// application to reopen it (pelkReopenStudioWindow).

#include "PelkApplicationDelegate.h"

#include "foundation/PelkBundle.h"

#include <QList>
#include <QObject>
#include <QString>

class QWindow;

class PelkAppActivationDelegate : public QObject, public PelkApplicationDelegate {
    Q_OBJECT

public:
    // How long after launching the main window is brought forward, so the
    // application's own start-up has shown it first.
    static constexpr int frontDelayMs = 100;

    explicit PelkAppActivationDelegate(QObject *parent = nullptr);

    void applicationDidFinishLaunching() override;
    bool handleReopen(bool hasVisibleWindows) override;

    // The bundle's display name, else its name, else the process name.
    static QString applicationName(const PelkBundle &bundle, const QString &processName);
    // "<name> v<version> (<build>) launched (<operating system>)"
    static QString launchMessage(const PelkBundle &bundle, const QString &processName, const QString &systemName);

    // The first normal top-level window in creation order: never a panel, a
    // popup or the offscreen window of a Qt Quick widget.
    static QWindow *mainWindow(const QList<QWindow *> &windows);
    // Restores it when minimised, then shows, raises and activates it.
    static void bringStudioWindowToFront();

Q_SIGNALS:
    // In-process notification "com.quespoon.reopenStudioWindow".
    void pelkReopenStudioWindow();
};
