#pragma once
// One call that starts a suite application built on the kit's main menu:
// makes the application object when there is none, keeps the delegate and
// the menu controller alive for the life of the process, runs the event loop
// and returns its exit code. It creates no windows: the delegate shows them
// and sets menuController()->mainMenu() on its main window.

#include "PelkAppMenuController.h"
#include "PelkApplicationDelegate.h"

#include <memory>

class PelkAppKitLauncher {
public:
    PelkAppKitLauncher() = delete;

    // The delegate hears applicationDidFinishLaunching() once the loop runs
    // and applicationWillTerminate() when the application is about to quit.
    static int run(int &argc, char **argv, std::shared_ptr<PelkApplicationDelegate> delegate,
                   PelkAppMenuOptions options);

    // Kept until the next run(); when run() made the application object
    // itself, the controller goes with it on return (its widgets cannot
    // outlive the application).
    static PelkAppMenuController *menuController();
    static PelkApplicationDelegate *delegate();
};
