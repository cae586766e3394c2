/*
 * Signs the user in and out of the credits gateway, keeps the token in account files, and reads or
 * changes account data over HTTP. Account calls pick up a token in authenticated() and then join
 * the others in send(), which checks the address, runs the request in the manager's thread and
 * gives the reply to the operation's handler. Handlers turn status and body into an outcome, so
 * failures travel as values inside the future. The files are shared state: access to them holds
 * one process-wide lock, and the entry used depends on the gateway address then in force.
 */
#include "PelkCreditsAccountManager.h"

#include "PelkGuardedReply.h"
#include "PelkFeedbackService.h"
#include "PelkHttpText.h"

#include "foundation/PelkAppLogger.h"
#include "foundation/PelkAppVersion.h"
#include "foundation/PelkBundle.h"
#include "foundation/PelkRemoteAddress.h"
#include "foundation/PelkTrimmedText.h"
#include "localization/PelkUserDefaults.h"
#include "json/Json.h"
#include "util/AtomicFile.h"
#include "util/UserDataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QSettings>
#include <QThread>

#include <cerrno>
#include <memory>

#include <sys/stat.h>

using PelkHttpText::is2xx;
using PelkHttpText::isStatusError;
using PelkHttpText::isSendableHeaderValue;
using PelkHttpText::utf8OrEmpty;

