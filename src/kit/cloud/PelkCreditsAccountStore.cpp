/*
 * Holds the credits account's state for the interface and changes it as the manager's futures
 * settle; setters signal observers. A refresh checks for a saved token, fetches the profile and
 * then the provider list, while sign-ins, budget changes and pasted tokens end in a refresh that
 * starts after the change. An epoch counter marks changes of account, so answers requested under
 * an earlier epoch are not published. One sign-in task is active at a time, and starting another
 * cancels it. The state has no lock and belongs to the store's thread.
 */
#include "PelkCreditsAccountStore.h"

#include "PelkCreditsAccountManager.h"
#include "PelkFeedbackService.h"
#include "PelkFutureSettled.h"
#include "foundation/PelkBundle.h"
#include "localization/PelkLocalizationStore.h"

#include <QCoreApplication>
#include <QPromise>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

using PelkFutureSettled::onSettled;

namespace {

template <typename T>
QFuture<T> readyFuture(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

QFuture<void> readyVoid()
{
    return QtFuture::makeReadyFuture();
}

template <typename T>
void resolve(const std::shared_ptr<QPromise<T>> &promise, T value)
{
    // The result has to go in before finish(); a finished promise accepts no more.
    promise->addResult(std::move(value));
    promise->finish();
}

// Seconds from the gateway, however large, as a duration the clock and
// timers can hold: about 68 years at most.
qint64 saturatedSeconds(qint64 seconds, qint64 floor)
{
    // With a floor of 3, an interval of 0 becomes 3 and one of 5 stays 5. The upper bound also
    // keeps the later multiplication by 1000 well inside 64 bits.
    return std::clamp<qint64>(seconds, floor, std::numeric_limits<qint32>::max());
}

// Rounds halves away from zero, so 2.5 gives 3, and limits the outcome to what a non-negative
// qint64 can hold.
qint64 roundedMicros(double value)
{
    const double rounded = std::round(value);
    // Written as a negation so that NaN, which fails every comparison, ends as 0 together with
    // zero and negative values.
    if (!(rounded > 0))
        return 0;
    // As a double the largest qint64 rounds up to 2^63, which no longer fits. Hence ">=": the cast
    // below is reached only by values it can represent.
    if (rounded >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return qint64(rounded);
}

// NaN and both infinities count as absent, so callers need to test for presence only.
std::optional<double> finiteOrAbsent(std::optional<double> value)
{
    if (value && std::isfinite(*value))
        return value;
    return std::nullopt;
}

} // namespace

void PelkCreditsSignInTask::cancel()
{
    // The flag is raised before the running step is cancelled, so a handler set off by that
    // cancellation already finds the task cancelled.
    m_cancelled = true;
    m_step.cancel();
}

// An empty clock or sleeper is replaced by UTC system time and timerSleep. Deadlines, sync ages
// and polling pauses all go through these two, so substitutes should agree on how time passes.
PelkCreditsAccountStore::PelkCreditsAccountStore(PelkCreditsAccountManager &manager, Clock clock, Sleeper sleeper,
                                                 QObject *parent)
    : QObject(parent), m_manager(manager),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); })),
      m_sleeper(sleeper ? std::move(sleeper) : Sleeper(&PelkCreditsAccountStore::timerSleep))
{
}

PelkCreditsAccountStore::~PelkCreditsAccountStore() = default;

PelkCreditsAccountStore &PelkCreditsAccountStore::shared()
{
    // Initialising a function-local static is thread-safe, so two threads asking at once get the
    // same store. It is never deleted, which keeps the reference valid until the process ends.
    static PelkCreditsAccountStore *instance = [] {
        auto *store = new PelkCreditsAccountStore(PelkCreditsAccountManager::shared());
        // The first call may come from another thread, such as the manager's after a browser
        // sign-in. Moving the store makes its handlers run in the application's thread; it has no
        // parent, which moveToThread requires.
        if (QCoreApplication *app = QCoreApplication::instance())
            store->moveToThread(app->thread());
        return store;
    }();
    return *instance;
}

