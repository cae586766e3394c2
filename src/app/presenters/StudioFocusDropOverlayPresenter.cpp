#include "StudioFocusDropOverlayPresenter.h"

#include "focusbridge/TaskFocusBridgeCoordinator.h"
#include "viewmodels/TaskStudioViewModel.h"

StudioFocusDropOverlayPresenter::StudioFocusDropOverlayPresenter(QObject *parent) : QObject(parent) {}

void StudioFocusDropOverlayPresenter::setViewModel(TaskStudioViewModel *viewModel)
{
    if (m_viewModel == viewModel)
        return;
    if (m_viewModel) {
        disconnect(m_viewModel, nullptr, this, nullptr);
        disconnect(m_viewModel->focusBridge(), nullptr, this, nullptr);
    }
    m_viewModel = viewModel;
    if (m_viewModel) {
        connect(m_viewModel, &TaskStudioViewModel::languageChanged, this,
                &StudioFocusDropOverlayPresenter::badgeTextChanged);
        connect(m_viewModel->focusBridge(), &TaskFocusBridgeCoordinator::incomingFocusHoverTargetChanged, this,
                &StudioFocusDropOverlayPresenter::refresh);
    }
    Q_EMIT viewModelChanged();
    Q_EMIT badgeTextChanged();
    refresh();
}

QString StudioFocusDropOverlayPresenter::badgeText() const
{
    const QString en = QStringLiteral("Drop PelkFocus here → Dock inside PelkTask Studio");
    return m_viewModel ? m_viewModel->text(en, QStringLiteral("PelkFocus'u buraya bırak → PelkTask Stüdyo içine birleştir"))
                       : en;
}

void StudioFocusDropOverlayPresenter::refresh()
{
    // The whole text must match: "Studio" or "studio " is another target.
    const bool shown = m_viewModel && m_viewModel->focusBridge()->incomingFocusHoverTarget()
                       && *m_viewModel->focusBridge()->incomingFocusHoverTarget() == QLatin1String("studio");
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}
