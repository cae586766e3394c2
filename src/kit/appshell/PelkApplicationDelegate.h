#pragma once
// What a suite application's launcher tells its delegate. Every hook does
// nothing unless the delegate overrides it.

class PelkApplicationDelegate {
public:
    virtual ~PelkApplicationDelegate() = default;
    // The event loop runs.
    virtual void applicationDidFinishLaunching() {}
    // The application is about to quit.
    virtual void applicationWillTerminate() {}
    // The user launched the running application again (a second launch).
    // Returns whether the delegate handled it.
    virtual bool handleReopen(bool hasVisibleWindows)
    {
        (void)hasVisibleWindows;
        return true;
    }
};
