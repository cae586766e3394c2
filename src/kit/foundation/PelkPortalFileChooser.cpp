/*
 * Asks the desktop portal over D-Bus for one file and turns the answer into a local path. choose()
 * builds a PortalCall, which subscribes to the Response signal, sends SaveFile or OpenFile without
 * waiting, and then meets two events in either order: the reply to the call, which tells who the
 * portal is, and the signal with the user's choice. A signal that comes first is held until the
 * reply has named its sender. The functions in the public namespace build the request path and
 * options and check the returned URI; they need no running call.
 */
#include "PelkPortalFileChooser.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kObject = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kChooser = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kResponse = QStringLiteral("Response");

// One pattern of a filter: (0, "*.md") is a glob, (1, "text/csv") a type.
struct FilterRule {
    uint kind = 0;
    QString pattern;
};
// (name shown, its rules): the portal's a(sa(us)).
struct Filter {
    QString name;
    QList<FilterRule> rules;
};

// The field order here fixes the D-Bus signature (us); the reader below must take the fields in
// the same order.
QDBusArgument &operator<<(QDBusArgument &argument, const FilterRule &rule)
{
    argument.beginStructure();
    argument << rule.kind << rule.pattern;
    argument.endStructure();
    return argument;
}
const QDBusArgument &operator>>(const QDBusArgument &argument, FilterRule &rule)
{
    argument.beginStructure();
    argument >> rule.kind >> rule.pattern;
    argument.endStructure();
    return argument;
}
// The nested list goes through the FilterRule operators, which gives (sa(us)) for one filter.
QDBusArgument &operator<<(QDBusArgument &argument, const Filter &filter)
{
    argument.beginStructure();
    argument << filter.name << filter.rules;
    argument.endStructure();
    return argument;
}
const QDBusArgument &operator>>(const QDBusArgument &argument, Filter &filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.rules;
    argument.endStructure();
    return argument;
}

} // namespace

// Q_DECLARE_METATYPE specialises a Qt template and so must stand at global scope, which is why the
// unnamed namespace is closed before it and opened again after.
Q_DECLARE_METATYPE(FilterRule)
Q_DECLARE_METATYPE(Filter)

namespace {

// The static initialiser makes the registration run once however often this is called. It must
// come before a filter list is marshalled, since QtDBus cannot send a type it has no operators
// for.
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<FilterRule>();
        qDBusRegisterMetaType<QList<FilterRule>>();
        qDBusRegisterMetaType<Filter>();
        qDBusRegisterMetaType<QList<Filter>>();
        return true;
    }();
    Q_UNUSED(registered);
}

