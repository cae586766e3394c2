// Handing a focus session to the sibling, opening its mini timer and toggling
// its shield.
#include "TaskFocusBridgeCoordinator.h"

#include "foundation/PelkOrderedWorker.h"

#include "rows/TaskDisplayText.h"

#include "StudioNoticeText.h"

#include "localization/PelkLocalizationStore.h"
#include "models/FocusTaskStartPayload.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace {

FocusTaskStartPayload startPayload(const PelkTaskItem &task, const std::optional<QString> &projectName, qint64 minutes,
                                   const TaskWorkspaceSettings &settings)
{
    const TaskFocusShieldProfile &profile = task.focusProfile;
    const bool appLock = profile.autoEngageAppLock
        || (settings.autoEngageShieldForUrgent && task.priority == TaskPriority::urgent);
    // A locked app without the domain shield would leave the browser open.
    const bool domainShield = profile.autoEngageDomainShield || appLock;
    return FocusTaskStartPayload(task.id, task.title, projectName, minutes, appLock, domainShield,
                                 profile.enableStrictMode, profile.autoStartAmbient, profile.preferredAmbientProfile);
}

} // namespace

void TaskFocusBridgeCoordinator::startFocus(const PelkTaskItem &task, const std::optional<QString> &projectName,
                                            std::optional<qint64> durationMinutesOverride,
                                            const TaskWorkspaceSettings &settings, PelkLanguage language)
{
    // Called only from the look's arrival, while the bridge lives.
    lookAtSibling([this, task, projectName, durationMinutesOverride, settings, language] {
        handOverFocus(task, projectName, durationMinutesOverride, settings, language);
    });
}

void TaskFocusBridgeCoordinator::handOverFocus(const PelkTaskItem &task, const std::optional<QString> &projectName,
                                               std::optional<qint64> durationMinutesOverride,
                                               const TaskWorkspaceSettings &settings, PelkLanguage language)
{
    const qint64 minutes = std::clamp(durationMinutesOverride.value_or(task.remainingEstimatedMinutes()),
                                      minimumHandOverMinutes, maximumHandOverMinutes);
    const QString minutesText = QString::number(minutes);

    const auto startBuiltIn = [this, task, minutes, settings, language] {
        startStandaloneTimer(task.id, task.title, minutes, settings);
        const QString shown = TaskDisplayText::shown(task.title);
        feedback(pelkText(StudioNoticeText::builtInTimerStarted(shown, minutes),
                          StudioNoticeText::builtInTimerStarted(shown, minutes, StudioNoticeText::Language::turkish), language),
                 false);
    };
    if (!(m_isPelkFocusInstalled && settings.autoLaunchPelkFocus)) {
        startBuiltIn();
        return;
    }
    const std::optional<QString> payload = startPayload(task, projectName, minutes, settings).encodeToPayloadString();
    sendToSibling(PelkSuiteCommandKind::focusStartTaskSession, task.title, payload, true,
                  [this, title = task.title, minutes, minutesText, language, startBuiltIn](bool sent) {
                      if (!sent) {
                          startBuiltIn();
                          return;
                      }
                      // The sibling runs the session now; a built-in one in
                      // progress is dropped unrecorded.
                      stopStandaloneTimer();
                      log(u"Dispatched task '" + TaskDisplayText::shown(title) + u"' (" + minutesText + u"m) to PelkFocus");
                      const QString shown = TaskDisplayText::shown(title);
                      feedback(pelkText(StudioNoticeText::startedInFocusApp(shown, minutes),
                                        StudioNoticeText::startedInFocusApp(shown, minutes, StudioNoticeText::Language::turkish), language),
                               false);
                  });
}

void TaskFocusBridgeCoordinator::openPelkFocusMiniHUD()
{
    if (m_isFocusDockedInside) {
        // The sibling takes its timer back out of our window.
        undockPelkFocus(std::nullopt);
        return;
    }
    refreshPelkFocusStatus();
    // The message is in the language of the moment it was asked for.
    sendToSibling(PelkSuiteCommandKind::focusOpenMiniHUD, std::nullopt, std::nullopt, true,
                  [this, language = PelkLanguage::current()](bool sent) {
                      if (!sent)
                          feedback(pelkText(StudioNoticeText::focusAppMissing(),
                                            StudioNoticeText::focusAppMissing(StudioNoticeText::Language::turkish), language),
                                   false);
                  });
}

void TaskFocusBridgeCoordinator::launchPelkFocus(std::function<bool()> launcher)
{
    if (!launcher)
        launcher = [] { return PelkSuiteApp(PelkSuiteApp::pelkFocus).launch(); };
    refreshPelkFocusStatus();
    m_statusWorker->post(this, [launcher = std::move(launcher)] { launcher(); }, {});
}

void TaskFocusBridgeCoordinator::toggleShieldInPelkFocus()
{
    QFuture<PelkSuiteCommandResult> result = m_environment.commandSender->execute(
        PelkSuiteCommandKind::focusToggleShield, PelkSuiteApp::pelkTask, PelkSuiteApp::pelkFocus, std::nullopt,
        std::nullopt, std::nullopt, false, false, {}, shieldToggleTimeoutSeconds);
    // The future may finish on a pool thread: the result crosses to the main
    // thread as a queued call on the application object, and only there is
    // the guard read, so a bridge released meanwhile is never touched.
    QPointer<TaskFocusBridgeCoordinator> self(this);
    QObject *mainThreadContext = QCoreApplication::instance();
    result.then(QtFuture::Launch::Sync, [self, mainThreadContext](const PelkSuiteCommandResult &outcome) {
        if (!mainThreadContext)
            return;
        QMetaObject::invokeMethod(
            mainThreadContext,
            [self, outcome] {
                if (self)
                    self->deliverShieldResult(outcome);
            },
            Qt::QueuedConnection);
    });
}

void TaskFocusBridgeCoordinator::deliverShieldResult(const PelkSuiteCommandResult &result)
{
    if (!result.summary.isEmpty())
        feedback(result.summary, !result.succeeded);
}

void TaskFocusBridgeCoordinator::sendProjectRulesSync()
{
    // The sibling also finds the merged rules in its settings whenever it
    // next loads them, so the outcome of the send does not matter.
    sendToSibling(PelkSuiteCommandKind::focusSyncProjectRules, std::nullopt, std::nullopt, false);
}
