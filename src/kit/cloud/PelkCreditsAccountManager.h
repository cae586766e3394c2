#pragma once
// The kit's one owner of the suite account's bearer token and of every
// exchange with the credits gateway.
//
// The token lives in a small JSON file that every suite application shares
// ("account-token <gateway>" → token), so signing in or out in one counts for
// all. Nothing is cached: each operation reads the file anew.
//
// File operations are synchronous, serialised by one process-wide lock and
// callable from any thread. Gateway operations are asynchronous: they return
// a future at once, run in the manager's thread, never block, and cancelling
// the future aborts the request.

#include "PelkAppBudgetStatus.h"
#include "PelkCreditAccountProfile.h"
#include "PelkCreditsFailure.h"
#include "PelkDevicePollResult.h"
#include "PelkDeviceSignInStart.h"
#include "PelkGatewayAIModelsResponse.h"
#include "localization/PelkLanguage.h"

#include <QFuture>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class PelkAppLogger;
class QNetworkAccessManager;
class QNetworkRequest;

class PelkCreditsAccountManager : public QObject {
    Q_OBJECT
public:
    // Without `accountDirectory` the files come from QUESPOON_ACCOUNT_DIR (or
    // QUESPOSEO_ACCOUNT_DIR) or the suite's default folders; see the .cpp.
    // `network` is used, not owned, and must live in this object's thread.
    PelkCreditsAccountManager(std::optional<QString> accountDirectory, std::optional<QString> legacySeoDirectory,
                              std::optional<QString> gatewayURLOverride, QNetworkAccessManager *network,
                              QObject *parent = nullptr);
    ~PelkCreditsAccountManager() override;

    // The process-wide manager: default locations, no override, living in
    // the application's thread. Created on first use.
    static PelkCreditsAccountManager &shared();

    // Built in at configure time: https origins, no path, no trailing "/".
    static QString defaultGatewayURL();
    static QString defaultPortalURL();
    static constexpr const char gatewayURLDefaultsKey[] = "com.quespoon.creditsGatewayURL";
    static constexpr const char gatewayURLEnvironmentVariable[] = "QUESPOON_API_URL";
    static constexpr const char accountFileName[] = "account.json";
    static constexpr const char tokenKeyPrefix[] = "account-token ";

    // The override, QUESPOON_API_URL, then the user defaults: the first that
    // is not blank, trimmed and stripped of "/" at both ends; else the
    // built-in address. Not validated here; read afresh on every call.
    static QString resolvedGatewayURL(const std::optional<QString> &override = std::nullopt);
    // "<application name>/<short version> Linux", sent as "X-Quespo-App".
    static QString currentAppHeader();
    static std::optional<QUrl> topUpURL(const QString &portalBase, PelkLanguage language);
    static std::optional<QUrl> budgetsURL(const QString &portalBase, PelkLanguage language);

    QString primaryAccountFile() const { return m_primaryAccountFile; }
    std::optional<QString> legacySeoAccountFile() const { return m_legacySeoAccountFile; }
    std::optional<QString> gatewayURLOverride() const { return m_gatewayURLOverride; }
    // "account-token " + this manager's resolved gateway.
    QString tokenKey() const;

    // Failures worth a line in the application's log (never with the token).
    void setLogger(PelkAppLogger *logger) { m_logger = logger; }

    // --- Account file (any thread) -------------------------------------
    std::optional<QString> savedToken() const;
    void saveToken(const QString &token);
    void clearLocalToken();

