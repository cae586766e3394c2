/*
 * Turns the focus bridge's hover target into one visibility flag and supplies the badge text in
 * the view model's language. Both inputs signal directly instead of going through scheduleRebuild,
 * so the overlay reacts without waiting for the event loop; rebuild covers the moment a view model
 * is set.
 */
#include "StudioFocusDropOverlayPresenter.h"

#include "focusbridge/TaskFocusBridgeCoordinator.h"
#include "viewmodels/TaskStudioViewModel.h"

StudioFocusDropOverlayPresenter::StudioFocusDropOverlayPresenter(QObject *parent) : StudioPresenter(parent) {}

void StudioFocusDropOverlayPresenter::connectInputs(TaskStudioViewModel &vm)
{
    connect(&vm, &TaskStudioViewModel::languageChanged, this, &StudioFocusDropOverlayPresenter::badgeTextChanged);
    connect(vm.focusBridge(), &TaskFocusBridgeCoordinator::incomingFocusHoverTargetChanged, this,
            &StudioFocusDropOverlayPresenter::refresh);
}

void StudioFocusDropOverlayPresenter::rebuild(TaskStudioViewModel &)
{
    // The text is computed on each read, so a new view model needs this signal to have it read
    // again.
    Q_EMIT badgeTextChanged();
    refresh();
}

QString StudioFocusDropOverlayPresenter::badgeText() const
{
    const QString en = QStringLiteral("Drop PelkFocus here → Dock inside PelkTask Studio");
    return viewModel() ? viewModel()->text(en, QStringLiteral("PelkFocus'u buraya bırak → PelkTask Stüdyo içine birleştir"))
                       : en;
}

void StudioFocusDropOverlayPresenter::refresh()
{
    // The whole text must match: "Studio" or "studio " is another target.
    const bool shown = viewModel() && viewModel()->focusBridge()->incomingFocusHoverTarget()
                       && *viewModel()->focusBridge()->incomingFocusHoverTarget() == QLatin1String("studio");
    // Hover changes between two other targets leave the flag as it is and emit nothing.
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}
