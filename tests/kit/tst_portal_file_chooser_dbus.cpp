// The file chooser through the desktop's portal, against a stand-in portal on
// a connection of its own (as it would be in its own process) on the test's
// private bus. The stand-in is served on the test's thread: a caller that
// waited for it there would never see its answer, so each row also shows the
// caller's thread went on turning while the stand-in held its answer.
#include "foundation/PelkPortalFileChooser.h"

#include "AppProcessProbe.h"
#include "TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>
#include <QtTest>

using PelkTest::waitFor;

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");

struct ReceivedCall {
    QString method;
    QString caller;
    QString parentWindow;
    QString title;
    QVariantMap options;
    QString handle;
};

// (name, [(kind, pattern)]) read back from what the caller sent.
QList<QPair<QString, QList<QPair<uint, QString>>>> filtersOf(const QVariant &value)
{
    QList<QPair<QString, QList<QPair<uint, QString>>>> filters;
    const QDBusArgument arg = value.value<QDBusArgument>();
    // Reading with the wrong shape would go astray, so the signature is checked first. An option
    // that is absent or of another type ends here with an empty list, which the caller's size
    // check then reports.
    if (arg.currentSignature() != QLatin1String("a(sa(us))"))
        return filters;
    arg.beginArray();
    // Reading moves the argument's position, so each begin needs its matching end before the next
    // element. For the one filter "Markdown (*.md)" the outer loop turns once, and the inner loop
    // once for the rule (0, "*.md").
    while (!arg.atEnd()) {
        QPair<QString, QList<QPair<uint, QString>>> filter;
        arg.beginStructure();
        arg >> filter.first;
        arg.beginArray();
        while (!arg.atEnd()) {
            QPair<uint, QString> rule;
            arg.beginStructure();
            arg >> rule.first >> rule.second;
            arg.endStructure();
            filter.second.append(rule);
        }
        arg.endArray();
        arg.endStructure();
        filters.append(filter);
    }
    arg.endArray();
    return filters;
}

} // namespace

// Plays the portal's side. Qt exports the slots under the interface named in the class info, and
// both go through take(), which records the call and returns the request's path. The answer is a
// separate signal on that path: sent from inside take() when answerBeforeReply is set, otherwise
// when a test calls respond().
class StandInPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    explicit StandInPortal(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }

    QList<ReceivedCall> calls;
    // Answer inside the call, before its reply goes out: only a caller
    // subscribed before calling hears it.
    std::optional<std::pair<uint, QStringList>> answerBeforeReply;

    void respond(const QString &handle, uint code, const QStringList &uris) const
    {
        // No destination is set, so the bus hands the signal to whoever subscribed to it.
        QDBusMessage signal = QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"),
                                                         QStringLiteral("Response"));
        QVariantMap results;
        // Without URIs the key is left out altogether, so the row "no uris" shows a success code
        // with nothing under "uris".
        if (!uris.isEmpty())
            results.insert(QStringLiteral("uris"), uris);
        // The order is part of the signal's signature: first the code, an unsigned number, then
        // the map.
        signal << code << results;
        m_bus.send(signal);
    }

public Q_SLOTS:
    // The last parameter is not part of the D-Bus method: Qt fills it with the incoming message,
    // and take() reads the sender from it.
    QDBusObjectPath SaveFile(const QString &parentWindow, const QString &title, const QVariantMap &options,
                             const QDBusMessage &message)
    {
        return take(QStringLiteral("SaveFile"), parentWindow, title, options, message);
    }
    QDBusObjectPath OpenFile(const QString &parentWindow, const QString &title, const QVariantMap &options,
                             const QDBusMessage &message)
    {
        return take(QStringLiteral("OpenFile"), parentWindow, title, options, message);
    }

private:
    QDBusObjectPath take(const QString &method, const QString &parentWindow, const QString &title,
                         const QVariantMap &options, const QDBusMessage &message)
    {
        // Built with the chooser's own function, so it agrees with the chooser even if that
        // function were wrong; theRequestCarriesTheDialogsSettings() therefore checks the path by
        // hand. A caller ":1.42" appears in it as "1_42".
        const QString handle = PelkPortalFileChooser::requestPath(
            message.service(), options.value(QStringLiteral("handle_token")).toString());
        calls.append({method, message.service(), parentWindow, title, options, handle});
        if (answerBeforeReply)
            respond(handle, answerBeforeReply->first, answerBeforeReply->second);
        return QDBusObjectPath(handle);
    }

    // A copy of a QDBusConnection refers to the same connection, so answers go out under the
    // sender that owns the portal's name.
    QDBusConnection m_bus;
};