// Gives a future that finishes after the duration, or early when it is cancelled. It needs an
// event loop in the calling thread, and the timer owns the watcher, so deleting the timer on
// either path releases both.
QFuture<void> PelkCreditsAccountStore::timerSleep(std::chrono::milliseconds duration)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    // Timers hold an int of milliseconds; longer waits run in legs.
    auto remaining = std::make_shared<qint64>(std::max<qint64>(0, duration.count()));
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    auto *watcher = new QFutureWatcher<void>(timer);
    // Cancelling a future does not finish it. Without finish() here, code waiting for the end of
    // the pause would hang.
    QObject::connect(watcher, &QFutureWatcherBase::canceled, timer, [timer, promise] {
        promise->finish();
        timer->deleteLater();
    });
    watcher->setFuture(future);
    const auto leg = [timer, remaining] {
        // A wait of 3,000,000,000 ms runs as a leg of 2,147,483,647 ms and one of 852,516,353 ms.
        // What is left is reduced before the timer starts, so zero at a timeout means that was the
        // last leg.
        const qint64 step = std::min<qint64>(*remaining, std::numeric_limits<int>::max());
        *remaining -= step;
        timer->start(int(step));
    };
    QObject::connect(timer, &QTimer::timeout, timer, [timer, remaining, promise, leg] {
        if (*remaining > 0) {
            leg();
            return;
        }
        promise->finish();
        timer->deleteLater();
    });
    leg();
    return future;
}

// --- Published state ---------------------------------------------------------

template <typename T>
void PelkCreditsAccountStore::assign(T &field, const T &value, void (PelkCreditsAccountStore::*changed)())
{
    // Equal values stay silent, so a refresh that brings nothing new causes no redraw. The field
    // is written before the signal, and slots that read the store therefore see the new value.
    if (field == value)
        return;
    field = value;
    Q_EMIT(this->*changed)();
}


void PelkCreditsAccountStore::setIsSignedIn(bool value)
{
    assign(m_isSignedIn, value, &PelkCreditsAccountStore::isSignedInChanged);
}

void PelkCreditsAccountStore::setProfile(const std::optional<PelkCreditAccountProfile> &value)
{
    assign(m_profile, value, &PelkCreditsAccountStore::profileChanged);
}

void PelkCreditsAccountStore::setActiveAIProviders(const QList<PelkGatewayAIProvider> &value)
{
    assign(m_activeAIProviders, value, &PelkCreditsAccountStore::activeAIProvidersChanged);
}

void PelkCreditsAccountStore::setIsRefreshing(bool value)
{
    assign(m_isRefreshing, value, &PelkCreditsAccountStore::isRefreshingChanged);
}

void PelkCreditsAccountStore::setIsSigningIn(bool value)
{
    assign(m_isSigningIn, value, &PelkCreditsAccountStore::isSigningInChanged);
}

void PelkCreditsAccountStore::setIsSavingBudget(bool value)
{
    assign(m_isSavingBudget, value, &PelkCreditsAccountStore::isSavingBudgetChanged);
}

void PelkCreditsAccountStore::setPendingConnectURL(const std::optional<QUrl> &value)
{
    assign(m_pendingConnectURL, value, &PelkCreditsAccountStore::pendingConnectURLChanged);
}

void PelkCreditsAccountStore::setPendingDeviceSignIn(const std::optional<PelkDeviceSignInStart> &value)
{
    assign(m_pendingDeviceSignIn, value, &PelkCreditsAccountStore::pendingDeviceSignInChanged);
}

void PelkCreditsAccountStore::setLastSyncedAt(const std::optional<QDateTime> &value)
{
    // Every replacement of the account state counts, even at the same instant.
    m_lastSyncedAt = value;
    Q_EMIT lastSyncedAtChanged();
}

void PelkCreditsAccountStore::setLastError(const std::optional<QString> &value)
{
    assign(m_lastError, value, &PelkCreditsAccountStore::lastErrorChanged);
}

