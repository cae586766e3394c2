#pragma once
// The account state of one process, for views: signed in or not, the
// profile with balance, budgets and warnings, the AI providers, the progress
// of refreshes, budget changes and sign-ins, and the last error as text.
// Lives in the main thread; every operation goes through the manager and
// publishes its outcome there. Nothing is stored here: the token is the
// manager's, everything else is re-read from the gateway.

#include "PelkCreditAccountProfile.h"
#include "PelkCreditsHealthStatus.h"
#include "PelkDeviceSignInStart.h"
#include "PelkGatewayAIProvider.h"
#include "localization/PelkLanguage.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PelkCreditsAccountManager;
template <typename T>
class QPromise;

// One running sign-in; the store owns it and cancels it by dropping it.
class PelkCreditsSignInTask : public QObject {
    Q_OBJECT
public:
    PelkCreditsSignInTask(quint64 generation, QObject *parent) : QObject(parent), m_generation(generation) {}
    quint64 generation() const { return m_generation; }
    bool isCancelled() const { return m_cancelled; }
    // The step the task waits on; cancelling the task cancels it.
    void await(QFuture<void> step) { m_step = std::move(step); }
    void cancel();

private:
    quint64 m_generation;
    bool m_cancelled = false;
    QFuture<void> m_step;
};

class PelkCreditsAccountStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY isSignedInChanged)
    Q_PROPERTY(std::optional<PelkCreditAccountProfile> profile READ profile NOTIFY profileChanged)
    Q_PROPERTY(QList<PelkGatewayAIProvider> activeAIProviders READ activeAIProviders NOTIFY activeAIProvidersChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(bool isSigningIn READ isSigningIn NOTIFY isSigningInChanged)
    Q_PROPERTY(bool isSavingBudget READ isSavingBudget NOTIFY isSavingBudgetChanged)
    Q_PROPERTY(std::optional<QUrl> pendingConnectURL READ pendingConnectURL NOTIFY pendingConnectURLChanged)
    Q_PROPERTY(std::optional<PelkDeviceSignInStart> pendingDeviceSignIn READ pendingDeviceSignIn NOTIFY pendingDeviceSignInChanged)
    Q_PROPERTY(std::optional<QDateTime> lastSyncedAt READ lastSyncedAt NOTIFY lastSyncedAtChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)
public:
    using Clock = std::function<QDateTime()>;
    // Finishes after the duration; cancelling it may end it early.
    using Sleeper = std::function<QFuture<void>(std::chrono::milliseconds)>;

    // Browser sign-ins wait this long for the browser to come back.
    static constexpr double browserSignInTimeoutSeconds = 180;

    explicit PelkCreditsAccountStore(PelkCreditsAccountManager &manager, Clock clock = {}, Sleeper sleeper = {},
                                     QObject *parent = nullptr);
    ~PelkCreditsAccountStore() override;

    // The process's store over the process's manager. For programs only:
    // tests and libraries build their own.
    static PelkCreditsAccountStore &shared();
    static QFuture<void> timerSleep(std::chrono::milliseconds duration);

    bool isSignedIn() const { return m_isSignedIn; }
    std::optional<PelkCreditAccountProfile> profile() const { return m_profile; }
    QList<PelkGatewayAIProvider> activeAIProviders() const { return m_activeAIProviders; }
    bool isRefreshing() const { return m_isRefreshing; }
    bool isSigningIn() const { return m_isSigningIn; }
    bool isSavingBudget() const { return m_isSavingBudget; }
    std::optional<QUrl> pendingConnectURL() const { return m_pendingConnectURL; }
    std::optional<PelkDeviceSignInStart> pendingDeviceSignIn() const { return m_pendingDeviceSignIn; }
    std::optional<QDateTime> lastSyncedAt() const { return m_lastSyncedAt; }
    std::optional<QString> lastError() const { return m_lastError; }

    // --- Derived, computed on each read ----------------------------------
    QString currentAppName() const;
    std::optional<PelkAppBudgetStatus> currentAppBudget() const;
    QList<PelkBudgetWarning> budgetWarnings() const;
    PelkCreditsHealthStatus healthStatus() const;
    bool hasWarningOrAlert() const;

    // --- Operations --------------------------------------------------------
    // Returns at once when a refresh is already running.
    QFuture<void> refresh();
    // Like refresh(), but a running refresh started before the caller's
    // change, so one more run follows it and the future waits for that one.
    QFuture<void> refreshAfterChange();
    QFuture<void> refreshIfStale(double maxAgeSeconds);
    QFuture<bool> saveAppBudget(const std::optional<QString> &app, std::optional<double> dailyLimitCredits,
                                std::optional<double> monthlyLimitCredits, std::optional<double> lowBalanceThresholdCredits);
    QFuture<bool> deleteAppBudget(const std::optional<QString> &app);
    void startOneClickSignIn();
    void startDeviceSignIn();
    void cancelPendingSignIn();
    QFuture<bool> saveManualToken(const QString &text);
    void openTopUpPage(PelkLanguage language);
    void openBudgetsPage(PelkLanguage language);
    QFuture<void> signOut();
    void applyLiveBillingBalance(std::optional<double> availableUSD, std::optional<double> creditsAvailable);

    // Texts of the device-code sign-in and of a blank pasted token.
    static QString deviceDeniedText(PelkLanguage language);
    static QString deviceExpiredText(PelkLanguage language);
    static QString pasteValidTokenText(PelkLanguage language);

Q_SIGNALS:
    void isSignedInChanged();
    void profileChanged();
    void activeAIProvidersChanged();
    void isRefreshingChanged();
    void isSigningInChanged();
    void isSavingBudgetChanged();
    void pendingConnectURLChanged();
    void pendingDeviceSignInChanged();
    void lastSyncedAtChanged();
    void lastErrorChanged();

private:
    // Stores a published value and announces it, only when it changes.
    template <typename T>
    void assign(T &field, const T &value, void (PelkCreditsAccountStore::*changed)());
    void setIsSignedIn(bool value);
    void setProfile(const std::optional<PelkCreditAccountProfile> &value);
    void setActiveAIProviders(const QList<PelkGatewayAIProvider> &value);
    void setIsRefreshing(bool value);
    void setIsSigningIn(bool value);
    void setIsSavingBudget(bool value);
    void setPendingConnectURL(const std::optional<QUrl> &value);
    void setPendingDeviceSignIn(const std::optional<PelkDeviceSignInStart> &value);
    void setLastSyncedAt(const std::optional<QDateTime> &value);
    void setLastError(const std::optional<QString> &value);
    void publishSignedOut();

    void runRefresh(std::shared_ptr<QPromise<void>> done);
    QFuture<bool> changeBudget(const std::optional<QString> &app, const std::function<QFuture<bool>(const QString &)> &call);
    QString portalBase() const;
    QString resolvedAppName() const;
    QDateTime now() const;

    PelkCreditsSignInTask *beginSignIn();
    bool isCurrent(const PelkCreditsSignInTask *task) const;
    void finishSignIn(PelkCreditsSignInTask *task);
    void pollDevice(PelkCreditsSignInTask *task, QString deviceCode, QDateTime deadline, qint64 intervalSeconds);
    void failSignIn(PelkCreditsSignInTask *task, const QString &text);

    PelkCreditsAccountManager &m_manager;
    Clock m_clock;
    Sleeper m_sleeper;

    bool m_isSignedIn = false;
    std::optional<PelkCreditAccountProfile> m_profile;
    QList<PelkGatewayAIProvider> m_activeAIProviders;
    bool m_isRefreshing = false;
    bool m_isSigningIn = false;
    bool m_isSavingBudget = false;
    std::optional<QUrl> m_pendingConnectURL;
    std::optional<PelkDeviceSignInStart> m_pendingDeviceSignIn;
    std::optional<QDateTime> m_lastSyncedAt;
    std::optional<QString> m_lastError;

    QPointer<PelkCreditsSignInTask> m_activeSignInTask;
    quint64 m_signInGeneration = 0;
    // Rises whenever the account changes under a refresh's feet (sign-out,
    // a pasted token, a finished sign-in): a refresh that started in an
    // older epoch publishes nothing.
    quint64 m_epoch = 0;
    std::shared_ptr<QPromise<void>> m_followUpRefresh;
};
