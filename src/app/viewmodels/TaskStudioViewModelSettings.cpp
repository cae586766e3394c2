// The application's settings in the workspace, the mini panel's position,
// launch at login and what the desktop offers.

#include "TaskStudioViewModel.h"

#include "StudioNoticeText.h"

void TaskStudioViewModel::updateSettings(const std::function<void(TaskWorkspaceSettings &)> &change)
{
    // Compared with memory, not with the file: another process may have
    // changed the file's value already, and the dock still has to follow.
    const bool wasHidingDockIcon = m_workspace.settings.hideDockIcon;
    mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) { change(w.settings); });
    const TaskWorkspaceSettings &settings = m_workspace.settings;
    if (settings.hideDockIcon != wasHidingDockIcon && onHideDockIconChanged)
        onHideDockIconChanged(settings.hideDockIcon);
    m_focusBridge->configureStandaloneAmbient(settings.standaloneAmbientProfile, settings.standaloneAmbientVolume);
}

void TaskStudioViewModel::saveMiniPanelPosition(double x, double y)
{
    mutateWorkspace(std::nullopt, std::nullopt, [&](TaskWorkspaceSnapshot &w) {
        w.settings.miniPanelOriginX = x;
        w.settings.miniPanelOriginY = y;
    });
}

void TaskStudioViewModel::toggleLaunchAtLogin(bool enabled)
{
    const bool ok = m_environment.setLaunchAtLoginEnabled && m_environment.setLaunchAtLoginEnabled(enabled);
    const bool state = m_environment.isLaunchAtLoginEnabled && m_environment.isLaunchAtLoginEnabled();
    if (state != m_launchAtLogin) {
        m_launchAtLogin = state;
        Q_EMIT launchAtLoginChanged();
    }
    if (!ok)
        showToast(text(StudioNoticeText::launchAtLoginNotWritten(),
                       StudioNoticeText::launchAtLoginNotWritten(StudioNoticeText::Language::turkish)),
                  true);
}

void TaskStudioViewModel::setDesktopSupport(const TaskDesktopSupport &support)
{
    if (support == m_desktopSupport)
        return;
    m_desktopSupport = support;
    Q_EMIT desktopSupportChanged();
}
