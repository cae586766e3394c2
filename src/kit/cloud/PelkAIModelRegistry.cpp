/*
 * Keeps the current model catalogue and its sync state, and finds the models installed on local
 * servers. The catalogue comes from memory, else from the cache files, else from the bundled
 * fallback; a sync may then replace it with a downloaded one. The public asynchronous calls hop to
 * the registry's own thread, where the in-memory pair is read and written without a lock. A sync
 * or probe that fails leaves the catalogue in hand untouched. Both network users go through get(),
 * which turns a finished reply into one small answer record.
 */
#include "PelkAIModelRegistry.h"

#include "PelkGuardedReply.h"
#include "PelkHttpText.h"

#include "foundation/PelkRemoteAddress.h"
#include "foundation/PelkTrimmedText.h"
#include "localization/PelkUserDefaults.h"
#include "util/AtomicFile.h"
#include "util/UserDataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QThread>
#include <QUrl>

#include <cmath>
#include <limits>
#include <memory>

// Resources of a static library are only linked in when something refers to
// their initialiser; this function is that reference. It must live outside
// any namespace.
static void initCloudResources()
{
    Q_INIT_RESOURCE(cloud_resources);
}

namespace {

// The local static runs its initialiser once, even when several threads arrive together. Both the
// constructor and the static fallback loader call this, since the loader can be used before a
// registry exists.
void ensureCloudResources()
{
    static const bool initialised = [] {
        initCloudResources();
        return true;
    }();
    Q_UNUSED(initialised);
}

// Qt reports some HTTP statuses as reply errors; those replies are still
// complete answers. Anything else (refused, timed out, cut short) is not.
bool isCompleteAnswer(QNetworkReply::NetworkError error)
{
    // These ranges are Qt's error codes, not HTTP statuses. A 404 arrives as ContentNotFoundError,
    // code 203, and passes; ConnectionRefusedError, code 1, does not.
    // ProtocolInvalidOperationError is listed by name because Qt uses it for status 400 and its
    // code, 302, lies outside both ranges.
    const int code = int(error);
    return error == QNetworkReply::NoError || error == QNetworkReply::ProtocolInvalidOperationError
        || (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

std::optional<QUrl> probeURL(const QString &baseURL, const char *suffix)
{
    const QUrl url(PelkHttpText::stripSlashes(baseURL) + QLatin1String(suffix), QUrl::StrictMode);
    // A relative address counts as valid in QUrl, hence the separate test for a host.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // The network manager also opens other schemes, such as local files, so the scheme is limited
    // here.
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;
    return url;
}

// A JSON number as a whole signed 64-bit count: fractions dropped, values
// beyond the range held at its ends.
std::optional<qint64> wholeNumber(const Json::Value &value)
{
    // Works on the parser's own number types, so a large integer does not lose digits by passing
    // through a double.
    const simdjson::dom::element e = value.raw();
    switch (e.type()) {
    case simdjson::dom::element_type::INT64:
        return qint64(int64_t(e));
    case simdjson::dom::element_type::UINT64: {
        const uint64_t u = uint64_t(e);
        // The limit is tested before the cast; a value above it becomes the largest signed number
        // and does not wrap to a negative one.
        return u > uint64_t(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    case simdjson::dom::element_type::DOUBLE: {
        // Truncation goes towards zero: 3.9 becomes 3 and -3.9 becomes -3.
        const double d = std::trunc(double(e));
        // The constant is 2 to the power 63, one more than the largest qint64, which a double
        // cannot hold exactly. Comparing with >= keeps the cast below in range, as converting an
        // out-of-range double is undefined.
        if (d >= 9223372036854775808.0)
            return std::numeric_limits<qint64>::max();
        if (d <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    default:
        // Strings, booleans, null and containers carry no count, so the size is simply unknown.
        return std::nullopt;
    }
}

// The elements of `member` of a top-level object, when every one of them is
// an object; nothing otherwise.
template <typename F>
bool forEachObjectIn(const QByteArray &body, std::string_view member, F &&visit)
{
    // The values visited below refer to this document's memory, so they must not be kept after the
    // function returns.
    Json::Document document;
    if (!document.parse(body) || !document.root().isObject())
        return false;
    try {
        const std::optional<Json::Value> list = document.root().toObject().get(member);
        if (!list || !list->isArray())
            return false;
        const Json::Array array = list->toArray();
        // A first pass checks every element before any is visited, so a list with one stray
        // element produces no visits at all.
        for (const Json::Value element : array) {
            if (!element.isObject())
                return false;
        }
        for (const Json::Value element : array)
            visit(element.toObject());
        return true;
    } catch (const Json::DecodeError &) {
        // Exceptions thrown by the visitor end up here too, possibly after some visits. A caller
        // that gathers results has to drop them when false comes back.
        return false;
    } catch (const simdjson::simdjson_error &) {
        return false;
    }
}

// A missing key, another type and an empty string all give nothing instead of throwing, which lets
// the caller skip one entry and go on.
std::optional<QString> nonEmptyString(const Json::Object &object, std::string_view key)
{
    const std::optional<Json::Value> value = object.get(key);
    if (!value || !value->isString() || value->stringView().empty())
        return std::nullopt;
    return value->toString();
}

// The catalogue model of a local one: under the server's prefix first, then
// by its bare name.
std::optional<PelkAIModelSpec> catalogMatch(const PelkAIModelCatalogDocument &document, const QString &prefix,
                                            const QString &name)
{
    // For a model named "abc" on Ollama this asks for "ollama/abc" before "abc", so an entry for
    // that server wins over a general one.
    if (std::optional<PelkAIModelSpec> match = document.model(prefix + name))
        return match;
    return document.model(name);
}

PelkAIDiscoveredLocalModel discovered(const PelkAIModelCatalogDocument &document, const QString &providerId,
                                      const QString &name, const QString &serverLabel, std::optional<qint64> size)
{
    const QString prefix = providerId + u'/';
    PelkAIDiscoveredLocalModel model;
    // The id is built from server and name even when a catalogue entry matches, so it does not
    // depend on what the catalogue calls the model.
    model.id = prefix + name;
    model.providerId = providerId;
    model.apiModelId = name;
    model.catalogMatch = catalogMatch(document, prefix, name);
    // A name unknown to the catalogue is shown with its server, as in "abc (Ollama)".
    model.displayName = model.catalogMatch ? model.catalogMatch->displayName : name + serverLabel;
    model.sizeBytes = size;
    return model;
}

} // namespace

// What each local server lists its installed models under.
const PelkAIModelRegistry::LocalServer PelkAIModelRegistry::ollamaServer{"/api/tags", "models", "name", "size", "ollama", " (Ollama)"};
// The null entry is the size member: no size is read from this server's list.
const PelkAIModelRegistry::LocalServer PelkAIModelRegistry::lmStudioServer{"/models", "data", "id", nullptr, "lmstudio", " (LM Studio)"};

// The network manager is only pointed to and may be null; get() then answers without sending. An
// empty clock means the system time.
PelkAIModelRegistry::PelkAIModelRegistry(std::optional<QString> cacheDirectory, std::optional<QString> remoteURLOverride,
                                         QNetworkAccessManager *network, Clock clock, PelkBundle bundle, QObject *parent)
    : QObject(parent),
      m_cacheDirectory(cacheDirectory ? *cacheDirectory : defaultCacheDirectory()),
      m_remoteURLOverride(std::move(remoteURLOverride)),
      m_network(network),
      m_clock(std::move(clock)),
      m_bundle(std::move(bundle))
{
    ensureCloudResources();
}

PelkAIModelRegistry::~PelkAIModelRegistry() = default;

PelkAIModelRegistry &PelkAIModelRegistry::shared()
{
    static PelkAIModelRegistry *instance = [] {
        auto *network = new QNetworkAccessManager;
        auto *registry = new PelkAIModelRegistry(std::nullopt, std::nullopt, network);
        // Children move with their parent, so the manager must be attached before the registry
        // changes threads.
        network->setParent(registry);
        if (QCoreApplication *app = QCoreApplication::instance())
            registry->moveToThread(app->thread());
        return registry;
    }();
    return *instance;
}

QString PelkAIModelRegistry::defaultCatalogURL()
{
    return QStringLiteral(PELK_AI_CATALOG_URL);
}

QString PelkAIModelRegistry::defaultCacheDirectory()
{
    return UserDataFolder::path() + QStringLiteral("/QuespoOn/AI");
}

QString PelkAIModelRegistry::resolvedCatalogURL(const std::optional<QString> &override)
{
    // Settings and environment are read again at each call, so a changed address counts from the
    // next sync without a restart. The order is override, environment, stored setting, built-in
    // address; blank ones are passed over, as is a stored value that is not a string.
    const QVariant stored = PelkUserDefaults::open()->value(QLatin1String(catalogURLDefaultsKey));
    const auto chosen = PelkTrimmedText::firstNonBlank(
        {override, qEnvironmentVariable(catalogURLEnvironmentVariable),
         stored.typeId() == QMetaType::QString ? std::optional(stored.toString()) : std::nullopt});
    return chosen ? *chosen : defaultCatalogURL();
}

QString PelkAIModelRegistry::modelsFilePath() const
{
    return m_cacheDirectory + u'/' + QLatin1String(modelsFileName);
}

QString PelkAIModelRegistry::metaFilePath() const
{
    return m_cacheDirectory + u'/' + QLatin1String(metaFileName);
}

QDateTime PelkAIModelRegistry::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

PelkAIModelCatalogDocument PelkAIModelRegistry::loadBundledFallback() const
{
    return loadBundledFallback(m_bundle, now());
}

PelkAIModelCatalogDocument PelkAIModelRegistry::loadBundledFallback(const PelkBundle &bundle, const QDateTime &now)
{
    ensureCloudResources();
    // A resource that is missing, unreadable or not a catalogue leads to the empty document below,
    // so the caller gets a document in each case.
    if (const std::optional<QString> path = bundle.resourcePath(QLatin1String(fallbackResourceName), QStringLiteral("json"))) {
        QFile file(*path);
        if (file.open(QIODevice::ReadOnly)) {
            if (std::optional<PelkAIModelCatalogDocument> document = PelkAIModelCatalogDocument::decode(file.readAll()))
                return *document;
        }
    }
    // It has a header but no models. Its lifetime of 21600 seconds is six hours.
    PelkAIModelCatalogDocument empty;
    empty.schemaVersion = 1;
    empty.catalogVersion = QStringLiteral("fallback");
    empty.updatedAt = PelkAIModelSyncMeta::timeText(now);
    empty.ttlSeconds = 21600;
    empty.source = defaultCatalogURL();
    return empty;
}

void PelkAIModelRegistry::runInOwnThread(std::function<void()> work)
{
    // In the registry's thread the work is done before this returns; from another thread it is
    // queued and needs that thread's event loop to run.
    if (QThread::currentThread() == thread())
        work();
    else
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

QFuture<PelkAIModelRegistry::Current> PelkAIModelRegistry::loadCurrent()
{
    // The work is stored in a std::function, which must be copyable, while QPromise is not; hence
    // the shared pointer.
    auto promise = std::make_shared<QPromise<Current>>();
    QFuture<Current> future = promise->future();
    promise->start();
    runInOwnThread([this, promise] {
        promise->addResult(loadCurrentNow());
        promise->finish();
    });
    return future;
}

PelkAIModelRegistry::Current PelkAIModelRegistry::loadCurrentNow()
{
    // Once both halves are set, the cache files are not read again by this object.
    if (m_inMemoryDocument && m_inMemoryMeta)
        return {*m_inMemoryDocument, *m_inMemoryMeta};

    std::optional<PelkAIModelSyncMeta> stored;
    if (const std::optional<QByteArray> bytes = AtomicFile::read(metaFilePath()))
        stored = PelkAIModelSyncMeta::decode(*bytes);
    std::optional<PelkAIModelCatalogDocument> cached;
    if (const std::optional<QByteArray> bytes = AtomicFile::read(modelsFilePath()))
        cached = PelkAIModelCatalogDocument::decode(*bytes);

    const QString address = resolvedCatalogURL(m_remoteURLOverride);
    // A cached file without models is treated like a missing one, so the bundled catalogue takes
    // its place.
    if (cached && !cached->models.isEmpty()) {
        // Built before the document is moved below, because it still reads the cached version
        // text. Without a stored state the check time is empty, which makes the next sync due.
        m_inMemoryMeta = stored ? *stored
                                : PelkAIModelSyncMeta(std::nullopt, std::nullopt, std::nullopt, address,
                                                      cached->catalogVersion, PelkAICatalogOrigin::localCache);
        m_inMemoryDocument = std::move(cached);
    } else {
        // A stored state describes the cached file, not the fallback.
        m_inMemoryDocument = loadBundledFallback();
        m_inMemoryMeta = PelkAIModelSyncMeta(std::nullopt, std::nullopt, std::nullopt, address,
                                             m_inMemoryDocument->catalogVersion, PelkAICatalogOrigin::bundled);
    }
    return {*m_inMemoryDocument, *m_inMemoryMeta};
}

QFuture<PelkAIModelRegistry::SyncResult> PelkAIModelRegistry::syncIfNeeded(bool force)
{
    auto promise = std::make_shared<QPromise<SyncResult>>();
    QFuture<SyncResult> future = promise->future();
    promise->start();
    runInOwnThread([this, promise, force] {
        startSync(force, [promise](SyncResult result) {
            promise->addResult(std::move(result));
            promise->finish();
        });
    });
    return future;
}

// Goes from the cheap tests to the request: due time, address, then the network. Each return path
// reports through done, with the catalogue in hand when nothing new was taken over.
void PelkAIModelRegistry::startSync(bool force, const std::function<void(SyncResult)> &done)
{
    const Current current = loadCurrentNow();
    const QString address = resolvedCatalogURL(m_remoteURLOverride);
    const QDateTime checkTime = now();
    // Captures by reference, so it may only be used before this function returns; the reply
    // handler below captures its own copies.
    const auto unchanged = [&] { done({current.document, current.meta, false}); };

    if (!force && current.meta.lastCheckedAt) {
        // A check time that cannot be parsed counts as no check at all, and the sync goes on.
        if (const std::optional<QDateTime> checked = PelkAIModelSyncMeta::parseTime(*current.meta.lastCheckedAt)) {
            const qint64 elapsedMs = checked->msecsTo(checkTime);
            // The longer of the two spans counts, so a zero or negative lifetime cannot cause
            // constant requests. With 21600 seconds the span is at least 21600000 ms, and a check
            // one hour ago, 3600000 ms, is still fresh.
            const qint64 intervalMs = std::max(current.document.ttlSeconds, minimumCheckIntervalSeconds) * 1000;
            // A check stamped in the future is due: a clock that was once
            // wrong must not hold updates back until that date.
            if (elapsedMs >= 0 && elapsedMs < intervalMs)
                return unchanged();
        }
    }
    // Only https, or http to this machine: the catalogue names the addresses
    // that users' keys are later sent to.
    const QUrl url(address, QUrl::StrictMode);
    if (!PelkRemoteAddress::isSafeRemoteURL(url))
        return unchanged();

    QList<std::pair<QByteArray, QByteArray>> headers{{"Accept", "application/json"}, {"User-Agent", userAgent}};
    // A forced sync leaves this header out, so the server has no tag to answer with 304 and sends
    // the full catalogue.
    if (!force && current.meta.etag && !current.meta.etag->isEmpty())
        headers.append({"If-None-Match", current.meta.etag->toUtf8()});
    // The time is fixed before sending, so the state records when the check began.
    const QString checkText = PelkAIModelSyncMeta::timeText(checkTime);

    get(url, catalogTimeoutMs, headers, [this, current, address, checkText, done](const HttpReply &reply) {
        // Tested first because get() also clears isHttp for a refused reply; the next test would
        // lose the reason for the refusal.
        if (reply.refused.refusal != PelkGuardedReply::Refusal::none)
            return done({current.document, current.meta, false, reply.refused});
        // The check time is not advanced on failure, so the next call tries again instead of
        // waiting out the interval.
        if (!reply.isHttp)
            return done({current.document, current.meta, false});
        // The catalogue is still current: only the check time and the address change. This has to
        // come before the 2xx test, which 304 would fail.
        if (reply.status == 304) {
            PelkAIModelSyncMeta meta = current.meta;
            meta.lastCheckedAt = checkText;
            meta.sourceUrl = address;
            persistMeta(meta);
            m_inMemoryMeta = meta;
            return done({current.document, meta, false});
        }
        if (!PelkHttpText::is2xx(reply.status))
            return done({current.document, current.meta, false});
        std::optional<PelkAIModelCatalogDocument> document = PelkAIModelCatalogDocument::decode(reply.body);
        // An answer that decodes but lists no models must not displace a catalogue that has some.
        if (!document || document->models.isEmpty())
            return done({current.document, current.meta, false});

        const PelkAIModelSyncMeta meta(reply.etag ? std::optional(QString::fromUtf8(*reply.etag)) : current.meta.etag,
                                       checkText, checkText, address, document->catalogVersion,
                                       PelkAICatalogOrigin::remote);
        // The state is written only beside the catalogue it describes.
        if (persistAtomic(reply.body, modelsFilePath()))
            persistMeta(meta);
        // Memory is updated even if writing failed. The new catalogue then serves until the
        // process ends, and the next start reads whatever the old files hold.
        m_inMemoryDocument = *document;
        m_inMemoryMeta = meta;
        done({*document, meta, true});
    });
}

void PelkAIModelRegistry::get(const QUrl &url, int timeoutMs, const QList<std::pair<QByteArray, QByteArray>> &headers,
                              std::function<void(const HttpReply &)> done)
{
    if (!m_network)
        return done({});
    QNetworkRequest request(url);
    // Qt aborts a transfer when no data moves for this long; it is not a limit on the total time.
    request.setTransferTimeout(timeoutMs);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // The request must be prepared before it is sent, whereas the watch needs the reply and so
    // follows.
    PelkGuardedReply::prepare(request);
    QNetworkReply *reply = m_network->get(request);
    const std::shared_ptr<const PelkGuardedReply::State> guard = PelkGuardedReply::watch(reply);
    // With the registry as context, the handler is dropped if the registry is destroyed first, and
    // done is then not called.
    connect(reply, &QNetworkReply::finished, this, [reply, guard, done = std::move(done)] {
        // A reply must not be deleted inside its own signal; this defers it to the event loop, so
        // the reads below are still valid.
        reply->deleteLater();
        HttpReply answer;
        answer.refused = *guard;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        answer.isHttp = guard->refusal == PelkGuardedReply::Refusal::none && status.isValid()
            && isCompleteAnswer(reply->error());
        answer.status = status.toInt();
        if (answer.isHttp) {
            answer.body = reply->readAll();
            // An absent header stays apart from an empty one, which rawHeader() alone could not
            // tell.
            if (reply->hasRawHeader("ETag"))
                answer.etag = reply->rawHeader("ETag");
        }
        done(answer);
    });
}

bool PelkAIModelRegistry::persistAtomic(const QByteArray &data, const QString &path) const
{
    // Creating a path that already exists succeeds, so this can run before each write.
    if (!QDir().mkpath(m_cacheDirectory))
        return false;
    // A failed write removes its temporary file and leaves the old file whole.
    return AtomicFile::write(path, data);
}

bool PelkAIModelRegistry::persistMeta(const PelkAIModelSyncMeta &meta) const
{
    return persistAtomic(meta.encoded(), metaFilePath());
}

QFuture<QList<PelkAIDiscoveredLocalModel>> PelkAIModelRegistry::discoverLocalModels(const QString &ollamaBaseURL,
                                                                                    const QString &lmStudioBaseURL)
{
    auto promise = std::make_shared<QPromise<QList<PelkAIDiscoveredLocalModel>>>();
    QFuture<QList<PelkAIDiscoveredLocalModel>> future = promise->future();
    promise->start();
    runInOwnThread([this, promise, ollamaBaseURL, lmStudioBaseURL] {
        // One shared snapshot serves both probes, so a sync that finishes between them cannot make
        // them match against different catalogues.
        auto document = std::make_shared<const PelkAIModelCatalogDocument>(loadCurrentNow().document);
        // The second probe starts from the first one's result, so Ollama models come first in the
        // list. A failed probe yields an empty list and does not stop the other.
        probe(ollamaServer, ollamaBaseURL, document, [this, promise, document, lmStudioBaseURL](QList<PelkAIDiscoveredLocalModel> found) {
            probe(lmStudioServer, lmStudioBaseURL, document, [promise, found](const QList<PelkAIDiscoveredLocalModel> &more) {
                promise->addResult(found + more);
                promise->finish();
            });
        });
    });
    return future;
}

void PelkAIModelRegistry::probe(const LocalServer &server, const QString &baseURL, const CatalogRef &document,
                                std::function<void(QList<PelkAIDiscoveredLocalModel>)> done)
{
    const std::optional<QUrl> url = probeURL(baseURL, server.path);
    if (!url)
        return done({});
    get(*url, probeTimeoutMs, {}, [server, document, done](const HttpReply &reply) {
        if (!reply.isHttp || !PelkHttpText::is2xx(reply.status))
            return done({});
        QList<PelkAIDiscoveredLocalModel> found;
        const bool wellFormed = forEachObjectIn(reply.body, server.listMember, [&](const Json::Object &entry) {
            // An entry without a usable name is skipped and the rest of the list is kept.
            const std::optional<QString> name = nonEmptyString(entry, server.nameMember);
            if (!name)
                return;
            std::optional<qint64> size;
            if (server.sizeMember) {
                if (const std::optional<Json::Value> value = entry.get(server.sizeMember))
                    size = wholeNumber(*value);
            }
            found.append(discovered(*document, QLatin1String(server.providerId), *name, QLatin1String(server.nameSuffix), size));
        });
        // Drops whatever was gathered when the list proved malformed, so the caller gets a full
        // result or none.
        done(wellFormed ? found : QList<PelkAIDiscoveredLocalModel>{});
    });
}