// Counts the Response signals the caller's connection is handed on a path.
class ResponseSpy : public QObject {
    Q_OBJECT

public:
    int seen = 0;

public Q_SLOTS:
    // Taking the raw message lets the slot accept a Response whatever its arguments are.
    void response(const QDBusMessage &) { ++seen; }
};

class TestPortalFileChooser : public QObject {
    Q_OBJECT

    struct Outcome {
        // Kept apart from the path, because a cancelled dialog also answers, with no path.
        bool answered = false;
        std::optional<QString> path;
        bool noPortal = false;
    };

    std::unique_ptr<QDBusConnection> m_portalBus;
    std::unique_ptr<StandInPortal> m_portal;

    static PelkPortalFileChooser::Request saveRequest()
    {
        PelkPortalFileChooser::Request request;
        request.save = true;
        request.title = QStringLiteral("Export");
        request.proposedName = QStringLiteral("PelkTask-Report-2026-03-14.md");
        request.folder = QStringLiteral("/srv/slow disk/reports");
        request.nameFilters = {QStringLiteral("Markdown (*.md)")};
        request.parentWindow = QStringLiteral("x11:4a0001c");
        return request;
    }

    // The callbacks write through a reference, so the outcome must live for as long as one of them
    // can still be called.
    static void ask(const PelkPortalFileChooser::Request &request, QObject *context, Outcome &outcome)
    {
        PelkPortalFileChooser::choose(
            request, context,
            [&outcome](const std::optional<QString> &path) {
                outcome.answered = true;
                outcome.path = path;
            },
            [&outcome] { outcome.noPortal = true; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs a session bus");
        if (QDBusConnection::sessionBus().interface()->activatableServiceNames().value().contains(kPortalService))
            QSKIP("this bus starts a real portal on demand");
        m_portalBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in portal")));
        m_portal = std::make_unique<StandInPortal>(*m_portalBus);
        // The object comes before the name: whoever finds the service on the bus also finds the
        // object to call.
        QVERIFY(m_portalBus->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), m_portal.get(),
                                            QDBusConnection::ExportAllSlots));
        QVERIFY(m_portalBus->registerService(kPortalService));
    }

    void init()
    {
        m_portal->calls.clear();
        m_portal->answerBeforeReply.reset();
    }

    void theRequestCarriesTheDialogsSettings()
    {
        QObject context;
        Outcome outcome;
        ask(saveRequest(), &context, outcome);
        QVERIFY(waitFor([&] { return m_portal->calls.size() == 1; }));
        const ReceivedCall &call = m_portal->calls.constFirst();
        QCOMPARE(call.method, QStringLiteral("SaveFile"));
        QCOMPARE(call.parentWindow, QStringLiteral("x11:4a0001c"));
        QCOMPARE(call.title, QStringLiteral("Export"));
        // The path the caller listened on before calling is the one the
        // portal builds from the caller's name and its token.
        QVERIFY(call.handle.startsWith(QStringLiteral("/org/freedesktop/portal/desktop/request/")
                                       + call.caller.mid(1).replace(QLatin1Char('.'), QLatin1Char('_'))
                                       + QLatin1Char('/')));
        QVERIFY(!call.options.value(QStringLiteral("handle_token")).toString().isEmpty());
        // sizeof counts the closing NUL, so 23 bytes are expected for the 22 characters of the
        // folder: the path is sent as bytes with its NUL, not as a string.
        QCOMPARE(call.options.value(QStringLiteral("current_folder")).toByteArray(),
                 QByteArray("/srv/slow disk/reports", sizeof("/srv/slow disk/reports")));
        QCOMPARE(call.options.value(QStringLiteral("current_name")).toString(),
                 QStringLiteral("PelkTask-Report-2026-03-14.md"));
        QCOMPARE(call.options.value(QStringLiteral("modal")).toBool(), true);
        const auto filters = filtersOf(call.options.value(QStringLiteral("filters")));
        QCOMPARE(filters.size(), 1);
        QCOMPARE(filters.constFirst().first, QStringLiteral("Markdown (*.md)"));
        // Kind 0 is a glob pattern in the portal's interface. The pattern is taken out of the
        // parentheses, while the filter's name keeps the whole text.
        QCOMPARE(filters.constFirst().second, (QList<QPair<uint, QString>>{{0u, QStringLiteral("*.md")}}));

        // Sent while the first request is still unanswered, and with neither a parent window nor a
        // proposed name.
        PelkPortalFileChooser::Request open;
        open.save = false;
        open.title = QStringLiteral("Import Workspace Backup");
        open.folder = QStringLiteral("/home/u");
        open.nameFilters = {QStringLiteral("JSON (*.json)")};
        ask(open, &context, outcome);
        QVERIFY(waitFor([&] { return m_portal->calls.size() == 2; }));
        const ReceivedCall &openCall = m_portal->calls.at(1);
        QCOMPARE(openCall.method, QStringLiteral("OpenFile"));
        QCOMPARE(openCall.parentWindow, QString());
        QVERIFY(!openCall.options.contains(QStringLiteral("current_name")));
        QCOMPARE(openCall.options.value(QStringLiteral("multiple")).toBool(), false);
        // Two calls in flight never share a request object.
        QVERIFY(openCall.handle != call.handle);
    }