void PelkCreditsAccountStore::publishSignedOut()
{
    // The flag falls first: from then on healthStatus answers disconnected, even to a slot that
    // runs while the old profile is still set.
    setIsSignedIn(false);
    setProfile(std::nullopt);
    setActiveAIProviders({});
    // Being signed out is a synced state too. Without the stamp refreshIfStale would see no sync
    // time and refresh on each call.
    setLastSyncedAt(now());
    setLastError(std::nullopt);
}

QDateTime PelkCreditsAccountStore::now() const
{
    return m_clock();
}

// --- Derived -------------------------------------------------------------------

QString PelkCreditsAccountStore::resolvedAppName() const
{
    return PelkFeedbackService::resolvedCurrentAppName(PelkBundle::main(), QStringLiteral("QuespoOn"));
}

QString PelkCreditsAccountStore::currentAppName() const
{
    // The name the gateway uses for this application wins over the local one, so that a budget is
    // saved under the name it was reported with.
    if (m_profile && m_profile->currentAppBudget && !m_profile->currentAppBudget->app.isEmpty())
        return m_profile->currentAppBudget->app;
    return resolvedAppName();
}

std::optional<PelkAppBudgetStatus> PelkCreditsAccountStore::currentAppBudget() const
{
    if (!m_profile)
        return std::nullopt;
    // The budget the gateway singled out comes first. Otherwise the list is searched by name,
    // ignoring case, and the first match counts.
    if (m_profile->currentAppBudget)
        return m_profile->currentAppBudget;
    if (!m_profile->appBudgets)
        return std::nullopt;
    const QString name = resolvedAppName();
    for (const PelkAppBudgetStatus &budget : *m_profile->appBudgets) {
        if (budget.app.compare(name, Qt::CaseInsensitive) == 0)
            return budget;
    }
    return std::nullopt;
}

QList<PelkBudgetWarning> PelkCreditsAccountStore::budgetWarnings() const
{
    if (!m_profile || !m_profile->budgetWarnings)
        return {};
    return *m_profile->budgetWarnings;
}

// Checks run from worst to mildest and the first that applies decides, so a spent balance is
// critical even when a budget is merely near its limit. Signed in but without a profile still
// counts as disconnected.
PelkCreditsHealthStatus PelkCreditsAccountStore::healthStatus() const
{
    if (!m_isSignedIn || !m_profile)
        return PelkCreditsHealthStatus::disconnected;
    if (m_profile->availableMicros <= 0)
        return PelkCreditsHealthStatus::critical;
    const std::optional<PelkAppBudgetStatus> budget = currentAppBudget();
    if (budget && budget->exceeded)
        return PelkCreditsHealthStatus::critical;
    const QList<PelkBudgetWarning> warnings = budgetWarnings();
    for (const PelkBudgetWarning &warning : warnings) {
        if (warning.severity.toLower() == u"critical")
            return PelkCreditsHealthStatus::critical;
    }
    if (budget) {
        // An absent ratio never warns. A ratio of 0.8 does, while 0.79 leaves the decision to the
        // other checks.
        const auto atLeast = [](std::optional<double> ratio) { return ratio && *ratio >= 0.8; };
        if (m_profile->lowBalance || budget->nearLimit || atLeast(budget->effectiveDailyRatio())
            || atLeast(budget->effectiveMonthlyRatio()))
            return PelkCreditsHealthStatus::warning;
    } else if (m_profile->lowBalance) {
        return PelkCreditsHealthStatus::warning;
    }
    // A warning of a severity other than critical ends here, whatever its wording, and takes the
    // state to warning.
    if (!warnings.isEmpty())
        return PelkCreditsHealthStatus::warning;
    return PelkCreditsHealthStatus::healthy;
}

// Disconnected is not an alert, so being signed out raises none.
bool PelkCreditsAccountStore::hasWarningOrAlert() const
{
    const PelkCreditsHealthStatus health = healthStatus();
    return health == PelkCreditsHealthStatus::warning || health == PelkCreditsHealthStatus::critical;
}

// --- Refresh -------------------------------------------------------------------

