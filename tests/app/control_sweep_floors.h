#pragma once
// How many controls and popup entries the control sweep presses at least on
// each surface, per language. A surface that presses fewer lost a control or
// a list that no longer opens: raise a floor when a surface gains controls,
// lower it only with the change that removes them. The Turkish run presses
// only what its language decides and finds every entry in reach without
// pressing it (see the sweep): its entries count what it found, and an
// English entry that moves its own control (a card to another lane) ends
// its list early, so the languages' entry counts differ.

#include <QString>

#include <optional>

struct SweepFloor {
    int controls;
    int entries;
};

inline std::optional<SweepFloor> sweepFloor(const QString &language, const QString &surface)
{
    struct Row {
        const char *language;
        const char *surface;
        SweepFloor floor;
    };
    static constexpr Row rows[] = {
        {"en", "tab-today", {51, 0}},
        {"en", "tab-board", {24, 30}},
        {"en", "tab-timebox", {13, 32}},
        {"en", "tab-matrix", {31, 32}},
        {"en", "tab-projects", {26, 6}},
        {"en", "tab-analytics", {4, 0}},
        {"en", "tab-settings", {30, 38}},
        {"en", "inspector", {26, 39}},
        {"en", "inspector-blocked", {25, 39}},
        {"en", "palette", {21, 0}},
        {"en", "shutdown", {7, 0}},
        {"en", "version-sheet", {9, 0}},
        {"en", "mini", {10, 0}},
        {"en", "mini-compact", {1, 0}},
        {"en", "tray-popover", {9, 0}},
        {"en", "quick-capture", {5, 0}},
        {"tr", "tab-today", {2, 0}},
        {"tr", "tab-board", {11, 66}},
        {"tr", "tab-timebox", {1, 16}},
        {"tr", "tab-matrix", {8, 32}},
        {"tr", "tab-projects", {5, 6}},
        {"tr", "tab-analytics", {3, 0}},
        {"tr", "tab-settings", {1, 38}},
        {"tr", "inspector", {9, 39}},
        {"tr", "inspector-blocked", {9, 39}},
        {"tr", "palette", {1, 0}},
        {"tr", "shutdown", {1, 0}},
        {"tr", "version-sheet", {0, 0}},
        {"tr", "mini", {1, 0}},
        {"tr", "mini-compact", {0, 0}},
        {"tr", "tray-popover", {1, 0}},
        {"tr", "quick-capture", {1, 0}},
    };
    for (const Row &row : rows)
        if (language == QLatin1String(row.language) && surface == QLatin1String(row.surface))
            return row.floor;
    return std::nullopt;
}