// Takes the patterns from the first pair of brackets and keeps the whole text as the name: "Images
// (*.png *.jpg)" gives the rules (0, "*.png") and (0, "*.jpg"). Without brackets the text itself
// is split, so "*.md" is both name and pattern; empty brackets give a filter with no rules.
Filter filterFrom(const QString &nameFilter)
{
    Filter filter{nameFilter, {}};
    static const QRegularExpression bracketed(QStringLiteral("\\(([^)]*)\\)"));
    const QRegularExpressionMatch match = bracketed.match(nameFilter);
    const QString patterns = match.hasMatch() ? match.captured(1) : nameFilter;
    for (const QString &pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        filter.rules.append({0, pattern});
    return filter;
}

// With "report.md" proposed, "/tmp/notes" becomes "/tmp/notes.md", while "/tmp/notes.txt" stays as
// the user typed it. Only the last suffix counts: "a.tar.gz" would add ".gz".
QString withProposedSuffix(const QString &path, const QString &proposedName)
{
    const QString suffix = QFileInfo(proposedName).suffix();
    if (suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + suffix;
}

// Starts at 1 and grows with each call, so that two requests of this process never share a request
// path.
quint64 nextToken()
{
    static quint64 serial = 0;
    return ++serial;
}

// One call in flight. It lives until the portal answers (or the caller's
// context goes, taking it along as its child).
class PortalCall final : public QObject {
    Q_OBJECT
public:
    PortalCall(QDBusConnection connection, PelkPortalFileChooser::Request request,
               PelkPortalFileChooser::Chosen chosen, std::function<void()> noPortal, QObject *context)
        : QObject(context)
        , m_connection(std::move(connection))
        , m_request(std::move(request))
        , m_chosen(std::move(chosen))
        , m_noPortal(std::move(noPortal))
    {
    }

    void start()
    {
        const QString token = QStringLiteral("pelktask%1").arg(nextToken());
        // Subscribed before the call, on the path the portal will use, so an
        // answer sent before the call's reply is not missed. No service is
        // named: naming one would make Qt look up its owner, a blocking call.
        m_expectedPath = PelkPortalFileChooser::requestPath(m_connection.baseService(), token);
        listen(m_expectedPath);
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kObject, kChooser,
                                                           m_request.save ? QStringLiteral("SaveFile")
                                                                          : QStringLiteral("OpenFile"));
        call << m_request.parentWindow << m_request.title << PelkPortalFileChooser::options(m_request, token);
        // The watcher is a child of this call, so a context that goes away takes the pending reply
        // with it and no callback runs.
        auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, &PortalCall::callReturned);
    }

private Q_SLOTS:
    // Must stay a slot with this exact signature, because listen() and finish() name it in a
    // SLOT() string that is looked up at run time.
    void response(const QDBusMessage &signal)
    {
        if (m_portal.isEmpty()) {
            // Before the call's reply: who sent it is not known yet.
            m_early.append(signal);
            return;
        }
        // Only the portal that took the call may answer it.
        if (signal.service() != m_portal || !m_paths.contains(signal.path()))
            return;
        const QList<QVariant> args = signal.arguments();
        if (args.size() < 2)
            return;
        // Code 0 means the user picked something; with any other code `path` stays empty and the
        // caller is told that nothing was chosen.
        const uint code = args.at(0).toUInt();
        const QVariantMap results = qdbus_cast<QVariantMap>(args.at(1));
        std::optional<QString> path;
        if (code == 0) {
            path = PelkPortalFileChooser::pathFromUris(results.value(QStringLiteral("uris")).toStringList());
            if (path && m_request.save)
                path = withProposedSuffix(*path, m_request.proposedName);
        }
        // finish() goes first because the callback may delete the context and with it this object;
        // no member is touched once the callback returns.
        finish();
        m_chosen(path);
    }

private:
    // m_paths keeps one subscription per path, so a reply that names the expected path adds
    // nothing. The same list tells response() which paths to accept and finish() what to
    // disconnect.
    void listen(const QString &path)
    {
        if (m_paths.contains(path))
            return;
        m_paths.append(path);
        m_connection.connect(QString(), path, kRequest, kResponse, this, SLOT(response(QDBusMessage)));
    }

    void callReturned(QDBusPendingCallWatcher *watcher)
    {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() != QDBusMessage::ReplyMessage) {
            // No portal, or one without a file chooser: the toolkit's dialog.
            finish();
            m_noPortal();
            return;
        }
        // Must be set before the held signals are replayed below: while it is empty, response()
        // would only put them back into m_early.
        m_portal = reply.service();
        // A portal older than handle_token answers on a path of its own.
        const QList<QVariant> args = reply.arguments();
        if (!args.isEmpty())
            listen(qdbus_cast<QDBusObjectPath>(args.constFirst()).path());
        // Replays the held signals through the same checks as later ones. The first accepted
        // answer sets m_done, and its callback may have deleted this object, so both are looked at
        // before each further signal.
        const QList<QDBusMessage> early = std::exchange(m_early, {});
        QPointer<PortalCall> alive(this);
        for (const QDBusMessage &signal : early) {
            if (!alive || m_done)
                return;
            response(signal);
        }
    }

    // Ends the call for both outcomes. The arguments of disconnect() must match those in listen(),
    // and deletion is deferred because this runs inside the object's own slots.
    void finish()
    {
        m_done = true;
        for (const QString &path : std::as_const(m_paths))
            m_connection.disconnect(QString(), path, kRequest, kResponse, this, SLOT(response(QDBusMessage)));
        deleteLater();
    }

    QDBusConnection m_connection;
    PelkPortalFileChooser::Request m_request;
    PelkPortalFileChooser::Chosen m_chosen;
    std::function<void()> m_noPortal;
    QString m_expectedPath;
    QStringList m_paths;
    // Bus name of whoever replied to the call; empty means that the reply has not come yet.
    QString m_portal;
    QList<QDBusMessage> m_early;
    bool m_done = false;
};

} // namespace