QFuture<void> PelkCreditsAccountStore::refresh()
{
    // The finished future does not stand for the refresh under way. A caller that has just changed
    // something and needs it reflected must use refreshAfterChange.
    if (m_isRefreshing)
        return readyVoid();
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> future = done->future();
    runRefresh(done);
    return future;
}

// A refresh under way may have asked the gateway before the change, so its answer cannot be relied
// on to show it. One further run is queued and shared: three calls during the same refresh lead to
// one more refresh, and all three futures finish with it.
QFuture<void> PelkCreditsAccountStore::refreshAfterChange()
{
    if (!m_isRefreshing)
        return refresh();
    if (!m_followUpRefresh) {
        m_followUpRefresh = std::make_shared<QPromise<void>>();
        m_followUpRefresh->start();
    }
    return m_followUpRefresh->future();
}

void PelkCreditsAccountStore::runRefresh(std::shared_ptr<QPromise<void>> done)
{
    setIsRefreshing(true);
    // Remembered for the whole run. Signing in or out raises m_epoch, and answers to requests made
    // before that then no longer match.
    const quint64 epoch = m_epoch;
    // Each path must call this once, or the refreshing flag stays up and later refreshes are
    // turned away. The queued promise is taken out of its slot before its run starts, so a change
    // during that run can queue another.
    const auto end = [this, done] {
        setIsRefreshing(false);
        done->finish();
        if (std::shared_ptr<QPromise<void>> next = std::exchange(m_followUpRefresh, nullptr))
            runRefresh(next);
    };
    // This path completes before runRefresh returns, so callers have to take the future from the
    // promise beforehand, as refresh() does.
    if (!m_manager.savedToken()) {
        publishSignedOut();
        end();
        return;
    }
    using ProfileOutcome = PelkCreditsOutcome<PelkCreditAccountProfile>;
    onSettled<ProfileOutcome>(m_manager.fetchProfile(), this, [this, epoch, end](std::optional<ProfileOutcome> outcome) {
        // Nothing is published when the request was cancelled or the account changed meanwhile;
        // whoever changed it starts its own refresh or publishes the state itself.
        if (epoch != m_epoch || !outcome) {
            end();
            return;
        }
        if (!outcome->isSuccess()) {
            // Only a refused token ends the signed-in state. After other failures, such as a lost
            // connection, the last known profile stays on view beside the error.
            if (outcome->failure().isCredits(PelkCreditsError::unauthorized)) {
                setIsSignedIn(false);
                setProfile(std::nullopt);
            }
            setLastError(outcome->failure().description());
            end();
            return;
        }
        // The profile is set before the flag, so a slot reacting to the sign-in already finds it.
        // The sync time moves only on success, which leaves a failed refresh as stale as it was.
        setProfile(outcome->value());
        setIsSignedIn(true);
        setLastSyncedAt(now());
        setLastError(std::nullopt);
        using ProvidersOutcome = PelkCreditsOutcome<PelkGatewayAIModelsResponse>;
        // The list is requested after the profile was accepted, and the epoch is compared again
        // because the account can change during this second request. A failure here sets no error.
        onSettled<ProvidersOutcome>(m_manager.fetchAvailableAIProviders(), this,
                                    [this, epoch, end](std::optional<ProvidersOutcome> providers) {
                                        // A failed list keeps the previous one.
                                        if (epoch == m_epoch && providers && providers->isSuccess())
                                            setActiveAIProviders(providers->value().providers);
                                        end();
                                    });
    });
}

QFuture<void> PelkCreditsAccountStore::refreshIfStale(double maxAgeSeconds)
{
    if (m_isRefreshing)
        return readyVoid();
    // The limit itself counts as stale: with a maximum age of 60, a sync 60.0 s ago refreshes and
    // one 59.9 s ago does not.
    if (!m_lastSyncedAt || double(m_lastSyncedAt->msecsTo(now())) / 1000.0 >= maxAgeSeconds)
        return refresh();
    // Another suite application may have signed in or out through the shared file. A token that is
    // present while the store says signed out, or the reverse, makes even a recent state stale.
    if (m_manager.savedToken().has_value() != m_isSignedIn)
        return refresh();
    return readyVoid();
}

