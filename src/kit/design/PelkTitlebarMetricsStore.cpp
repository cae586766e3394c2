/*
 * Keeps a process-wide table from windows to metrics stores, owning neither. After an entry is set
 * or cleared, the title-bar objects attached in that window are told to look it up again.
 */
#include "PelkTitlebarMetricsStore.h"

#include "PelkTitlebar.h"

#include <QHash>
#include <QPointer>
#include <QWindow>

namespace {
QHash<const QWindow *, QPointer<PelkTitlebarMetricsStore>> &stores()
{
    static QHash<const QWindow *, QPointer<PelkTitlebarMetricsStore>> byWindow;
    return byWindow;
}
} // namespace

PelkTitlebarMetricsStore *PelkTitlebarMetricsStore::forWindow(const QWindow *window)
{
    return window ? stores().value(window).data() : nullptr;
}

void PelkTitlebarMetricsStore::setForWindow(QWindow *window, PelkTitlebarMetricsStore *store)
{
    if (!window)
        return;
    if (store) {
        stores().insert(window, store);
        // Drops the raw key with its window, so a later window at the same address finds no old
        // entry.
        QObject::connect(window, &QObject::destroyed, [window] { stores().remove(window); });
    } else {
        stores().remove(window);
    }
    PelkTitlebar::storesChanged(window);
}