    void theAnswerBecomesAPath_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<uint>("code");
        QTest::addColumn<QStringList>("uris");
        QTest::addColumn<bool>("beforeReply");
        QTest::addColumn<std::optional<QString>>("expected");

        // Stands for an answer without a path. The chooser must still call back in these rows,
        // since the test waits for it.
        const auto none = std::optional<QString>();
        // Decoded, %C3%A9 is one é in UTF-8, %23 is # and %3F is ?. The last two must stay in the
        // name and not start a fragment or a query.
        QTest::newRow("chosen, percent-encoded") << true << 0u
                                                 << QStringList{QStringLiteral("file:///srv/slow%20disk/r%C3%A9sum%C3%A9%23%3F.md")}
                                                 << false << std::optional<QString>(QStringLiteral("/srv/slow disk/résumé#?.md"));
        // "/srv/report" has no suffix, so saving adds the ".md" of the proposed name.
        QTest::newRow("a name without suffix gets the proposed one")
            << true << 0u << QStringList{QStringLiteral("file:///srv/report")} << false
            << std::optional<QString>(QStringLiteral("/srv/report.md"));
        // The same kind of name when opening: the file is already there under it, so nothing may
        // be added.
        QTest::newRow("an opened file keeps its name") << false << 0u << QStringList{QStringLiteral("file:///srv/backup")}
                                                       << false << std::optional<QString>(QStringLiteral("/srv/backup"));
        QTest::newRow("answered before the call returned")
            << true << 0u << QStringList{QStringLiteral("file:///tmp/early.md")} << true
            << std::optional<QString>(QStringLiteral("/tmp/early.md"));
        QTest::newRow("cancelled") << true << 1u << QStringList() << false << none;
        QTest::newRow("cancelled before the call returned") << true << 1u << QStringList() << true << none;
        // A URI comes along, but the code decides: anything other than 0 gives no path.
        QTest::newRow("ended otherwise") << true << 2u << QStringList{QStringLiteral("file:///tmp/x.md")} << false << none;
        QTest::newRow("not a file") << true << 0u << QStringList{QStringLiteral("https://example.org/x.md")} << false
                                    << none;
        // The path alone, "/x.md", would name a file on this machine, so the host must not be
        // dropped.
        QTest::newRow("a file on another host") << true << 0u << QStringList{QStringLiteral("file://elsewhere/x.md")}
                                                << false << none;
        // %00 decodes to a NUL, at which C file calls end a name: "/tmp/a" would be meant instead.
        QTest::newRow("a NUL in the name") << true << 0u << QStringList{QStringLiteral("file:///tmp/a%00b.md")} << false
                                           << none;
        QTest::newRow("no uris") << true << 0u << QStringList() << false << none;
    }

    void theAnswerBecomesAPath()
    {
        QFETCH(bool, save);
        QFETCH(uint, code);
        QFETCH(QStringList, uris);
        QFETCH(bool, beforeReply);
        QFETCH(std::optional<QString>, expected);

        // Must be set before ask(), as take() looks at it while the call is being handled.
        if (beforeReply)
            m_portal->answerBeforeReply = std::make_pair(code, uris);
        // The proposed name stays in place for the opening row too, which shows that it is not
        // used there.
        PelkPortalFileChooser::Request request = saveRequest();
        request.save = save;
        QObject context;
        Outcome outcome;
        int turns = 0;
        QTimer turning;
        connect(&turning, &QTimer::timeout, [&turns] { ++turns; });
        // A timer of zero fires whenever the event loop comes round, so the count shows whether
        // this thread goes on turning.
        turning.start(0);
        ask(request, &context, outcome);
        // Nothing is waited for inside the call.
        QVERIFY(!outcome.answered && !outcome.noPortal);
        QVERIFY(waitFor([&] { return m_portal->calls.size() == 1; }));
        if (!beforeReply) {
            // The stand-in holds its answer: the caller's thread goes on.
            const int heldAt = turns;
            // Counted from the moment the call arrived: held at 5, it waits for the ninth turn.
            QVERIFY(waitFor([&] { return turns > heldAt + 3; }));
            QVERIFY(!outcome.answered);
            // Someone else on the bus answering on the same path is not the
            // portal. The real answer goes out only once the caller's
            // connection has handed the forged one on, so it comes first.
            const QString handle = m_portal->calls.constFirst().handle;
            const QString request = QStringLiteral("org.freedesktop.portal.Request");
            ResponseSpy spy;
            // The empty service name lets the spy hear any sender, the forger included.
            QVERIFY(QDBusConnection::sessionBus().connect(QString(), handle, request, QStringLiteral("Response"), &spy,
                                                          SLOT(response(QDBusMessage))));
            QDBusConnection forger = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("forger"));
            QDBusMessage forged = QDBusMessage::createSignal(handle, request, QStringLiteral("Response"));
            // A complete success answer: were it believed, the outcome would be answered with
            // "/etc/forged".
            forged << 0u << QVariantMap{{QStringLiteral("uris"), QStringList{QStringLiteral("file:///etc/forged")}}};
            QVERIFY(forger.send(forged));
            QVERIFY(waitFor([&] { return spy.seen == 1; }));
            QVERIFY(!outcome.answered);
            m_portal->respond(handle, code, uris);
        }
        QVERIFY(waitFor([&] { return outcome.answered; }));
        QCOMPARE(outcome.path, expected);
        QVERIFY(!outcome.noPortal);
    }

    void aCallerGoneHearsNothing()
    {
        // Outlives the context below, so a callback that came after all would be seen here and not
        // write to a dead object.
        Outcome outcome;
        {
            QObject context;
            ask(saveRequest(), &context, outcome);
            QVERIFY(waitFor([&] { return m_portal->calls.size() == 1; }));
        }
        m_portal->respond(m_portal->calls.constFirst().handle, 0, {QStringLiteral("file:///tmp/late.md")});
        // A later call's answer arriving proves the first one's was delivered.
        QObject context;
        Outcome later;
        ask(saveRequest(), &context, later);
        QVERIFY(waitFor([&] { return m_portal->calls.size() == 2; }));
        // The bus keeps the order of messages between two connections, so this answer cannot
        // overtake the late one. A cancel is enough, as it sets answered too.
        m_portal->respond(m_portal->calls.at(1).handle, 1, {});
        QVERIFY(waitFor([&] { return later.answered; }));
        QVERIFY(!outcome.answered && !outcome.noPortal);
    }

    void withoutAPortalTheToolkitsDialogIsUsed()
    {
        // Gives up the name alone; the object stays registered on its connection.
        QVERIFY(m_portalBus->unregisterService(kPortalService));
        QObject context;
        Outcome outcome;
        ask(saveRequest(), &context, outcome);
        // The fallback is not called from inside choose() either, but later from the event loop.
        QVERIFY(!outcome.noPortal);
        QVERIFY(waitFor([&] { return outcome.noPortal; }));
        QVERIFY(!outcome.answered);
        QVERIFY(m_portal->calls.isEmpty());
        // init() does not take the name again, so it is done here for whatever runs next.
        QVERIFY(m_portalBus->registerService(kPortalService));
    }
};

QTEST_GUILESS_MAIN(TestPortalFileChooser)
#include "tst_portal_file_chooser_dbus.moc"