// --- Budgets -------------------------------------------------------------------

QFuture<bool> PelkCreditsAccountStore::changeBudget(const std::optional<QString> &app,
                                                   const std::function<QFuture<bool>(const QString &)> &call)
{
    // One budget change at a time: a second call gets false at once and leaves the error and the
    // first change alone.
    if (m_isSavingBudget)
        return readyFuture(false);
    setIsSavingBudget(true);
    // A missing or blank name means the current application.
    const QString trimmed = app ? app->trimmed() : QString();
    const QString name = trimmed.isEmpty() ? currentAppName() : trimmed;
    auto result = std::make_shared<QPromise<bool>>();
    result->start();
    QFuture<bool> future = result->future();
    onSettled<bool>(call(name), this, [this, result](std::optional<bool> succeeded) {
        // The text of the failure was already put into lastError by the caller's continuation, so
        // only the flag and the result are left to settle.
        if (!succeeded || !*succeeded) {
            setIsSavingBudget(false);
            resolve(result, false);
            return;
        }
        // Cleared before the refresh and not after it, so that an error from the refresh itself
        // stays visible. The result is true even then, because the gateway did accept the change.
        setLastError(std::nullopt);
        // The saving flag stays up until the refresh has ended, so a successful one shows the new
        // limits before the controls are released.
        onSettled(refreshAfterChange(), this, [this, result](bool) {
            setIsSavingBudget(false);
            resolve(result, true);
        });
    });
    return future;
}

QFuture<bool> PelkCreditsAccountStore::saveAppBudget(const std::optional<QString> &app,
                                                    std::optional<double> dailyLimitCredits,
                                                    std::optional<double> monthlyLimitCredits,
                                                    std::optional<double> lowBalanceThresholdCredits)
{
    // The continuation names this store as its context and so runs in its thread, which
    // setLastError needs. If the request is cancelled the continuation is skipped and changeBudget
    // reports false.
    return changeBudget(app, [=, this](const QString &name) {
        return m_manager.saveAppBudget(name, dailyLimitCredits, monthlyLimitCredits, lowBalanceThresholdCredits)
            .then(this, [this](const PelkCreditsOutcome<std::optional<PelkAppBudgetStatus>> &outcome) {
                if (!outcome.isSuccess())
                    setLastError(outcome.failure().description());
                return outcome.isSuccess();
            });
    });
}

QFuture<bool> PelkCreditsAccountStore::deleteAppBudget(const std::optional<QString> &app)
{
    // Follows the same course as saveAppBudget: the error is recorded here, and changeBudget sees
    // just success or failure.
    return changeBudget(app, [this](const QString &name) {
        return m_manager.deleteAppBudget(name).then(this, [this](const PelkCreditsOutcome<PelkCreditsDone> &outcome) {
            if (!outcome.isSuccess())
                setLastError(outcome.failure().description());
            return outcome.isSuccess();
        });
    });
}

// --- Sign-in -------------------------------------------------------------------

QString PelkCreditsAccountStore::deviceDeniedText(PelkLanguage language)
{
    return pelkText(QStringLiteral("Device connection was denied."), QStringLiteral("Cihaz bağlantısı reddedildi."), language);
}

QString PelkCreditsAccountStore::deviceExpiredText(PelkLanguage language)
{
    return pelkText(QStringLiteral("Device approval code expired."), QStringLiteral("Onay kodunun süresi doldu."), language);
}

QString PelkCreditsAccountStore::pasteValidTokenText(PelkLanguage language)
{
    return pelkText(QStringLiteral("Please paste a valid QuespoOn token."),
                    QStringLiteral("Lütfen geçerli bir QuespoOn jetonu yapıştırın."), language);
}

QString PelkCreditsAccountStore::portalBase() const
{
    // A blank address in the profile counts as none, so sign-in and the portal pages work before
    // any profile has arrived.
    if (m_profile && !m_profile->portalUrl.trimmed().isEmpty())
        return m_profile->portalUrl;
    return PelkCreditsAccountManager::defaultPortalURL();
}