namespace {

// One lock for every account file of the process: two managers may share a
// file (different gateways, one folder), and each save is read-modify-write.
QMutex &accountFileLock()
{
    // The mutex is not recursive. readMap() and persistPrivateMap() therefore do not take it
    // themselves but count on their callers to hold it, and code already holding it must not call
    // savedToken(), saveToken() or clearLocalToken().
    static QMutex lock;
    return lock;
}

QString applicationSupportDirectory()
{
    return UserDataFolder::path();
}

std::optional<QUrl> portalPage(const QString &portalBase, const QString &page)
{
    // Strict parsing makes a malformed portal address come back as no page instead of a silently
    // repaired one.
    const QUrl url(PelkHttpText::stripSlashes(portalBase) + page, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// The steps every gateway reply shares, before an operation reads a 2xx.
std::optional<PelkCreditsFailure> classifyStatus(const PelkCreditsAccountManager::HttpReply &reply, bool authenticated)
{
    if (!reply.isHttp)
        return PelkCreditsFailure::credits(PelkCreditsError::server(0, QStringLiteral("No HTTP response")));
    // With a token sent, 401 means the token was refused and gets an error kind of its own.
    // Without one it falls to the next test and is reported as a server error with status 401 and
    // the body's text.
    if (authenticated && reply.status == 401)
        return PelkCreditsFailure::credits(PelkCreditsError::of(PelkCreditsError::unauthorized));
    if (!is2xx(reply.status))
        return PelkCreditsFailure::credits(PelkCreditsError::server(reply.status, utf8OrEmpty(reply.body)));
    return std::nullopt;
}

// Parses a reply body and decodes it as one record, turning both parse errors and exceptions into
// a decoding failure. Nothing may be thrown past this point, since the handlers run inside a slot
// of the reply's finished signal.
template <typename T>
PelkCreditsOutcome<T> decodeRecord(const QByteArray &body)
{
    Json::Document document;
    if (!document.parse(body))
        return PelkCreditsFailure::decoding(document.error());
    try {
        // The document has to stay alive while the record is read from its values, which is why
        // parsing and decoding share this scope.
        return T::fromJson(document.root());
    } catch (const Json::DecodeError &error) {
        return PelkCreditsFailure::decoding(error.description());
    } catch (const simdjson::simdjson_error &error) {
        return PelkCreditsFailure::decoding(QString::fromUtf8(error.what()));
    }
}

// For replies whose shape is uncertain: a value that does not decode is an answer here, not a
// failure, and lets the caller try another shape.
template <typename T>
std::optional<T> tryDecode(const Json::Value &value)
{
    try {
        return T::fromJson(value);
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    } catch (const simdjson::simdjson_error &) {
        return std::nullopt;
    }
}

// The "access_token" of a JSON object body, when it is a non-empty string.
std::optional<QString> accessToken(const Json::Document &document, bool parsed)
{
    // The parse result is tested first, so the root of a document that failed to parse is never
    // looked at.
    if (!parsed || !document.root().isObject())
        return std::nullopt;
    const std::optional<Json::Value> token = document.root().toObject().get("access_token");
    if (!token || !token->isString() || token->stringView().empty())
        return std::nullopt;
    return token->toString();
}

// Wraps an outcome known without a request, so callers get a finished future in the same form as a
// real reply. They have to name T, because it cannot be deduced from a bare PelkCreditsError.
template <typename T>
QFuture<PelkCreditsOutcome<T>> ready(PelkCreditsOutcome<T> outcome)
{
    return QtFuture::makeReadyFuture(std::move(outcome));
}

// Made locally, before anything is sent, but shaped like a gateway refusal so that callers handle
// both in one way.
PelkCreditsError missingApp()
{
    return PelkCreditsError::server(400, QStringLiteral("Missing app identifier."));
}

// What the log keeps of a failure: never a reply body, which is the
// gateway's to fill and may echo anything the request carried.
QString failureSummary(const PelkCreditsFailure &failure)
{
    // A server error with status 503 becomes "HTTP 503". Other kinds are logged by number, and the
    // text that came with the failure is left out.
    switch (failure.kind) {
    case PelkCreditsFailure::Kind::credits:
        return failure.error.kind == PelkCreditsError::serverError
            ? QStringLiteral("HTTP ") + QString::number(failure.error.status)
            : QStringLiteral("credits error ") + QString::number(int(failure.error.kind));
    case PelkCreditsFailure::Kind::transport:
        return QStringLiteral("network error ") + QString::number(int(failure.networkError));
    case PelkCreditsFailure::Kind::decoding:
        return QStringLiteral("reply did not decode");
    }
    return {};
}

QByteArray compactJson(const Json::Node &node)
{
    return Json::writeBytes(node, Json::compact());
}

} // namespace

PelkCreditsAccountManager::PelkCreditsAccountManager(std::optional<QString> accountDirectory,
                                                     std::optional<QString> legacySeoDirectory,
                                                     std::optional<QString> gatewayURLOverride,
                                                     QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_gatewayURLOverride(std::move(gatewayURLOverride)), m_network(network)
{
    const QString file = QString::fromLatin1(accountFileName);
    // An explicit directory switches off the environment variables and the default folders. The
    // legacy directory counts only together with it; given alone, it is ignored.
    if (accountDirectory) {
        m_primaryAccountFile = QDir(*accountDirectory).filePath(file);
        if (legacySeoDirectory)
            m_legacySeoAccountFile = QDir(*legacySeoDirectory).filePath(file);
        return;
    }
    // A blank first variable selects the defaults; it does not fall through
    // to the second.
    std::optional<QString> fromEnvironment;
    if (qEnvironmentVariableIsSet("QUESPOON_ACCOUNT_DIR"))
        fromEnvironment = qEnvironmentVariable("QUESPOON_ACCOUNT_DIR");
    else if (qEnvironmentVariableIsSet("QUESPOSEO_ACCOUNT_DIR"))
        fromEnvironment = qEnvironmentVariable("QUESPOSEO_ACCOUNT_DIR");
    // Trimming serves just the blank test; the path itself is used as given. A folder chosen this
    // way has no legacy file beside it.
    if (fromEnvironment && !fromEnvironment->trimmed().isEmpty()) {
        m_primaryAccountFile = QDir(*fromEnvironment).filePath(file);
        return;
    }
    // The defaults are the one case where a second file is set without being asked for, so a token
    // found in either folder signs the user in.
    const QString support = applicationSupportDirectory();
    m_primaryAccountFile = support + QStringLiteral("/QuespoOn/") + file;
    m_legacySeoAccountFile = support + QStringLiteral("/com.quespoSEO.quespoSEO/") + file;
}

PelkCreditsAccountManager::~PelkCreditsAccountManager() = default;

PelkCreditsAccountManager &PelkCreditsAccountManager::shared()
{
    // Created on first use and never deleted, so it does not depend on the order in which static
    // objects are destroyed at exit.
    static PelkCreditsAccountManager *instance = [] {
        auto *network = new QNetworkAccessManager;
        auto *manager = new PelkCreditsAccountManager(std::nullopt, std::nullopt, std::nullopt, network);
        // The network manager becomes a child before the move below, because moveToThread() takes
        // children along. Otherwise the two could end up in different threads.
        network->setParent(manager);
        // The first call may come from a worker thread; the move puts the manager in the
        // application's thread, whose event loop delivers its replies. Without an application
        // object it stays where it was created.
        if (QCoreApplication *app = QCoreApplication::instance())
            manager->moveToThread(app->thread());
        return manager;
    }();
    return *instance;
}

QString PelkCreditsAccountManager::defaultGatewayURL()
{
    return QStringLiteral(PELK_CREDITS_GATEWAY_URL);
}

QString PelkCreditsAccountManager::defaultPortalURL()
{
    return QStringLiteral(PELK_CREDITS_PORTAL_URL);
}

// Tries the override, then the environment variable, then the stored setting, then the built-in
// address. An unset variable reads as an empty string and is passed over, and a stored value that
// is not a string is ignored. Since the token key is built from the result, a change here also
// changes which saved token is found.
QString PelkCreditsAccountManager::resolvedGatewayURL(const std::optional<QString> &override)
{
    const QVariant stored = PelkUserDefaults::open()->value(QLatin1String(gatewayURLDefaultsKey));
    const auto chosen = PelkTrimmedText::firstNonBlank(
        {override, qEnvironmentVariable(gatewayURLEnvironmentVariable),
         stored.typeId() == QMetaType::QString ? std::optional(stored.toString()) : std::nullopt});
    return chosen ? PelkHttpText::stripSlashes(*chosen) : defaultGatewayURL();
}

QString PelkCreditsAccountManager::currentAppHeader()
{
    const PelkBundle bundle = PelkBundle::main();
    const QString name = PelkFeedbackService::resolvedCurrentAppName(bundle, QStringLiteral("QuespoOn"));
    const QString version = PelkAppVersion::current(bundle, QString::fromLatin1(PelkAppVersion::defaultFallbackVersion),
                                                    QString::fromLatin1(PelkAppVersion::defaultFallbackBuild))
                                .shortVersion;
    // A name of "QuespoOn" and a version of "1.4" give "QuespoOn/1.4 Linux".
    return name + u'/' + version + u" Linux";
}

std::optional<QUrl> PelkCreditsAccountManager::topUpURL(const QString &portalBase, PelkLanguage language)
{
    // Turkish has its own page names at the root of the portal; every other language gets the
    // English page under "/en".
    return portalPage(portalBase, language == PelkLanguage::tr ? QStringLiteral("/kredi") : QStringLiteral("/en/credits"));
}

std::optional<QUrl> PelkCreditsAccountManager::budgetsURL(const QString &portalBase, PelkLanguage language)
{
    return portalPage(portalBase, language == PelkLanguage::tr ? QStringLiteral("/kullanim") : QStringLiteral("/en/usage"));
}

QString PelkCreditsAccountManager::tokenKey() const
{
    // The gateway address is part of the key, so one file can hold tokens for several gateways.
    // Switching gateways hides a token without deleting it, and switching back finds it again.
    return QLatin1String(tokenKeyPrefix) + resolvedGatewayURL(m_gatewayURLOverride);
}

QStringList PelkCreditsAccountManager::accountFiles() const
{
    // The primary file comes first because savedToken() stops at the first token it finds.
    QStringList files{m_primaryAccountFile};
    if (m_legacySeoAccountFile)
        files.append(*m_legacySeoAccountFile);
    return files;
}

// --- Account file ----------------------------------------------------------

QMap<QString, QString> PelkCreditsAccountManager::readMap(const QString &file, bool *readable) const
{
    *readable = false;
    const std::optional<QByteArray> bytes = AtomicFile::read(file);
    if (!bytes)
        return {};
    Json::Document document;
    if (!document.parse(*bytes) || !document.root().isObject())
        return {};
    // The file is taken whole or not at all: one value that is not a string gives an empty map
    // with *readable left false, even if earlier entries were fine. An empty object, by contrast,
    // is readable and simply has no entries.
    QMap<QString, QString> map;
    for (const auto [key, value] : document.root().toObject()) {
        if (!value.isString())
            return {};
        map.insert(QString::fromUtf8(key.data(), qsizetype(key.size())), value.toString());
    }
    *readable = true;
    return map;
}

void PelkCreditsAccountManager::persistPrivateMap(const QMap<QString, QString> &map, const QString &file) const
{
    // Writes the whole map, so callers read the file first and pass its other entries back in.
    // Failures are logged and not returned; a caller cannot tell from this method whether the
    // token reached the disk.
    const QFileInfo info(file);
    const QString directory = info.absolutePath();
    if (!QFileInfo::exists(directory)) {
        // Only a folder created here is narrowed to the owner; an existing
        // one is the user's (or another application's) to set.
        if (!QDir().mkpath(QFileInfo(directory).absolutePath())
            || (::mkdir(QFile::encodeName(directory).constData(), 0700) != 0 && errno != EEXIST)) {
            logFailure(QStringLiteral("Account folder could not be created: ") + directory);
            return;
        }
    }
    // Sorted output keeps the text the same for the same entries, and mode 0600 limits the file to
    // its owner even in a folder that others can read.
    Json::Node node = Json::Node::object(size_t(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        node.set(it.key().toStdString(), it.value());
    QString error;
    if (!AtomicFile::write(file, Json::writeBytes(node, Json::prettySorted()), 0600, &error))
        logFailure(QStringLiteral("Account file could not be written (") + error + QStringLiteral("): ") + file);
}

std::optional<QString> PelkCreditsAccountManager::savedToken() const
{
    const QString key = tokenKey();
    QMutexLocker lock(&accountFileLock());
    for (const QString &file : accountFiles()) {
        bool readable = false;
        // A missing or unreadable file yields an empty map and thus an empty token, so the search
        // moves on to the next file. An entry made of blanks counts as none.
        const QString token = readMap(file, &readable).value(key).trimmed();
        if (!token.isEmpty())
            return token;
    }
    return std::nullopt;
}

void PelkCreditsAccountManager::saveToken(const QString &token)
{
    // A blank token is dropped here instead of replacing a good one; signing out goes through
    // clearLocalToken().
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty())
        return;
    const QString key = tokenKey();
    QMutexLocker lock(&accountFileLock());
    for (const QString &file : accountFiles()) {
        bool readable = false;
        // A file that does not exist yet reads as an empty map and is created by the write, so the
        // token ends up in the primary and the legacy file alike.
        QMap<QString, QString> map = readMap(file, &readable);
        map.insert(key, trimmed);
        persistPrivateMap(map, file);
    }
}

void PelkCreditsAccountManager::clearLocalToken()
{
    const QString key = tokenKey();
    QMutexLocker lock(&accountFileLock());
    for (const QString &file : accountFiles()) {
        bool readable = false;
        QMap<QString, QString> map = readMap(file, &readable);
        // Files without this entry are left untouched, which also avoids creating one just to
        // remove a token from it. Entries for other gateways survive, as the key alone is taken
        // out.
        if (!readable || !map.contains(key))
            continue;
        map.remove(key);
        persistPrivateMap(map, file);
    }
}

void PelkCreditsAccountManager::logFailure(const QString &message) const
{
    // The logger is optional; without one, failures still reach callers through their outcome,
    // apart from account file errors, which are reported nowhere else.
    if (m_logger)
        m_logger->warn(message, QStringLiteral("credits"));
}

// --- Gateway -----------------------------------------------------------------

std::optional<QUrl> PelkCreditsAccountManager::gatewayURL(const QString &path) const
{
    // The address is resolved again for each request, so a changed setting applies from the next
    // call without rebuilding the manager.
    const QUrl url(resolvedGatewayURL(m_gatewayURLOverride) + path, QUrl::StrictMode);
    // The bearer token and the account's data go only to https, or to this
    // machine over plain http.
    if (!PelkRemoteAddress::isSafeRemoteURL(url))
        return std::nullopt;
    return url;
}

// QNetworkAccessManager must be used from the thread it lives in, while callers may be in any
// thread. Work from the own thread runs at once; from elsewhere it is queued and needs that
// thread's event loop to be running.
void PelkCreditsAccountManager::runInOwnThread(std::function<void()> work)
{
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

// Common path of the gateway requests: checks what can be checked without the network, starts the
// request, and completes the future with whatever the handler makes of the reply. The handler runs
// in the manager's thread and also sees replies without an HTTP status, marked by isHttp being
// false.
template <typename T>
QFuture<PelkCreditsOutcome<T>> PelkCreditsAccountManager::send(const Call &call,
                                                               std::function<PelkCreditsOutcome<T>(const HttpReply &)> handle)
{
    const std::optional<QUrl> url = gatewayURL(call.path);
    if (!url)
        return ready<T>(PelkCreditsError::of(PelkCreditsError::invalidGatewayURL));
    // A token that cannot be put in a header is reported like one the gateway refused, and no
    // request leaves the machine.
    if (call.bearer && !isSendableHeaderValue(*call.bearer))
        return ready<T>(PelkCreditsError::of(PelkCreditsError::unauthorized));

    // QPromise can only be moved, but a std::function needs a copyable callable, so the lambdas
    // share the promise through a pointer. If the queued work is discarded unrun, destroying the
    // last copy cancels and finishes the future, so nobody waits forever.
    auto promise = std::make_shared<QPromise<PelkCreditsOutcome<T>>>();
    QFuture<PelkCreditsOutcome<T>> future = promise->future();
    promise->start();
    runInOwnThread([this, promise, call, url = *url, handle = std::move(handle)] {
        // The caller may have canceled while the work was still queued. Finishing without a result
        // ends the future, and no request is sent.
        if (promise->isCanceled()) {
            promise->finish();
            return;
        }
        QNetworkRequest request(url);
        // The limit is on time without any transfer, so a slow but moving reply may take longer in
        // total. When it runs out, the request ends as a transport failure.
        request.setTransferTimeout(call.timeoutMs);
        if (call.jsonBody)
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // The application header goes out together with the token, so the sign-in calls, which
        // have no bearer, carry neither.
        if (call.bearer) {
            request.setRawHeader("Authorization", "Bearer " + call.bearer->toUtf8());
            request.setRawHeader("X-Quespo-App", currentAppHeader().toUtf8());
        }
        // Every hop is held to the first address's rule, and to its origin
        // while the token rides along; the body to the kit's cap.
        PelkGuardedReply::prepare(request);
        QNetworkReply *reply = call.jsonBody ? m_network->sendCustomRequest(request, call.method, *call.jsonBody)
                                             : m_network->sendCustomRequest(request, call.method);
        const std::shared_ptr<const PelkGuardedReply::State> guard = PelkGuardedReply::watch(reply);
        // Makes cancellation of the future abort the request; the finished slot below then runs
        // and closes the promise. As a child of the reply, the watcher is deleted with it.
        auto *watcher = new QFutureWatcher<PelkCreditsOutcome<T>>(reply);
        connect(watcher, &QFutureWatcherBase::canceled, reply, &QNetworkReply::abort);
        watcher->setFuture(promise->future());
        connect(reply, &QNetworkReply::finished, this, [this, promise, reply, handle, call, guard] {
            // The reply is still emitting the signal that led here, so it must not be deleted
            // directly. Its data stays readable until control returns to the event loop.
            reply->deleteLater();
            if (promise->isCanceled()) {
                promise->finish();
                return;
            }
            const QNetworkReply::NetworkError error = reply->error();
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            std::optional<PelkCreditsOutcome<T>> outcome;
            HttpReply http;
            // The guard's verdict comes before status and error, because a reply stopped by the
            // guard may already have a status and would otherwise pass for an ordinary answer.
            if (guard->refusal != PelkGuardedReply::Refusal::none) {
                outcome = PelkCreditsOutcome<T>(PelkCreditsFailure::transport(
                    guard->refusal == PelkGuardedReply::Refusal::redirect ? QNetworkReply::InsecureRedirectError
                                                                          : QNetworkReply::UnknownContentError,
                    PelkGuardedReply::reason(*guard)));
            } else if (status.isValid() && (error == QNetworkReply::NoError || isStatusError(error))) {
                // Qt reports statuses such as 404 as network errors too; those still count as HTTP
                // replies, so the handler gets their body. A connection lost halfway through a 200
                // does not come here but becomes a transport failure, so a cut-off body is not
                // decoded.
                http.isHttp = true;
                http.status = status.toInt();
                http.body = reply->readAll();
            } else if (error != QNetworkReply::NoError) {
                outcome = PelkCreditsOutcome<T>(PelkCreditsFailure::transport(error, reply->errorString()));
            }
            // Also reached when there was neither an error nor a status. The handler then gets the
            // untouched HttpReply with isHttp false.
            if (!outcome)
                outcome = handle(http);
            if (!outcome->isSuccess())
                logFailure(QString::fromLatin1(call.method) + u' ' + call.path + QStringLiteral(" failed: ")
                           + failureSummary(outcome->failure()));
            // The result goes in before finish(), as a finished promise accepts no more results.
            promise->addResult(*outcome);
            promise->finish();
        });
    });
    return future;
}

template <typename T>
QFuture<PelkCreditsOutcome<T>> PelkCreditsAccountManager::authenticated(
    Call call, const std::optional<QString> &tokenOverride, std::function<PelkCreditsOutcome<T>(const HttpReply &)> handle)
{
    // An override is used as given and the account files are not read. This lets a caller try a
    // token that has not been saved.
    call.bearer = tokenOverride ? tokenOverride : savedToken();
    if (!call.bearer)
        return ready<T>(PelkCreditsError::of(PelkCreditsError::notSignedIn));
    return send<T>(call, std::move(handle));
}

QFuture<PelkCreditsOutcome<PelkDeviceSignInStart>> PelkCreditsAccountManager::startDeviceSignIn(const QString &clientName)
{
    Json::Node body = Json::Node::object(1);
    body.set("client", QString(clientName + u" Linux"));
    // No token exists yet, so the request goes straight to send(), and a 401 is treated as an
    // ordinary server error.
    return send<PelkDeviceSignInStart>({"POST", QStringLiteral("/v1/device/code"), signInTimeoutMs, std::nullopt, compactJson(body)},
                                       [](const HttpReply &reply) -> PelkCreditsOutcome<PelkDeviceSignInStart> {
                                           if (auto failure = classifyStatus(reply, false))
                                               return *failure;
                                           return decodeRecord<PelkDeviceSignInStart>(reply.body);
                                       });
}

QFuture<PelkCreditsOutcome<PelkDevicePollResult>> PelkCreditsAccountManager::pollDeviceSignIn(const QString &deviceCode)
{
    Json::Node body = Json::Node::object(1);
    body.set("device_code", deviceCode);
    return send<PelkDevicePollResult>(
        {"POST", QStringLiteral("/v1/device/token"), signInTimeoutMs, std::nullopt, compactJson(body)},
        [this](const HttpReply &reply) -> PelkCreditsOutcome<PelkDevicePollResult> {
            // classifyStatus() always returns a failure for a reply that is not HTTP, so
            // dereferencing its result here is valid.
            if (!reply.isHttp)
                return *classifyStatus(reply, false);
            // The body decides before the status: a pending poll is a 400.
            Json::Document document;
            const bool parsed = document.parse(reply.body);
            if (is2xx(reply.status)) {
                // A token is accepted from a 2xx reply alone. A 2xx without one goes on to the
                // error codes and, if none matches, ends as a server error carrying that 2xx
                // status.
                if (const std::optional<QString> token = accessToken(document, parsed)) {
                    // On disk before the caller hears of it: a crash now still
                    // leaves the user signed in.
                    saveToken(*token);
                    return PelkDevicePollResult::approvedWith(*token);
                }
            }
            if (parsed && document.root().isObject()) {
                const std::optional<Json::Value> code = document.root().toObject().get("error");
                if (code && code->isString()) {
                    const std::string_view text = code->stringView();
                    // Pending, slow down, denied and expired are normal steps of a device sign-in,
                    // so they come back as successful outcomes and the caller decides whether to
                    // poll again. They are not logged as failures either.
                    if (text == "authorization_pending")
                        return PelkDevicePollResult{PelkDevicePollResult::pending, {}};
                    if (text == "slow_down")
                        return PelkDevicePollResult{PelkDevicePollResult::slowDown, {}};
                    if (text == "access_denied")
                        return PelkDevicePollResult{PelkDevicePollResult::denied, {}};
                    // Both codes mean that this device code can no longer be used, so the caller
                    // has to start over with a new one.
                    if (text == "expired_token" || text == "invalid_grant")
                        return PelkDevicePollResult{PelkDevicePollResult::expired, {}};
                }
            }
            return PelkCreditsError::server(reply.status, utf8OrEmpty(reply.body));
        });
}

QFuture<PelkCreditsOutcome<QString>> PelkCreditsAccountManager::redeemConnectCode(const QString &code,
                                                                                  const QString &codeVerifier)
{
    Json::Node body = Json::Node::object(2);
    body.set("code", code);
    body.set("code_verifier", codeVerifier);
    return send<QString>({"POST", QStringLiteral("/v1/connect/token"), signInTimeoutMs, std::nullopt, compactJson(body)},
                         [this](const HttpReply &reply) -> PelkCreditsOutcome<QString> {
                             if (!reply.isHttp)
                                 return *classifyStatus(reply, false);
                             if (is2xx(reply.status)) {
                                 Json::Document document;
                                 const bool parsed = document.parse(reply.body);
                                 if (const std::optional<QString> token = accessToken(document, parsed)) {
                                     // Saved before it is returned, as in pollDeviceSignIn(). If
                                     // the write fails, the caller still receives the token, but
                                     // the next start will not find it.
                                     saveToken(*token);
                                     return *token;
                                 }
                             }
                             // There is no decoding failure here: a 2xx whose body does not parse
                             // or holds no token is reported as a server error with its status.
                             return PelkCreditsError::server(reply.status, utf8OrEmpty(reply.body));
                         });
}

QFuture<PelkCreditsOutcome<PelkCreditAccountProfile>> PelkCreditsAccountManager::fetchProfile(
    const std::optional<QString> &tokenOverride)
{
    return authenticated<PelkCreditAccountProfile>(
        {"GET", QStringLiteral("/v1/me"), readTimeoutMs, std::nullopt, std::nullopt}, tokenOverride,
        [](const HttpReply &reply) -> PelkCreditsOutcome<PelkCreditAccountProfile> {
            // A refused token is reported as unauthorized but stays in the account files; nothing
            // here signs the user out.
            if (auto failure = classifyStatus(reply, true))
                return *failure;
            return decodeRecord<PelkCreditAccountProfile>(reply.body);
        });
}

QFuture<PelkCreditsOutcome<std::optional<PelkAppBudgetStatus>>> PelkCreditsAccountManager::saveAppBudget(
    const QString &app, std::optional<double> dailyLimitCredits, std::optional<double> monthlyLimitCredits,
    std::optional<double> lowBalanceThresholdCredits, const std::optional<QString> &tokenOverride)
{
    using Result = std::optional<PelkAppBudgetStatus>;
    // The token is settled before the name is checked, so a signed-out user hears of that first.
    // Passing it on as the override below keeps authenticated() from reading the files a second
    // time.
    const std::optional<QString> token = tokenOverride ? tokenOverride : savedToken();
    if (!token)
        return ready<Result>(PelkCreditsError::of(PelkCreditsError::notSignedIn));
    const std::optional<QString> name = PelkTrimmedText::nonBlank(app);
    if (!name)
        return ready<Result>(missingApp());

    // A cap of 0 or below means "no cap", which the gateway reads from null;
    // an absent threshold leaves the stored one alone, so it is not sent.
    const auto capOrNull = [](std::optional<double> value) {
        return value && *value > 0 ? Json::Node(*value) : Json::Node(nullptr);
    };
    Json::Node body = Json::Node::object(4);
    body.set("app", *name);
    body.set("daily_limit_credits", capOrNull(dailyLimitCredits));
    body.set("monthly_limit_credits", capOrNull(monthlyLimitCredits));
    // Three cases: no threshold leaves the key out, 0 or below sends null, and 500 sends 500. The
    // two caps have no such first case, so an absent cap is sent as null and clears the stored
    // one.
    if (lowBalanceThresholdCredits)
        body.set("low_balance_threshold_credits", capOrNull(lowBalanceThresholdCredits));
    return authenticated<Result>(
        {"PUT", QStringLiteral("/v1/app-budgets"), budgetTimeoutMs, std::nullopt, compactJson(body)}, token,
        [](const HttpReply &reply) -> PelkCreditsOutcome<Result> {
            if (auto failure = classifyStatus(reply, true))
                return *failure;
            Json::Document document;
            // From here on the gateway has accepted the change, so a body that cannot be read is
            // still a success, just without a budget to show.
            if (!document.parse(reply.body))
                return Result();
            // The bare form is tried first. A wrapped reply such as {"budget": {...}} has no "app"
            // at the top level, fails this decoding and goes on to the keys below.
            if (auto status = tryDecode<PelkAppBudgetStatus>(document.root()))
                return Result(*status);
            if (!document.root().isObject())
                return Result();
            const Json::Object o = document.root().toObject();
            // "app_budget" is looked up when there is no "budget"; a "budget" that is there but
            // does not decode gives an empty result and no second try.
            std::optional<Json::Value> inner = o.get("budget");
            if (!inner)
                inner = o.get("app_budget");
            if (!inner)
                return Result();
            return Result(tryDecode<PelkAppBudgetStatus>(*inner));
        });
}

QFuture<PelkCreditsOutcome<PelkCreditsDone>> PelkCreditsAccountManager::deleteAppBudget(
    const QString &app, const std::optional<QString> &tokenOverride)
{
    const std::optional<QString> token = tokenOverride ? tokenOverride : savedToken();
    if (!token)
        return ready<PelkCreditsDone>(PelkCreditsError::of(PelkCreditsError::notSignedIn));
    const std::optional<QString> name = PelkTrimmedText::nonBlank(app);
    if (!name)
        return ready<PelkCreditsDone>(missingApp());
    // One path segment whatever the name holds: "/", "?" and "#" are
    // encoded along with everything a path may not carry.
    const QByteArray encoded = QUrl::toPercentEncoding(*name, QByteArrayLiteral("!$&'()*+,;=:@"));
    return authenticated<PelkCreditsDone>(
        {"DELETE", QStringLiteral("/v1/app-budgets/") + QString::fromLatin1(encoded), budgetTimeoutMs, std::nullopt,
         std::nullopt},
        token, [](const HttpReply &reply) -> PelkCreditsOutcome<PelkCreditsDone> {
            if (auto failure = classifyStatus(reply, true))
                return *failure;
            // The status alone decides; whatever the body holds is ignored.
            return PelkCreditsDone();
        });
}

QFuture<PelkCreditsOutcome<PelkGatewayAIModelsResponse>> PelkCreditsAccountManager::fetchAvailableAIProviders(
    const std::optional<QString> &tokenOverride)
{
    return authenticated<PelkGatewayAIModelsResponse>(
        {"GET", QStringLiteral("/v1/ai/models"), readTimeoutMs, std::nullopt, std::nullopt}, tokenOverride,
        [](const HttpReply &reply) -> PelkCreditsOutcome<PelkGatewayAIModelsResponse> {
            if (auto failure = classifyStatus(reply, true))
                return *failure;
            // Unlike the reply to a budget change, this one is useless without its content, so a
            // 2xx that does not decode is a failure.
            return decodeRecord<PelkGatewayAIModelsResponse>(reply.body);
        });
}

QFuture<PelkCreditsDone> PelkCreditsAccountManager::signOut()
{
    const std::optional<QString> token = savedToken();
    // Nothing to tell the gateway, but an entry holding just blanks also reads as no token, so the
    // files are still cleaned.
    if (!token) {
        clearLocalToken();
        return QtFuture::makeReadyFuture(PelkCreditsDone());
    }
    // The handler ignores the reply, so even a 401 or 500 counts as done and is not logged; a
    // transport failure is logged by send(). The token was read above, while the files still held
    // it, and travels with the request.
    QFuture<PelkCreditsOutcome<PelkCreditsDone>> logout =
        send<PelkCreditsDone>({"POST", QStringLiteral("/v1/logout"), signOutTimeoutMs, token, std::nullopt},
                              [](const HttpReply &) -> PelkCreditsOutcome<PelkCreditsDone> { return PelkCreditsDone(); });
    // Whatever the gateway answers, or if it never does, the entry goes.
    return logout.then(this, [this](const PelkCreditsOutcome<PelkCreditsDone> &) {
        // Failures arrive here as ordinary outcomes and not as exceptions, so this step runs for
        // them too. Passing this as the context makes it run in the manager's thread.
        clearLocalToken();
        return PelkCreditsDone();
    });
}
