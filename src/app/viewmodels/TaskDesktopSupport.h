#pragma once
// What the desktop offers the shell, as the application delegate found it
// at start: a system tray to live in, and the built-in quick-capture hot key.
// The settings tab tells what a missing one means and how to do without it.

struct TaskDesktopSupport {
    enum class HotKey {
        registered,
        // A Wayland session: the app runs through XWayland, where an X11 key
        // grab fires only while one of its own windows has the focus.
        unavailableOnWayland,
        // No X server, or another program holds the combination.
        refused,
    };

    bool hasSystemTray = true;
    HotKey quickCaptureHotKey = HotKey::registered;

    friend bool operator==(const TaskDesktopSupport &, const TaskDesktopSupport &) = default;
};