PelkCreditsSignInTask *PelkCreditsAccountStore::beginSignIn()
{
    // Has to come first, since it also lowers the signing-in flag and clears the pending address
    // and codes; after the next lines it would undo them.
    cancelPendingSignIn();
    setIsSigningIn(true);
    setLastError(std::nullopt);
    auto *task = new PelkCreditsSignInTask(++m_signInGeneration, this);
    m_activeSignInTask = task;
    return task;
}

bool PelkCreditsAccountStore::isCurrent(const PelkCreditsSignInTask *task) const
{
    // Starting a newer sign-in breaks all three conditions for the one it replaces: that task is
    // cancelled, is no longer the active one and carries an older generation.
    return !task->isCancelled() && m_activeSignInTask == task && task->generation() == m_signInGeneration;
}

void PelkCreditsAccountStore::finishSignIn(PelkCreditsSignInTask *task)
{
    // A task that was cancelled, or overtaken by a newer sign-in, must not
    // clear what now describes the newer one.
    if (isCurrent(task)) {
        setIsSigningIn(false);
        setPendingConnectURL(std::nullopt);
        setPendingDeviceSignIn(std::nullopt);
        m_activeSignInTask = nullptr;
    }
    // Runs for overtaken tasks as well, so every path of a sign-in has to end here or its task
    // lives as long as the store. Deletion is deferred because the calling handler is bound to the
    // task.
    task->deleteLater();
}

void PelkCreditsAccountStore::failSignIn(PelkCreditsSignInTask *task, const QString &text)
{
    // A cancelled sign-in leaves no message, which could otherwise show up as the error of the
    // attempt that replaced it.
    if (!task->isCancelled())
        setLastError(text);
    finishSignIn(task);
}

void PelkCreditsAccountStore::cancelPendingSignIn()
{
    // The task is not deleted here. Cancelling its step makes the waiting handler run, and that
    // one passes it to finishSignIn.
    if (m_activeSignInTask)
        m_activeSignInTask->cancel();
    m_activeSignInTask = nullptr;
    setIsSigningIn(false);
    setPendingConnectURL(std::nullopt);
    setPendingDeviceSignIn(std::nullopt);
}

void PelkCreditsAccountStore::startOneClickSignIn()
{
    PelkCreditsSignInTask *task = beginSignIn();
    // The address callback can outlive both the store and the task, so it holds guarded pointers
    // and not plain ones.
    const QPointer<PelkCreditsAccountStore> self(this);
    const QPointer<PelkCreditsSignInTask> watchedTask(task);
    using Outcome = PelkCreditsOutcome<QString>;
    // The manager is told not to sync the shared store, because the success path below refreshes
    // this store itself.
    QFuture<Outcome> signIn = m_manager.startOneClickSignIn(
        portalBase(), browserSignInTimeoutSeconds, true, false, [self, watchedTask](const QUrl &url) {
            // May arrive from the manager's thread.
            QMetaObject::invokeMethod(self.data(), [self, watchedTask, url] {
                // Tested on arrival in the store's thread: by then the user may have cancelled or
                // begun another sign-in, whose address must not be replaced.
                if (self && watchedTask && self->isCurrent(watchedTask))
                    self->setPendingConnectURL(url);
            });
        });
    // Ties the request to the task, so that cancelPendingSignIn ends the wait for the browser too.
    task->await(QFuture<void>(signIn));
    onSettled<Outcome>(signIn, task, [this, task](std::optional<Outcome> outcome) {
        if (!outcome || task->isCancelled()) {
            finishSignIn(task);
            return;
        }
        if (!outcome->isSuccess()) {
            // A cancellation reported by the manager is no error to show; the sign-in just ends.
            if (outcome->failure().isCredits(PelkCreditsError::signInCancelled))
                finishSignIn(task);
            else
                failSignIn(task, outcome->failure().description());
            return;
        }
        // Raised before the refresh is asked for, so that one already running with the earlier
        // token publishes nothing more and the new run takes its place.
        ++m_epoch;
        onSettled(refreshAfterChange(), task, [this, task](bool) { finishSignIn(task); });
    });
}