namespace PelkPortalFileChooser {

// Follows the portal's rule for request handles: ":1.42" with "pelktask1" gives
// ".../request/1_42/pelktask1". The result must match the portal's own path exactly, or the early
// subscription hears nothing.
QString requestPath(const QString &uniqueName, const QString &token)
{
    QString sender = uniqueName.startsWith(QLatin1Char(':')) ? uniqueName.mid(1) : uniqueName;
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') + token;
}

QVariantMap options(const Request &request, const QString &token)
{
    // Called here as well as in choose(), since this function can be used on its own and puts
    // filter lists into variants.
    registerTypes();
    QVariantMap o;
    o.insert(QStringLiteral("handle_token"), token);
    o.insert(QStringLiteral("modal"), true);
    if (!request.folder.isEmpty()) {
        // The portal takes the folder as bytes in the file system's encoding with a closing NUL,
        // not as a string: "/tmp" is sent as 5 bytes.
        QByteArray folder = QFile::encodeName(request.folder);
        folder.append('\0');
        o.insert(QStringLiteral("current_folder"), folder);
    }
    if (request.save && !request.proposedName.isEmpty())
        o.insert(QStringLiteral("current_name"), request.proposedName);
    // One file is all that is wanted, since pathFromUris() reads just the first URI.
    if (!request.save)
        o.insert(QStringLiteral("multiple"), false);
    QList<Filter> filters;
    for (const QString &nameFilter : request.nameFilters)
        filters.append(filterFrom(nameFilter));
    if (!filters.isEmpty()) {
        o.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
        // Preselects the first filter; it is the same value as the list's first entry, as the
        // portal expects a current filter to be one of those offered.
        o.insert(QStringLiteral("current_filter"), QVariant::fromValue(filters.constFirst()));
    }
    return o;
}

std::optional<QString> pathFromUris(const QStringList &uris)
{
    if (uris.isEmpty())
        return std::nullopt;
    // Strict mode makes a malformed URI invalid, where the tolerant default would try to repair it
    // into some other path.
    const QUrl url(uris.constFirst(), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    // A file on another host would become a "//host/…" path here.
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
        return std::nullopt;
    const QString path = url.toLocalFile();
    // Decoding can bring in a NUL from "%00", at which system calls would cut the path short.
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
        return std::nullopt;
    return path;
}

void choose(const Request &request, QObject *context, Chosen chosen, std::function<void()> noPortal,
            const QString &busConnectionName)
{
    registerTypes();
    // A name refers to a connection opened earlier under that name; an unknown one counts as not
    // connected and leads to noPortal.
    QDBusConnection connection = busConnectionName.isEmpty() ? QDBusConnection::sessionBus()
                                                             : QDBusConnection(busConnectionName);
    if (!connection.isConnected()) {
        // Here noPortal runs before choose() returns; in callReturned() it runs later, from the
        // event loop.
        noPortal();
        return;
    }
    // No pointer is kept: the call belongs to `context` and deletes itself in finish().
    auto *call = new PortalCall(connection, request, std::move(chosen), std::move(noPortal), context);
    call->start();
}

} // namespace PelkPortalFileChooser

#include "PelkPortalFileChooser.moc"