    // --- Gateway (asynchronous) ----------------------------------------
    QFuture<PelkCreditsOutcome<PelkDeviceSignInStart>> startDeviceSignIn(const QString &clientName);
    QFuture<PelkCreditsOutcome<PelkDevicePollResult>> pollDeviceSignIn(const QString &deviceCode);
    QFuture<PelkCreditsOutcome<QString>> redeemConnectCode(const QString &code, const QString &codeVerifier);
    QFuture<PelkCreditsOutcome<PelkCreditAccountProfile>> fetchProfile(const std::optional<QString> &tokenOverride = std::nullopt);
    QFuture<PelkCreditsOutcome<std::optional<PelkAppBudgetStatus>>> saveAppBudget(
        const QString &app, std::optional<double> dailyLimitCredits, std::optional<double> monthlyLimitCredits,
        std::optional<double> lowBalanceThresholdCredits, const std::optional<QString> &tokenOverride = std::nullopt);
    QFuture<PelkCreditsOutcome<PelkCreditsDone>> deleteAppBudget(const QString &app,
                                                                 const std::optional<QString> &tokenOverride = std::nullopt);
    QFuture<PelkCreditsOutcome<PelkGatewayAIModelsResponse>> fetchAvailableAIProviders(
        const std::optional<QString> &tokenOverride = std::nullopt);
    // Tells the gateway (failures ignored), then always removes the entry.
    QFuture<PelkCreditsDone> signOut();

    // --- Browser sign-in (manager's thread) ----------------------------
    // Opens the portal's connect page with a proof-key challenge and waits,
    // on a listener at 127.0.0.1, for the browser to come back with a code,
    // which it redeems; the token is saved before the future reports it.
    // Cancelling the future ends the wait at once and frees the port.
    QFuture<PelkCreditsOutcome<QString>> startOneClickSignIn(const QString &portalBase, double timeoutSeconds,
                                                             bool openBrowser, bool syncSharedStore,
                                                             std::function<void(const QUrl &)> onConnectURLReady = {});
    // "<portal>/baglan" with redirect_uri, code_challenge, code_challenge_method,
    // state and client, in that order; absent unless it is an http(s) page.
    static std::optional<QUrl> connectPageURL(const QString &portalBase, quint16 port, const QString &challenge,
                                              const QString &state);

    // --- Browser ---------------------------------------------------------
    // Shows a page in the user's browser. The GUI passes QDesktopServices;
    // without one `xdg-open` runs detached with the address as its only argument.
    using URLOpener = std::function<void(const QUrl &)>;
    void setURLOpener(URLOpener opener) { m_urlOpener = std::move(opener); }
    // Only absolute http or https addresses with a host are opened.
    static bool isOpenableWebURL(const QUrl &url);
    bool openWebURL(const QUrl &url) const;
    static void openWithXdgOpen(const QUrl &url);

    // Time-outs of the gateway requests, in milliseconds.
    static constexpr int signInTimeoutMs = 15000;
    static constexpr int readTimeoutMs = 12000;
    static constexpr int budgetTimeoutMs = 15000;
    static constexpr int signOutTimeoutMs = 8000;

    // What came back from the gateway, before an operation reads it.
    struct HttpReply {
        bool isHttp = false;
        int status = 0;
        QByteArray body;
    };

private:
    struct Call {
        QByteArray method;
        QString path;
        int timeoutMs = 0;
        std::optional<QString> bearer;   // sent with the application header when present
        std::optional<QByteArray> jsonBody;
    };
    template <typename T>
    QFuture<PelkCreditsOutcome<T>> send(const Call &call, std::function<PelkCreditsOutcome<T>(const HttpReply &)> handle);
    template <typename T>
    QFuture<PelkCreditsOutcome<T>> authenticated(Call call, const std::optional<QString> &tokenOverride,
                                                 std::function<PelkCreditsOutcome<T>(const HttpReply &)> handle);
    std::optional<QUrl> gatewayURL(const QString &path) const;
    void runInOwnThread(std::function<void()> work);
    void logFailure(const QString &message) const;

    QMap<QString, QString> readMap(const QString &file, bool *readable) const;
    void persistPrivateMap(const QMap<QString, QString> &map, const QString &file) const;
    QStringList accountFiles() const;

    QString m_primaryAccountFile;
    std::optional<QString> m_legacySeoAccountFile;
    std::optional<QString> m_gatewayURLOverride;
    QNetworkAccessManager *m_network = nullptr;
    PelkAppLogger *m_logger = nullptr;
    URLOpener m_urlOpener;
};