void PelkCreditsAccountStore::startDeviceSignIn()
{
    PelkCreditsSignInTask *task = beginSignIn();
    using Outcome = PelkCreditsOutcome<PelkDeviceSignInStart>;
    QFuture<Outcome> started = m_manager.startDeviceSignIn(resolvedAppName());
    task->await(QFuture<void>(started));
    onSettled<Outcome>(started, task, [this, task](std::optional<Outcome> outcome) {
        if (!outcome || task->isCancelled()) {
            finishSignIn(task);
            return;
        }
        if (!outcome->isSuccess()) {
            failSignIn(task, outcome->failure().description());
            return;
        }
        const PelkDeviceSignInStart codes = outcome->value();
        // Published before a page is opened, so the user can still carry on by hand if neither
        // address opens.
        setPendingDeviceSignIn(codes);
        if (!m_manager.openWebURL(QUrl(codes.verificationURIComplete, QUrl::StrictMode)))
            m_manager.openWebURL(QUrl(codes.verificationURI, QUrl::StrictMode));
        // An expiry of 900 s and an interval of 5 s are used as they are. Zeros give a deadline 60
        // s ahead and pauses of 3 s, so a bad answer cannot cause a tight polling loop.
        const QDateTime deadline = now().addSecs(saturatedSeconds(codes.expiresIn, 60));
        pollDevice(task, codes.deviceCode, deadline, saturatedSeconds(codes.interval, 3));
    });
}

// One round pauses, asks the gateway and, while approval is outstanding, calls itself for the
// next. The call comes from a handler after the wait, and the deadline is passed on unchanged, so
// rounds do not extend it.
void PelkCreditsAccountStore::pollDevice(PelkCreditsSignInTask *task, QString deviceCode, QDateTime deadline,
                                         qint64 intervalSeconds)
{
    if (task->isCancelled()) {
        finishSignIn(task);
        return;
    }
    // With 2,000 ms left and an interval of 5 s the pause is 2,000 ms. If that last poll is still
    // pending, the next round finds nothing left and reports the code as expired.
    const qint64 remainingMs = now().msecsTo(deadline);
    if (remainingMs <= 0) {
        failSignIn(task, deviceExpiredText(PelkLanguage::current()));
        return;
    }
    // Never past the deadline: the last poll happens on it.
    const std::chrono::milliseconds pause(std::min<qint64>(intervalSeconds * 1000, remainingMs));
    QFuture<void> sleep = m_sleeper(pause);
    // The task follows the pause now and the poll later, so a cancel takes effect in whichever is
    // running.
    task->await(sleep);
    onSettled(sleep, task, [this, task, deviceCode, deadline, intervalSeconds](bool) {
        // A cancelled pause settles as well, so the task is asked before another request goes out.
        if (task->isCancelled()) {
            finishSignIn(task);
            return;
        }
        using Outcome = PelkCreditsOutcome<PelkDevicePollResult>;
        QFuture<Outcome> poll = m_manager.pollDeviceSignIn(deviceCode);
        task->await(QFuture<void>(poll));
        onSettled<Outcome>(poll, task, [this, task, deviceCode, deadline, intervalSeconds](std::optional<Outcome> outcome) {
            if (!outcome || task->isCancelled()) {
                finishSignIn(task);
                return;
            }
            if (!outcome->isSuccess()) {
                // A poll that fails, even for a passing network fault, ends the sign-in; only the
                // gateway's own pending and slow-down answers lead to another round.
                failSignIn(task, outcome->failure().description());
                return;
            }
            switch (outcome->value().kind) {
            case PelkDevicePollResult::pending:
                pollDevice(task, deviceCode, deadline, intervalSeconds);
                return;
            case PelkDevicePollResult::slowDown:
                pollDevice(task, deviceCode, deadline, std::min<qint64>(intervalSeconds + 3, 20));
                return;
            case PelkDevicePollResult::denied:
                failSignIn(task, deviceDeniedText(PelkLanguage::current()));
                return;
            case PelkDevicePollResult::expired:
                failSignIn(task, deviceExpiredText(PelkLanguage::current()));
                return;
            case PelkDevicePollResult::approved:
                // The code has served its purpose and disappears at once, while the signing-in
                // flag stays up until the refresh has ended.
                setPendingDeviceSignIn(std::nullopt);
                ++m_epoch;
                onSettled(refreshAfterChange(), task, [this, task](bool) { finishSignIn(task); });
                return;
            }
        });
    });
}

// --- Token, pages, sign-out, live balance -----------------------------------------

QFuture<bool> PelkCreditsAccountStore::saveManualToken(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Checked before anything is cancelled, so pasting blank text does not disturb a sign-in under
    // way.
    if (trimmed.isEmpty()) {
        setLastError(pasteValidTokenText(PelkLanguage::current()));
        return readyFuture(false);
    }
    // The pending sign-in is stopped before the token is written, so it can no longer present
    // itself as the current one.
    cancelPendingSignIn();
    m_manager.saveToken(trimmed);
    ++m_epoch;
    auto result = std::make_shared<QPromise<bool>>();
    result->start();
    QFuture<bool> future = result->future();
    // The answer is the signed-in flag as the refresh left it: a token the gateway refuses as
    // unauthorized gives false.
    onSettled(refreshAfterChange(), this, [this, result](bool) { resolve(result, m_isSignedIn); });
    return future;
}

void PelkCreditsAccountStore::openTopUpPage(PelkLanguage language)
{
    // Without a usable address nothing opens and no error is set.
    if (const std::optional<QUrl> url = PelkCreditsAccountManager::topUpURL(portalBase(), language))
        m_manager.openWebURL(*url);
}

void PelkCreditsAccountStore::openBudgetsPage(PelkLanguage language)
{
    if (const std::optional<QUrl> url = PelkCreditsAccountManager::budgetsURL(portalBase(), language))
        m_manager.openWebURL(*url);
}

QFuture<void> PelkCreditsAccountStore::signOut()
{
    cancelPendingSignIn();
    // Takes effect while the gateway is still being told, so a refresh already running cannot
    // bring the old account back on screen in the meantime.
    ++m_epoch;
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> future = done->future();
    onSettled<PelkCreditsDone>(m_manager.signOut(), this, [this, done](std::optional<PelkCreditsDone>) {
        // A refresh that read the token before it was removed must not
        // publish either.
        ++m_epoch;
        // Published whether the gateway answered, failed or the request was cancelled.
        publishSignedOut();
        done->finish();
    });
    return future;
}

void PelkCreditsAccountStore::applyLiveBillingBalance(std::optional<double> availableUSD,
                                                      std::optional<double> creditsAvailable)
{
    availableUSD = finiteOrAbsent(availableUSD);
    creditsAvailable = finiteOrAbsent(creditsAvailable);
    // Without a single usable number nothing changes, not even the signed-in flag or the sync
    // time.
    if (!availableUSD && !creditsAvailable)
        return;
    if (m_profile) {
        setProfile(m_profile->updatingBalance(availableUSD, creditsAvailable));
    } else {
        // Dollars win when both are given. 1.5 dollars and 1,500 credits both make 1,500,000
        // micros, which is below 2,000,000 and so marks the new profile as low on balance.
        const qint64 available = roundedMicros(availableUSD ? *availableUSD * 1'000'000 : *creditsAvailable * 1000);
        setProfile(PelkCreditAccountProfile(std::nullopt, std::nullopt, std::nullopt, available, 0, available, 1000,
                                            available < 2'000'000, PelkCreditsAccountManager::defaultPortalURL(),
                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    }
    // A live balance is taken as proof of a working account, so the flag is raised without reading
    // the token file. The new sync time also puts off the next refresh by age.
    setIsSignedIn(true);
    setLastSyncedAt(now());
}
