// The credits views' presenters: the spending summary, the caps editor, the
// sign-in block, the wallet and the header pill, as tables over account
// states, and their actions against a real account store talking to a
// scripted loopback gateway (what was sent is read off the wire).
#include "CreditsViewFixture.h"
#include "ai/PelkAppBudgetEditorPresenter.h"
#include "ai/PelkAISettingsCreditsPresenter.h"
#include "ai/PelkAppBudgetSummaryPresenter.h"
#include "ai/PelkCreditsAuthBlockPresenter.h"
#include "ai/PelkCreditsColors.h"
#include "ai/PelkCreditsHeaderPillPresenter.h"
#include "ai/PelkCreditsUIFormatter.h"
#include "ai/PelkCreditsWalletPresenter.h"
#include "design/PelkSymbols.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using PelkTest::BudgetBuilder;
using PelkTest::ProfileBuilder;

// Feeds account data to the credits presenters and checks the texts, colour names and flags they
// offer to the views. Most table tests hand over a snapshot built by the helpers below, with no
// store or network. Tests of actions use a rig instead: a store signs in against a local fake
// server, a presenter is attached to it, and the test reads the state object, the answer and the
// recorded requests. Actions that talk to the server return futures, which must be awaited before
// their results are checked.
Q_DECLARE_METATYPE(PelkCreditsAccountSnapshot)
Q_DECLARE_METATYPE(std::optional<PelkAppBudgetStatus>)

namespace {

// Health is passed in and not worked out from the warnings. A row whose profile has warnings must
// therefore name a matching health itself, or the dot stays healthy beside them.
PelkCreditsAccountSnapshot signedIn(const PelkCreditAccountProfile &profile,
                                    PelkCreditsHealthStatus health = PelkCreditsHealthStatus::healthy)
{
    PelkCreditsAccountSnapshot s;
    s.isSignedIn = true;
    s.profile = profile;
    s.healthStatus = health;
    s.currentAppName = QStringLiteral("PelkTask");
    // Budget and warnings exist both in the profile and in the snapshot, so they are copied to
    // keep the two in step.
    s.currentAppBudget = profile.currentAppBudget;
    s.budgetWarnings = profile.budgetWarnings.value_or(QList<PelkBudgetWarning>());
    return s;
}

// All other fields keep their defaults, and tests switch on single flags from here, for example
// signed in but still without a profile.
PelkCreditsAccountSnapshot signedOut()
{
    PelkCreditsAccountSnapshot s;
    s.currentAppName = QStringLiteral("PelkTask");
    return s;
}

QVariantMap at(const QVariantList &list, int i)
{
    // An index past the end gives an empty map, so a missing row fails the comparison that follows
    // and does not abort the program.
    return list.value(i).toMap();
}

// A caps editor over a store signed in with this profile.
struct EditorRig {
    // Members are destroyed in reverse order: the editor goes first, then the state and the store
    // it points to.
    PelkTest::CreditsRig rig;
    PelkBudgetEditorUIState state;
    PelkAppBudgetEditorPresenter editor;
    explicit EditorRig(const PelkCreditAccountProfile &profile, PelkLanguage language = PelkLanguage::en)
    {
        // Signing in comes first, so the editor finds a loaded profile as soon as it is given the
        // store.
        rig.signIn(profile);
        editor.setLanguage(language);
        editor.setStore(rig.store.get());
        editor.setUiState(&state);
    }
};

QString host()
{
    // Expected texts take the host from the formatter, so they follow it when it changes.
    return PelkCreditsUIFormatter::portalHost();
}

} // namespace

class CreditsPresentersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // This runs once, before the first test, so all tests share the same time zone.
    void initTestCase() { qputenv("TZ", "Europe/Istanbul"); }
    // Qt Test calls init and cleanup around each row of a table too, so no row sees settings left
    // by the one before.
    void init() { m_sandbox = std::make_unique<PelkTest::CreditsSandbox>(); }
    void cleanup() { m_sandbox.reset(); }

    // --- Spending summary ------------------------------------------------------

    void summary_data()
    {
        QTest::addColumn<std::optional<PelkAppBudgetStatus>>("budget");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("badgeToken");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("todayBar");   // empty: no bar
        QTest::addColumn<double>("todayFill");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("monthBar");
        QTest::newRow("no caps") << std::optional(BudgetBuilder().daily(std::nullopt, 3).monthly(std::nullopt, 40).build())
                                 << "" << "" << "3 cr · No cap" << "" << 0.0 << "40 cr · No cap" << "";
        // A cap of 0 reads exactly like a missing one: "No cap" and no bar.
        QTest::newRow("caps of 0") << std::optional(BudgetBuilder().daily(0.0, 3).monthly(0.0, 40.25).build())
                                   << "" << "" << "3 cr · No cap" << "" << 0.0 << "40.25 cr · No cap" << "";
        // Without a ratio from the gateway the share is spent / cap: 12.5 / 50 is 25% and still
        // green, while 850 / 1000 is 85% and already a warning.
        QTest::newRow("12.5 of 50, green") << std::optional(BudgetBuilder().daily(50.0, 12.5).monthly(1000.0, 850).build())
                                           << "" << "" << "12.5 / 50 cr (25%)" << "success" << 0.25
                                           << "850 / 1,000 cr (85%)" << "warning";
        // A ratio sent by the gateway replaces the division, so 10 of 50 shows 120% and not 20%.
        // The bar stops at full, 1.0, and the text stops at 999% although 12.0 would be 1200%.
        QTest::newRow("gateway ratio 1.2 wins over the amounts")
            << std::optional(BudgetBuilder().daily(50.0, 10, 1.2).monthly(100.0, 10, 12.0).build())
            << "" << "" << "10 / 50 cr (120%)" << "danger" << 1.0 << "10 / 100 cr (999%)" << "danger";
        // The badge and the bar have different sources: the exceeded flag sets the badge, while
        // the bar's colour follows the ratio and stays green at 0.5.
        QTest::newRow("exceeded with ratio 0.5") << std::optional(BudgetBuilder().daily(50.0, 25, 0.5).exceeded().build())
                                                 << "Cap Reached" << "danger" << "25 / 50 cr (50%)" << "success" << 0.5
                                                 << "0 cr · No cap" << "";
        // When both flags are set, the exceeded badge wins over the near one.
        QTest::newRow("near and exceeded") << std::optional(BudgetBuilder().daily(50.0, 25).nearLimit().exceeded().build())
                                           << "Cap Reached" << "danger" << "25 / 50 cr (50%)" << "success" << 0.5
                                           << "0 cr · No cap" << "";
        QTest::newRow("near cap") << std::optional(BudgetBuilder().daily(10.0, 9).nearLimit().build())
                                  << "Near Cap" << "warning" << "9 / 10 cr (90%)" << "warning" << 0.9 << "0 cr · No cap" << "";
        // 5 / 1000 is 0.5%, which the text rounds up to 1%, while the bar keeps the exact 0.005.
        QTest::newRow("0.5 percent rounds away from zero")
            << std::optional(BudgetBuilder().daily(1000.0, 5).build())
            << "" << "" << "5 / 1,000 cr (1%)" << "success" << 0.005 << "0 cr · No cap" << "";
    }
    void summary()
    {
        QFETCH(std::optional<PelkAppBudgetStatus>, budget);
        QFETCH(QString, badge);
        QFETCH(QString, badgeToken);
        QFETCH(QString, today);
        QFETCH(QString, todayBar);
        QFETCH(double, todayFill);
        QFETCH(QString, month);
        QFETCH(QString, monthBar);
        PelkAppBudgetSummaryPresenter summary;
        summary.setLanguage(PelkLanguage::en);
        // Each row of the table holds a budget, so the optional can be dereferenced.
        summary.setSnapshot(signedIn(ProfileBuilder().budget(*budget).build()));
        QVERIFY(summary.hasBudget());
        QCOMPARE(summary.title(), QStringLiteral("PelkTask Spending"));
        QCOMPARE(summary.badgeText(), badge);
        QCOMPARE(summary.badgeToken(), badgeToken);
        const QVariantList rows = summary.rows();
        // There are two rows whether or not caps exist, today first and the month second; views
        // can rely on these positions.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(at(rows, 0).value("title").toString(), QStringLiteral("Today"));
        QCOMPARE(at(rows, 0).value("valueText").toString(), today);
        // An empty bar colour in the table means that no bar is expected, so the same column also
        // gives the expected capped flag.
        QCOMPARE(at(rows, 0).value("capped").toBool(), !todayBar.isEmpty());
        QCOMPARE(at(rows, 0).value("barToken").toString(), todayBar);
        QCOMPARE(at(rows, 0).value("barFill").toDouble(), todayFill);
        QCOMPARE(at(rows, 1).value("title").toString(), QStringLiteral("This Month"));
        QCOMPARE(at(rows, 1).value("valueText").toString(), month);
        QCOMPARE(at(rows, 1).value("barToken").toString(), monthBar);
    }

    void summaryWithoutBudgetStillShowsWarnings()
    {
        PelkAppBudgetSummaryPresenter summary;
        summary.setLanguage(PelkLanguage::tr);
        // The three warnings cover the severity rule: "CRITICAL" matches in spite of its capitals,
        // while a blank severity and "info" both fall back to the ordinary warning look.
        summary.setSnapshot(signedIn(ProfileBuilder().warning("CRITICAL", "Daily cap hit").warning("", "Close to cap")
                                         .warning("info", "FYI").build()));
        // Warnings do not depend on a budget: the rows are gone, but all three messages must
        // remain.
        QVERIFY(!summary.hasBudget());
        QCOMPARE(summary.badgeText(), QString());
        QVERIFY(summary.rows().isEmpty());
        QCOMPARE(summary.title(), QStringLiteral("PelkTask Harcaması"));
        QCOMPARE(summary.noCapText(), QStringLiteral("PelkTask için henüz harcama limiti tanımlanmadı."));
        const QVariantList warnings = summary.warnings();
        QCOMPARE(warnings.size(), 3);
        QCOMPARE(at(warnings, 0).value("symbol").toString(), QStringLiteral("exclamationmark.octagon.fill"));
        QCOMPARE(at(warnings, 0).value("token").toString(), QStringLiteral("danger"));
        QCOMPARE(at(warnings, 0).value("message").toString(), QStringLiteral("Daily cap hit"));
        for (int i : {1, 2}) {
            QCOMPARE(at(warnings, i).value("symbol").toString(), QStringLiteral("exclamationmark.triangle.fill"));
            QCOMPARE(at(warnings, i).value("token").toString(), QStringLiteral("warning"));
        }
        // Changing the language alone is enough to change the texts; the snapshot is not set
        // again.
        summary.setLanguage(PelkLanguage::en);
        QCOMPARE(summary.noCapText(), QStringLiteral("No spending cap configured for PelkTask yet."));
    }

    void summaryTurkishRow()
    {
        // The cap comes before the amount spent. With no gateway ratio the share is 2.5 / 1500,
        // about 0.17%, which rounds to 0%. Turkish turns the separators round and uses its own
        // unit.
        const PelkBudgetSpendingRow row = PelkAppBudgetSummaryPresenter::spendingRow(
            QStringLiteral("Bugün"), 1500.0, 2.5, std::nullopt, PelkLanguage::tr);
        QCOMPARE(row.valueText, QStringLiteral("2,5 / 1.500 kr (0%)"));
    }

    // --- Caps editor -------------------------------------------------------------

    void editorHydratesOnOpening()
    {
        EditorRig t(ProfileBuilder().budget(BudgetBuilder().daily(25.0, 1).monthly(12.5, 1).build()).build());
        // The names bind by reference to the rig's members in the order they are declared, so
        // nothing is copied and reordering those members would mix up the names.
        auto &[rig, state, editor] = t;
        QCOMPARE(editor.chevronSymbol(), QStringLiteral("chevron.right"));
        QCOMPARE(editor.toggleText(), QStringLiteral("Edit"));
        QVERIFY(editor.showsClear());
        // Messages from an earlier session are planted while the editor is closed; opening it must
        // remove both.
        state.setSavedNotice(QStringLiteral("old notice"));
        state.setValidationError(QStringLiteral("old error"));
        editor.toggle();
        QVERIFY(state.isExpanded());
        // The fields are filled in the editable form, not the display form: 25 stays whole and
        // 12.5 gets two decimals.
        QCOMPARE(state.dailyLimitText(), QStringLiteral("25"));
        QCOMPARE(state.monthlyLimitText(), QStringLiteral("12.50"));
        QCOMPARE(editor.messageText(), QString());
        QCOMPARE(editor.chevronSymbol(), QStringLiteral("chevron.down"));
        QCOMPARE(editor.toggleText(), QStringLiteral("Hide"));
        // Collapsing keeps what was typed; opening again refills it.
        state.setDailyLimitText(QStringLiteral("7"));
        editor.toggle();
        QCOMPARE(state.dailyLimitText(), QStringLiteral("7"));
        editor.toggle();
        QCOMPARE(state.dailyLimitText(), QStringLiteral("25"));
    }

    void editorOpenedByAHost_data()
    {
        // The order a host's properties arrive in must not matter.
        QTest::addColumn<QString>("order");
        // The editor may open only when the state, the store and the host's flag are all present.
        // Each of the three gets a turn at arriving last.
        QTest::newRow("flag last") << "state,store,flag";
        QTest::newRow("flag first") << "flag,state,store";
        QTest::newRow("store last") << "flag,store,state";
    }
    void editorOpenedByAHost()
    {
        QFETCH(QString, order);
        PelkTest::CreditsRig rig;
        rig.signIn(ProfileBuilder().budget(BudgetBuilder().daily(25.0, 1).build()).build());
        PelkBudgetEditorUIState state;
        PelkAppBudgetEditorPresenter editor;
        QVERIFY(editor.showsHeader());
        for (const QString &step : order.split(u',')) {
            // Checked before each step, this shows that two of the three are not enough, so the
            // last one is what opens the editor.
            QVERIFY(!state.isExpanded());
            if (step == u"state")
                editor.setUiState(&state);
            else if (step == u"store")
                editor.setStore(rig.store.get());
            else
                editor.setOpenedByHost(true);
        }
        // Open and filled, as if its own header had been clicked, and no header to click.
        QVERIFY(state.isExpanded());
        QCOMPARE(state.dailyLimitText(), QStringLiteral("25"));
        // A host that opens the block brings its own control for it, so the block hides the header
        // that could close it.
        QVERIFY(!editor.showsHeader());
        // A standalone block still starts closed.
        PelkBudgetEditorUIState standaloneState;
        PelkAppBudgetEditorPresenter standalone;
        standalone.setStore(rig.store.get());
        standalone.setUiState(&standaloneState);
        QVERIFY(!standaloneState.isExpanded());
        QVERIFY(standalone.showsHeader());
    }

    void editorWithoutBudget()
    {
        EditorRig t(ProfileBuilder().build(), PelkLanguage::tr);
        auto &[rig, state, editor] = t;
        // With no caps on the account there is nothing to clear, and the fields open empty.
        QVERIFY(!editor.showsClear());
        editor.toggle();
        QCOMPARE(state.dailyLimitText(), QString());
        QCOMPARE(state.monthlyLimitText(), QString());
        QCOMPARE(editor.placeholder(), QStringLiteral("Limitsiz"));
        QCOMPARE(editor.dailyLabel(), QStringLiteral("Günlük Limit (kr)"));
    }

    void editorSends_data()
    {
        QTest::addColumn<QString>("daily");
        QTest::addColumn<QString>("monthly");
        QTest::addColumn<QJsonValue>("sentDaily");
        QTest::addColumn<QJsonValue>("sentMonthly");
        // A field without a cap must be sent as an explicit JSON null. A missing key would read as
        // undefined, which does not equal null, and the comparison would fail.
        QTest::newRow("empty and 0: both absent") << "" << "0" << QJsonValue(QJsonValue::Null) << QJsonValue(QJsonValue::Null);
        QTest::newRow("grouped with spaces") << " 1 500 " << "" << QJsonValue(1500) << QJsonValue(QJsonValue::Null);
        QTest::newRow("decimal comma") << "2,5" << "12.50" << QJsonValue(2.5) << QJsonValue(12.5);
    }
    void editorSends()
    {
        QFETCH(QString, daily);
        QFETCH(QString, monthly);
        QFETCH(QJsonValue, sentDaily);
        QFETCH(QJsonValue, sentMonthly);
        EditorRig t(ProfileBuilder().build());
        auto &[rig, state, editor] = t;
        // The answer has to be in place before the save sends its request.
        rig.server.setReply("PUT", "/v1/app-budgets", PelkFakeHttpServer::Reply::json(200, "{}"));
        // Opening comes before typing, because opening refills both fields from the account and
        // would wipe the text.
        editor.toggle();
        state.setDailyLimitText(daily);
        state.setMonthlyLimitText(monthly);
        QVERIFY(PelkTest::await(editor.save()));
        QCOMPARE(editor.messageText(), QStringLiteral("App limits updated."));
        QCOMPARE(editor.messageToken(), QStringLiteral("success"));
        // The field keeps " 1 500 " as it was typed; only the request carries the number 1500.
        QCOMPARE(state.dailyLimitText(), daily); // the typed text stays
        QList<PelkFakeHttpServer::Request> puts;
        // Signing in has sent requests of its own, and so may a reload, so the list is narrowed to
        // the saves before counting.
        for (const auto &request : rig.server.requests())
            if (request.method == "PUT")
                puts.append(request);
        QCOMPARE(puts.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(puts.first().body).object();
        QCOMPARE(body.value("app").toString(), QStringLiteral("PelkTask"));
        QCOMPARE(body.value("daily_limit_credits"), sentDaily);
        QCOMPARE(body.value("monthly_limit_credits"), sentMonthly);
        // The low-balance threshold is not part of this editor, and a save must not mention it,
        // not even as null.
        QVERIFY(!body.contains("low_balance_threshold_credits"));
    }

    void editorRefusesLettersAndSendsNothing_data()
    {
        QTest::addColumn<QString>("daily");
        QTest::addColumn<QString>("monthly");
        // One bad field is enough to stop the save, even when the other one holds a valid number.
        QTest::newRow("daily") << "abc" << "10";
        QTest::newRow("monthly") << "10" << "ten";
        QTest::newRow("negative") << "-3" << "";
    }
    void editorRefusesLettersAndSendsNothing()
    {
        QFETCH(QString, daily);
        QFETCH(QString, monthly);
        EditorRig t(ProfileBuilder().build());
        auto &[rig, state, editor] = t;
        // The count is taken after signing in, so only requests caused by the save attempt could
        // raise it.
        const int before = rig.server.requestCount();
        editor.toggle();
        // The old success notice is planted after opening, since opening would clear it. The
        // refused save has to remove it, or success and error would stand side by side.
        state.setSavedNotice(QStringLiteral("App limits updated."));
        state.setDailyLimitText(daily);
        state.setMonthlyLimitText(monthly);
        QVERIFY(!PelkTest::await(editor.save()));
        QCOMPARE(editor.messageText(),
                 QStringLiteral("Enter valid non-negative numbers (or leave blank for unlimited)."));
        QCOMPARE(editor.messageToken(), QStringLiteral("danger"));
        QCOMPARE(state.savedNotice(), QString());
        QCOMPARE(state.dailyLimitText(), daily);
        // One turn of the event loop lets a request that was wrongly started reach the server
        // before the count is compared.
        QTest::qWait(0);
        QCOMPARE(rig.server.requestCount(), before);
    }

    // When the server fails, the editor shows no message of its own and keeps the typed text, so
    // the user can try again. The error is left in the store.
    void editorFailedSaveChangesNothing()
    {
        EditorRig t(ProfileBuilder().build());
        auto &[rig, state, editor] = t;
        rig.server.setReply("PUT", "/v1/app-budgets", PelkFakeHttpServer::Reply::text(500, "boom"));
        editor.toggle();
        state.setDailyLimitText(QStringLiteral("5"));
        QVERIFY(!PelkTest::await(editor.save()));
        QCOMPARE(editor.messageText(), QString());
        QCOMPARE(state.dailyLimitText(), QStringLiteral("5"));
        QVERIFY(rig.store->lastError().has_value());
    }

    void editorClearsCaps()
    {
        EditorRig t(ProfileBuilder().budget(BudgetBuilder().daily(25.0, 1).build()).build());
        auto &[rig, state, editor] = t;
        // The removal names the application in the path, unlike the save, which names it in the
        // body.
        rig.server.setReply("DELETE", "/v1/app-budgets/PelkTask", PelkFakeHttpServer::Reply::json(200, "{}"));
        editor.toggle();
        QVERIFY(editor.showsClear());
        // The gateway answers the refresh after the removal without a budget.
        rig.server.setReply("GET", "/v1/me", PelkFakeHttpServer::Reply::json(200, ProfileBuilder().json()));
        QSignalSpy saving(rig.store.get(), &PelkCreditsAccountStore::isSavingBudgetChanged);
        QFuture<bool> cleared = editor.clear();
        // The spinner is checked before the loop runs, so the busy state has to begin inside
        // clear() itself and not with the answer. That keeps a second click from sending the
        // removal again.
        QVERIFY(editor.showsSpinner());
        QVERIFY(!editor.buttonsEnabled());
        QVERIFY(PelkTest::await(cleared));
        QVERIFY(editor.buttonsEnabled());
        QCOMPARE(state.dailyLimitText(), QString());
        QCOMPARE(state.monthlyLimitText(), QString());
        QCOMPARE(editor.messageText(), QStringLiteral("Caps removed."));
        // The button disappears because the reload after the removal brought a profile without a
        // budget.
        QVERIFY(!editor.showsClear());
    }

    void editorStateGoneBeforeTheAnswer()
    {
        PelkTest::CreditsRig rig;
        rig.signIn(ProfileBuilder().build());
        rig.server.setReply("PUT", "/v1/app-budgets", PelkFakeHttpServer::Reply::json(200, "{}"));
        // The state is made with new so that it can be deleted in the middle of the save.
        auto *state = new PelkBudgetEditorUIState;
        PelkAppBudgetEditorPresenter editor;
        editor.setStore(rig.store.get());
        editor.setUiState(state);
        state->setDailyLimitText(QStringLiteral("5"));
        QFuture<bool> saved = editor.save();
        // The request is still under way here. The save must finish and report success without
        // touching the deleted state, and with the state gone there is nowhere to show a message.
        delete state;
        QVERIFY(PelkTest::await(saved));
        QCOMPARE(editor.messageText(), QString());
    }

    // --- Sign-in block -----------------------------------------------------------

    void authBlock_data()
    {
        QTest::addColumn<PelkCreditsAccountSnapshot>("snapshot");
        QTest::addColumn<bool>("browserEnabled");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<bool>("progress");
        QTest::addColumn<QString>("progressText");
        QTest::addColumn<bool>("openBrowser");
        QTest::addColumn<bool>("deviceRow");
        QTest::addColumn<QString>("devicePage"); // empty: no "Open ↗"

        // Each snapshot builds on the one before: idle, then signing in, then signing in with an
        // address to open.
        const PelkCreditsAccountSnapshot idle = signedOut();
        PelkCreditsAccountSnapshot browserEarly = idle;
        browserEarly.isSigningIn = true;
        PelkCreditsAccountSnapshot browserLate = browserEarly;
        browserLate.pendingConnectURL = QUrl(QStringLiteral("https://portal.example/baglan?state=1"));
        PelkCreditsAccountSnapshot browserOddURL = browserEarly;
        // This address parses, but it is not a web address. The view must go on waiting without
        // offering to open it.
        browserOddURL.pendingConnectURL = QUrl(QStringLiteral("file:///etc/passwd"));
        // The lambda takes the complete address first, while the structure stores the plain one
        // first. The browser address is set as well, to show that a pending device sign-in takes
        // precedence over it.
        auto device = [&](const QString &complete, const QString &plain) {
            PelkCreditsAccountSnapshot s = browserEarly;
            s.pendingDeviceSignIn = PelkDeviceSignInStart{QStringLiteral("dc"), QStringLiteral("AB-CD"), plain, complete, 600, 5};
            s.pendingConnectURL = QUrl(QStringLiteral("https://portal.example/ignored"));
            return s;
        };
        const QString browserWait = QStringLiteral("Complete sign-in in your browser…");
        const QString deviceWait = QStringLiteral("Waiting for device approval in browser…");
        QTest::newRow("idle") << idle << true << false << false << "" << false << false << "";
        QTest::newRow("browser, no address yet") << browserEarly << false << true << true << browserWait << false << false << "";
        QTest::newRow("browser, address known") << browserLate << false << true << true << browserWait << true << false << "";
        QTest::newRow("browser, not a web address") << browserOddURL << false << true << true << browserWait << false << false << "";
        QTest::newRow("device") << device("https://portal.example/d?c=AB-CD", "https://portal.example/d") << false << false
                                << true << deviceWait << false << true << "https://portal.example/d?c=AB-CD";
        // The complete address already contains the code and is preferred. When it cannot be used,
        // the plain page is offered, and the user types the code there.
        QTest::newRow("device, complete address invalid") << device("https://exa mple/%%", "https://portal.example/d")
                                                          << false << false << true << deviceWait << false << true
                                                          << "https://portal.example/d";
        QTest::newRow("device, neither valid") << device("::", "") << false << false << true << deviceWait << false << true << "";
        // Both addresses are turned down for their scheme. The row with the code still shows, only
        // without a link.
        QTest::newRow("device, not http(s)") << device("javascript:alert(1)", "ftp://portal.example/d") << false << false
                                             << true << deviceWait << false << true << "";
    }
    void authBlock()
    {
        QFETCH(PelkCreditsAccountSnapshot, snapshot);
        QFETCH(bool, browserEnabled);
        QFETCH(bool, spinner);
        QFETCH(bool, progress);
        QFETCH(QString, progressText);
        QFETCH(bool, openBrowser);
        QFETCH(bool, deviceRow);
        QFETCH(QString, devicePage);
        PelkCreditsAuthUIState state;
        PelkCreditsAuthBlockPresenter block;
        QList<QUrl> opened;
        // Addresses are collected here, so the test opens no real browser.
        block.setURLOpener([&](const QUrl &url) { opened << url; });
        block.setLanguage(PelkLanguage::en);
        block.setUiState(&state);
        block.setSnapshot(snapshot);
        // While signed out, the options stand open directly; the switch-account line is only for
        // someone who is already signed in.
        QVERIFY(block.showsOptions());
        QVERIFY(!block.showsSwitchAccount());
        QCOMPARE(block.browserEnabled(), browserEnabled);
        // The two ways to sign in are locked together, so a second attempt cannot be started
        // beside a running one.
        QCOMPARE(block.deviceCodeEnabled(), browserEnabled);
        QCOMPARE(block.browserShowsSpinner(), spinner);
        QCOMPARE(block.showsProgress(), progress);
        // The progress text means nothing while no progress is shown, so it is only compared when
        // it is visible.
        if (progress)
            QCOMPARE(block.progressText(), progressText);
        QCOMPARE(block.showsOpenBrowser(), openBrowser);
        QCOMPARE(block.showsDeviceCode(), deviceRow);
        QCOMPARE(block.showsOpenDevicePage(), !devicePage.isEmpty());
        // Both actions are called in each row, even where their buttons are hidden. An action
        // without a usable address must do nothing, and the exact list of opened addresses proves
        // it.
        block.openBrowser();
        block.openDevicePage();
        QStringList openedTexts;
        for (const QUrl &url : opened)
            openedTexts << url.toString();
        QStringList expected;
        if (openBrowser)
            expected << snapshot.pendingConnectURL->toString();
        if (!devicePage.isEmpty())
            expected << devicePage;
        QCOMPARE(openedTexts, expected);
    }

    void authBlockCopiesTheDeviceCode()
    {
        PelkCreditsAuthUIState state;
        PelkCreditsAuthBlockPresenter block;
        QStringList clipboard;
        // Copied texts are collected in a list, which leaves the real clipboard untouched and
        // would also reveal a double copy.
        block.setClipboardWriter([&](const QString &text) { clipboard << text; });
        block.setLanguage(PelkLanguage::tr);
        block.setUiState(&state);
        PelkCreditsAccountSnapshot s = signedOut();
        s.isSigningIn = true;
        s.pendingDeviceSignIn = PelkDeviceSignInStart{QStringLiteral("dc"), QStringLiteral("AB-CD"), {}, {}, 600, 5};
        block.setSnapshot(s);
        QCOMPARE(block.copyText(), QStringLiteral("Kopyala"));
        block.copyCode();
        QCOMPARE(clipboard, QStringList{QStringLiteral("AB-CD")});
        QCOMPARE(block.copyText(), QStringLiteral("Kopyalandı"));
        // Stays copied for a later code too.
        s.pendingDeviceSignIn->userCode = QStringLiteral("ZZ-99");
        block.setSnapshot(s);
        QCOMPARE(block.copyText(), QStringLiteral("Kopyalandı"));
    }

    void authBlockDisclosures()
    {
        PelkCreditsAuthUIState state;
        PelkCreditsAuthBlockPresenter block;
        block.setLanguage(PelkLanguage::en);
        block.setUiState(&state);
        block.setSnapshot(signedIn(ProfileBuilder().build()));
        QVERIFY(block.showsSwitchAccount());
        QCOMPARE(block.switchChevron(), QStringLiteral("chevron.right"));
        QVERIFY(!block.showsOptions());
        block.toggleSwitchAccount();
        QVERIFY(block.showsOptions());
        QCOMPARE(block.switchChevron(), QStringLiteral("chevron.down"));
        QVERIFY(!block.showsOtherOptions());
        QVERIFY(!block.showsManualToken());
        // The flag is set while its surrounding section is still closed, so nothing shows yet.
        // Opening that section then reveals the field without another click.
        block.toggleManualToken();
        QVERIFY(!block.showsManualToken()); // only inside the other options
        block.toggleOtherOptions();
        QVERIFY(block.showsManualToken());
        QCOMPARE(block.tokenPlaceholder(), QStringLiteral("Paste %1 connection code (qsp_…)…").arg(host()));
        block.setLanguage(PelkLanguage::tr);
        QCOMPARE(block.tokenPlaceholder(), QStringLiteral("%1 bağlantı kodunu yapıştırın (qsp_…)…").arg(host()));
    }

    void authBlockSaveNeedsText_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("enabled");
        // The button is enabled once something other than white space is left, so blanks, tabs and
        // line breaks count as empty.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks and line breaks") << " \n\t " << false;
        QTest::newRow("a code") << "  qsp_abc  " << true;
    }
    void authBlockSaveNeedsText()
    {
        QFETCH(QString, input);
        QFETCH(bool, enabled);
        PelkCreditsAuthUIState state;
        PelkCreditsAuthBlockPresenter block;
        block.setUiState(&state);
        state.setManualTokenInput(input);
        QCOMPARE(block.saveEnabled(), enabled);
    }

    void authBlockSavesAConnectionCode()
    {
        PelkTest::CreditsRig rig;
        rig.signIn(ProfileBuilder().build());
        PelkCreditsAuthUIState state;
        PelkCreditsAuthBlockPresenter block;
        block.setStore(rig.store.get());
        block.setUiState(&state);
        // All three sections are opened first. Otherwise the checks that a refusal leaves them
        // open, and that success closes them, would prove nothing.
        state.setShowReconnectOptions(true);
        state.setShowOtherOptions(true);
        state.setShowManualToken(true);
        // Refused: the gateway does not know the code; everything stays.
        state.setManualTokenInput(QStringLiteral("  qsp_wrong  "));
        // This replaces the good answer that signing in relied on, so the next check of a code is
        // refused.
        rig.server.setReply("GET", "/v1/me", PelkFakeHttpServer::Reply::json(401, R"({"error":"unauthorized"})"));
        QVERIFY(!PelkTest::await(block.saveManualToken()));
        // The text stays exactly as typed, blanks included, so the user can correct it.
        QCOMPARE(state.manualTokenInput(), QStringLiteral("  qsp_wrong  "));
        QVERIFY(state.showManualToken());
        QVERIFY(state.showOtherOptions());
        // The store got the code as typed and trimmed it itself.
        QCOMPARE(rig.manager->savedToken(), std::optional(QStringLiteral("qsp_wrong")));
        // Accepted: the block folds up.
        rig.server.setReply("GET", "/v1/me", PelkFakeHttpServer::Reply::json(200, ProfileBuilder().json()));
        state.setManualTokenInput(QStringLiteral("qsp_good"));
        QVERIFY(PelkTest::await(block.saveManualToken()));
        QCOMPARE(state.manualTokenInput(), QString());
        QVERIFY(!state.showManualToken());
        QVERIFY(!state.showOtherOptions());
        QVERIFY(!state.showReconnectOptions());
    }

    void authBlockAgainstTheStore()
    {
        PelkTest::CreditsRig rig;
        PelkCreditsAuthUIState state;
        PelkCreditsAuthBlockPresenter block;
        QList<QUrl> opened;
        block.setURLOpener([&](const QUrl &url) { opened << url; });
        block.setStore(rig.store.get());
        // No snapshot is set here: what the block shows comes from the store it was given.
        block.setUiState(&state);
        // The first address is unusable, so opening the page has to go to the second one.
        rig.startDeviceSignIn(QStringLiteral("not a url"), QStringLiteral("https://portal.example/d"));
        QVERIFY(block.showsDeviceCode());
        QCOMPARE(block.userCode(), QStringLiteral("AB-CD"));
        QVERIFY(!block.browserEnabled());
        block.openDevicePage();
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://portal.example/d"))});
        block.cancelSignIn();
        // Cancelling takes effect at once; the checks follow without waiting for a server.
        QVERIFY(!block.showsDeviceCode());
        QVERIFY(!block.showsProgress());
        QVERIFY(block.browserEnabled());
    }

    // --- Wallet ------------------------------------------------------------------

    void wallet_data()
    {
        QTest::addColumn<PelkCreditsAccountSnapshot>("snapshot");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("account");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("dollars");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("held");
        // The balance is the amount divided by the unit, 2,500,000 / 1000 = 2,500. The dollar
        // value ignores the unit, as the next rows show: it stays at $2.50.
        QTest::newRow("unit 1000") << signedIn(ProfileBuilder().available(2'500'000, 1000).build()) << "en" << true
                                   << "2,500 cr" << "≈ $2.50" << "ada@example.com" << "";
        // A unit of 0 must not lead to a division by zero; it gives the same text as a unit of 1.
        QTest::newRow("unit 0") << signedIn(ProfileBuilder().available(2'500'000, 0).build()) << "en" << true
                                << "2,500,000 cr" << "≈ $2.50" << "ada@example.com" << "";
        QTest::newRow("unit 1") << signedIn(ProfileBuilder().available(2'500'000, 1).build()) << "en" << true
                                << "2,500,000 cr" << "≈ $2.50" << "ada@example.com" << "";
        // A debt is shown as zero, in credits and in dollars alike.
        QTest::newRow("negative balance") << signedIn(ProfileBuilder().available(-4'000'000).build()) << "en" << true
                                          << "0 cr" << "≈ $0.00" << "ada@example.com" << "";
        // 12,345,678 / 1000 is 12,345.678, which rounds to 12.346 in Turkish grouping, and the
        // 1,500 held becomes 1,5. The dollar value keeps its decimal point in Turkish too.
        QTest::newRow("held, Turkish") << signedIn(ProfileBuilder().available(12'345'678).held(1'500).build()) << "tr"
                                       << true << "12.346 kr" << "≈ $12.35" << "ada@example.com" << "· Bloke: 1,5";
        QTest::newRow("held 0, empty e-mail") << signedIn(ProfileBuilder().email(QString()).build()) << "en" << true
                                              << "2,500 cr" << "≈ $2.50" << "" << "";
        PelkCreditsAccountSnapshot noProfile = signedOut();
        // Signed in without a profile is the stage between the sign-in and the first loaded
        // account. It shows no account yet, just like signed out.
        noProfile.isSignedIn = true;
        QTest::newRow("signed in, no profile yet") << noProfile << "en" << false << "" << "" << "" << "";
        QTest::newRow("signed out") << signedOut() << "en" << false << "" << "" << "" << "";
    }
    void wallet()
    {
        QFETCH(PelkCreditsAccountSnapshot, snapshot);
        QFETCH(QString, language);
        QFETCH(bool, account);
        QFETCH(QString, balance);
        QFETCH(QString, dollars);
        QFETCH(QString, email);
        QFETCH(QString, held);
        PelkCreditsWalletPresenter wallet;
        wallet.setLanguageCode(language);
        wallet.setSnapshot(snapshot);
        QCOMPARE(wallet.showsAccount(), account);
        QCOMPARE(wallet.balanceText(), balance);
        QCOMPARE(wallet.dollarText(), dollars);
        QCOMPARE(wallet.emailText(), email);
        QCOMPARE(wallet.heldText(), held);
        // The language was set by its code, and the same code must be reported back.
        QCOMPARE(wallet.effectiveLanguageCode(), language);
    }

    // The AI settings card's account section.
    void settingsCardSection_data()
    {
        QTest::addColumn<PelkCreditsAccountSnapshot>("snapshot");
        QTest::addColumn<bool>("refreshButton");
        QTest::addColumn<bool>("account");
        QTest::addColumn<bool>("summary");
        PelkCreditsAccountSnapshot noProfile = signedOut();
        noProfile.isSignedIn = true;
        // The three flags depend on different things: the refresh button on being signed in, the
        // account on a loaded profile, and the summary on a budget or at least one warning.
        QTest::newRow("signed out") << signedOut() << false << false << false;
        QTest::newRow("signed in, no profile yet") << noProfile << true << false << false;
        QTest::newRow("no budget, no warnings") << signedIn(ProfileBuilder().build()) << true << true << false;
        QTest::newRow("warnings only") << signedIn(ProfileBuilder().warning("warning", "Low.").build()) << true << true << true;
        QTest::newRow("budget only") << signedIn(ProfileBuilder().budget(BudgetBuilder().daily(5.0, 1).build()).build())
                                     << true << true << true;
    }
    void settingsCardSection()
    {
        QFETCH(PelkCreditsAccountSnapshot, snapshot);
        QFETCH(bool, refreshButton);
        QFETCH(bool, account);
        QFETCH(bool, summary);
        PelkAISettingsCreditsPresenter section;
        section.setLanguage(PelkLanguage::en);
        section.setSnapshot(snapshot);
        QCOMPARE(section.showsRefreshButton(), refreshButton);
        QCOMPARE(section.showsAccount(), account);
        QCOMPARE(section.showsSummary(), summary);
        QCOMPARE(section.spendingText(), QStringLiteral("Spending ↗"));
        section.setLanguage(PelkLanguage::tr);
        QCOMPARE(section.sectionTitle(), QStringLiteral("1. QuespoOn Hesabı (En Kolay Yol)"));
        QCOMPARE(section.notConnectedText(), QStringLiteral("Bağlı değil"));
    }

    void settingsCardSectionLeavesRefreshingToTheCard()
    {
        PelkTest::CreditsRig rig;
        PelkAISettingsCreditsPresenter section;
        // The spy is set up before the store is attached, so a refresh started by attaching would
        // be counted as well.
        QSignalSpy refreshing(rig.store.get(), &PelkCreditsAccountStore::isRefreshingChanged);
        section.setStore(rig.store.get());
        section.setShown(true);
        // Queued work gets its turn first, so a refresh that was only posted would show up too.
        QCoreApplication::processEvents();
        QCOMPARE(refreshing.count(), 0);
    }

    void walletTextsAndErrors()
    {
        PelkCreditsWalletPresenter wallet;
        wallet.setLanguage(PelkLanguage::en);
        PelkCreditsAccountSnapshot s = signedOut();
        // The error is set here, but to empty text, which differs from having no error at all.
        s.lastError = QString();
        wallet.setSnapshot(s);
        QCOMPARE(wallet.errorText(), QString()); // an empty error shows no box
        QCOMPARE(wallet.healthToken(), QStringLiteral("textMuted"));
        QCOMPARE(wallet.introText(),
                 QStringLiteral("Connect your %1 account once to share QuespoOn AI credits and per-app spending limits "
                                "across all QuespoOn apps.").arg(host()));
        // The snapshot is a copy, so changing it here has no effect until it is set again.
        s.lastError = QStringLiteral("HTTP 503: down");
        s.isRefreshing = true;
        wallet.setSnapshot(s);
        QCOMPARE(wallet.errorText(), QStringLiteral("HTTP 503: down"));
        QVERIFY(wallet.isRefreshing());
        QCOMPARE(wallet.refreshText(), QStringLiteral("Refresh"));
        wallet.setLanguage(PelkLanguage::tr);
        QCOMPARE(wallet.title(), QStringLiteral("QuespoOn Kredisi"));
        QCOMPARE(wallet.refreshText(), QStringLiteral("Yenile"));
        QCOMPARE(wallet.topUpText(), QStringLiteral("Kredi Yükle ↗"));
    }

    void walletOpensPortalPagesInItsLanguage()
    {
        PelkTest::CreditsRig rig;
        rig.signIn(ProfileBuilder().build());
        PelkCreditsWalletPresenter wallet;
        wallet.setStore(rig.store.get());
        wallet.setLanguage(PelkLanguage::tr);
        // The page follows the wallet's language at the moment of the click: the same presenter
        // opens a Turkish address first and an English one after the switch. The rig records both
        // and opens neither.
        wallet.openTopUpPage();
        wallet.setLanguage(PelkLanguage::en);
        wallet.openBudgetsPage();
        QCOMPARE(rig.opened, (QList<QUrl>{QUrl(QStringLiteral("https://portal.example/kredi")),
                                         QUrl(QStringLiteral("https://portal.example/en/usage"))}));
    }

    // --- Header pill -------------------------------------------------------------

    void pill_data()
    {
        QTest::addColumn<PelkCreditsAccountSnapshot>("snapshot");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("dot");
        QTest::addColumn<QString>("border");
        QTest::addColumn<double>("borderOpacity");
        QTest::addColumn<bool>("triangle");
        QTest::addColumn<QString>("triangleToken");
        QTest::addColumn<QString>("tooltip");
        const QString connect = QStringLiteral("Connect your %1 shared credits wallet").arg(host());
        PelkCreditsAccountSnapshot noProfile = signedOut();
        noProfile.isSignedIn = true;
        PelkCreditsAccountSnapshot noProfileWarned = noProfile;
        // A warning brings up the triangle even before a profile has loaded. Label, dot and
        // tooltip still read as not connected, because they have no balance to show.
        noProfileWarned.budgetWarnings = {PelkBudgetWarning(QStringLiteral("k"), QStringLiteral("info"), {}, QStringLiteral("m"))};
        QTest::newRow("signed out") << signedOut() << "Credits" << "textMuted" << "borderSubtle" << 1.0 << false << "warning" << connect;
        QTest::newRow("no profile yet") << noProfile << "Credits" << "textMuted" << "borderSubtle" << 1.0 << false << "warning" << connect;
        QTest::newRow("no profile, warnings") << noProfileWarned << "Credits" << "textMuted" << "borderSubtle" << 1.0 << true
                                              << "warning" << connect;
        QTest::newRow("healthy") << signedIn(ProfileBuilder().build()) << "2,500 cr" << "success" << "borderSubtle" << 1.0
                                 << false << "warning" << "2,500 cr · ada@example.com";
        // A low balance alone adds the triangle. Dot and border go by the health status, which is
        // still healthy here.
        QTest::newRow("low balance alone") << signedIn(ProfileBuilder().lowBalance().build()) << "2,500 cr" << "success"
                                           << "borderSubtle" << 1.0 << true << "warning" << "2,500 cr · ada@example.com";
        // The tooltip takes only the first of several messages, though the second is the more
        // severe one. The border changes colour together with the dot and becomes partly
        // transparent.
        QTest::newRow("warning, first message only")
            << signedIn(ProfileBuilder().warning("warning", "First").warning("critical", "Second").build(),
                        PelkCreditsHealthStatus::warning)
            << "2,500 cr" << "warning" << "warning" << 0.55 << true << "warning" << "2,500 cr · ada@example.com — First";
        // Without an e-mail address the tooltip names the portal host instead; the last row shows
        // that an empty address is treated the same way.
        QTest::newRow("critical, no e-mail") << signedIn(ProfileBuilder().email(std::nullopt).available(0).build(),
                                                         PelkCreditsHealthStatus::critical)
                                             << "0 cr" << "danger" << "danger" << 0.65 << true << "danger"
                                             << QStringLiteral("0 cr · %1").arg(host());
        QTest::newRow("unit 1, empty e-mail") << signedIn(ProfileBuilder().available(1234, 1).email(QString()).build())
                                              << "1,234 cr" << "success" << "borderSubtle" << 1.0 << false << "warning"
                                              << QStringLiteral("1,234 cr · %1").arg(host());
    }
    void pill()
    {
        QFETCH(PelkCreditsAccountSnapshot, snapshot);
        QFETCH(QString, label);
        QFETCH(QString, dot);
        QFETCH(QString, border);
        QFETCH(double, borderOpacity);
        QFETCH(bool, triangle);
        QFETCH(QString, triangleToken);
        QFETCH(QString, tooltip);
        PelkCreditsHeaderPillPresenter pill;
        pill.setLanguage(PelkLanguage::en);
        pill.setSnapshot(snapshot);
        QCOMPARE(pill.label(), label);
        QCOMPARE(pill.dotToken(), dot);
        QCOMPARE(pill.borderToken(), border);
        QCOMPARE(pill.borderOpacity(), borderOpacity);
        QCOMPARE(pill.showsTriangle(), triangle);
        // The triangle's colour is only compared where the triangle is shown; the other rows fill
        // that column with a value that is never looked at.
        if (triangle)
            QCOMPARE(pill.triangleToken(), triangleToken);
        QCOMPARE(pill.tooltip(), tooltip);
    }

    void pillFollowsTheLanguageUnlessOverridden()
    {
        PelkLanguage::setCurrent(PelkLanguage::en);
        // The language change is delivered before the state and the pill exist, so it cannot be
        // counted as one of the changes below.
        QCoreApplication::processEvents();
        PelkCreditsHeaderPillUIState state;
        PelkCreditsHeaderPillPresenter pill;
        pill.setUiState(&state);
        pill.setSnapshot(signedIn(ProfileBuilder().available(1'500'000).build()));
        QCOMPARE(pill.label(), QStringLiteral("1,500 cr"));
        // The spy starts after the first snapshot, so only language changes are counted from here.
        QSignalSpy changed(&pill, &PelkCreditsPresenter::changed);
        PelkLanguage::setCurrent(PelkLanguage::tr);
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(pill.label(), QStringLiteral("1.500 kr"));
        QCOMPARE(pill.effectiveLanguageCode(), QStringLiteral("tr"));
        pill.setLanguageCode(QStringLiteral("en"));
        PelkLanguage::setCurrent(PelkLanguage::de);
        // One change came from Turkish, one from setting the pill's own language, and one from the
        // switch to German. The last is still announced although the pill's own language keeps the
        // text in English.
        QTRY_COMPARE(changed.size(), 3);
        QCOMPARE(pill.label(), QStringLiteral("1,500 cr"));
        pill.setSnapshot(signedOut());
        QCOMPARE(pill.label(), QStringLiteral("Credits"));
        pill.setLanguageCode(QStringLiteral("tr"));
        QCOMPARE(pill.label(), QStringLiteral("Kredi"));
        QCOMPARE(pill.tooltip(), QStringLiteral("%1 ortak kredi cüzdanınızı bağlayın").arg(host()));
        pill.togglePopover();
        QVERIFY(state.isPopoverPresented());
        pill.togglePopover();
        QVERIFY(!state.isPopoverPresented());
    }

    void eachAppearanceChecksForStaleData()
    {
        PelkTest::CreditsRig rig;
        rig.signIn(ProfileBuilder().build());
        // Loads are counted at the server, so only requests that were really sent matter. The
        // comparison adds 1 for each matching path and 0 otherwise.
        auto profileLoads = [&] {
            int n = 0;
            for (const auto &request : rig.server.requests())
                n += request.path == "/v1/me";
            return n;
        };
        // Signing in has loaded the profile once already, so the later counts start from 1.
        QCOMPARE(profileLoads(), 1);
        PelkCreditsHeaderPillPresenter pill;
        PelkCreditsWalletPresenter wallet;
        // The two presenters have different types, so both are cast to their common base to fit
        // into one list.
        for (PelkCreditsPresenter *view : {static_cast<PelkCreditsPresenter *>(&pill), static_cast<PelkCreditsPresenter *>(&wallet)})
            view->setStore(rig.store.get());
        // Fresh data: appearing reloads nothing.
        pill.setShown(true);
        QTest::qWait(0);
        QCOMPARE(profileLoads(), 1);
        // Five minutes on, the next appearance reloads once; staying shown does not.
        rig.now = rig.now.addSecs(300);
        // Only the step from hidden to shown counts as an appearance, so the pill has to be hidden
        // first. The repeated call after it must not load again.
        pill.setShown(false);
        pill.setShown(true);
        pill.setShown(true);
        QTRY_COMPARE(profileLoads(), 2);
        // The reload has to finish before the next appearance, so that the wallet meets fresh data
        // and not a request still under way.
        QTRY_VERIFY(!rig.store->isRefreshing());
        // The wallet appears for the first time but shares the store with the pill, whose reload
        // has just made the data fresh. No request is needed.
        wallet.setShown(true);
        QTest::qWait(0);
        QCOMPARE(profileLoads(), 2);
        rig.now = rig.now.addSecs(301);
        wallet.setShown(false);
        wallet.setShown(true);
        QTRY_COMPARE(profileLoads(), 3);
        QTRY_VERIFY(!rig.store->isRefreshing());
        // Blocks never refresh on their own.
        rig.now = rig.now.addSecs(900);
        // By now the data is 15 minutes old, so a presenter that refreshed by itself would
        // certainly do it here.
        PelkAppBudgetSummaryPresenter summary;
        summary.setStore(rig.store.get());
        summary.setShown(true);
        QTest::qWait(0);
        QCOMPARE(profileLoads(), 3);
    }

    void presentersFollowTheStore()
    {
        PelkTest::CreditsRig rig;
        PelkCreditsHeaderPillPresenter pill;
        pill.setLanguage(PelkLanguage::en);
        // The store is attached while signed out, so all that follows has to arrive through its
        // change signals.
        pill.setStore(rig.store.get());
        QSignalSpy changed(&pill, &PelkCreditsPresenter::changed);
        rig.signIn(ProfileBuilder().warning("critical", "Cap reached").build());
        QVERIFY(changed.size() > 0);
        // Here the store works out the health itself from the critical warning; no helper passes
        // it in.
        QCOMPARE(pill.dotToken(), QStringLiteral("danger"));
        QCOMPARE(pill.tooltip(), QStringLiteral("2,500 cr · ada@example.com — Cap reached"));
        // The sign-out is awaited because the label is checked right after it.
        PelkTest::await(rig.store->signOut());
        QCOMPARE(pill.label(), QStringLiteral("Credits"));
    }

    // --- Shared ------------------------------------------------------------------

    void everySymbolAndTokenIsKnown()
    {
        // Views look symbols up by name, and a misspelt one would otherwise only be noticed on
        // screen. A new symbol in a presenter has to be added to this list to be covered.
        const QStringList symbols = {
            PelkAppBudgetSummaryPresenter::symbol(), QStringLiteral("exclamationmark.octagon.fill"),
            QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("chevron.down"), QStringLiteral("chevron.right"),
            PelkCreditsAuthBlockPresenter::browserSymbol(), PelkCreditsAuthBlockPresenter::deviceCodeSymbol(),
            PelkCreditsAuthBlockPresenter::connectionCodeSymbol(), PelkCreditsWalletPresenter::refreshSymbol(),
            PelkCreditsWalletPresenter::errorSymbol(), PelkCreditsHeaderPillPresenter::triangleSymbol()};
        for (const QString &name : symbols)
            QVERIFY2(PelkSymbols::contains(name), qPrintable(name));
        // These are the colour names the presenters hand to the views as plain text, so nothing
        // but a lookup can tell whether they exist.
        for (const char *token : {"textMuted", "success", "warning", "danger", "borderSubtle", "textSecondary",
                                     "textPrimary", "surface1", "surface2"})
            QVERIFY2(PelkCreditsColors::color(QLatin1String(token)).has_value(), token);
        // The expected value is a float, the type alphaF() returns; a double 0.55 would not match
        // that type.
        QCOMPARE(PelkCreditsColors().token(QStringLiteral("warning"), 0.55).alphaF(), 0.55f);
        // An unknown name gives a transparent colour, so a mistake draws nothing and does not
        // fail.
        QCOMPARE(PelkCreditsColors().token(QStringLiteral("nonsense")), QColor(Qt::transparent));
    }

private:
    // It is held by pointer so that init can build a new one for each test. It outlives the test's
    // local objects, because cleanup runs after the test function has returned.
    std::unique_ptr<PelkTest::CreditsSandbox> m_sandbox;
};

QTEST_MAIN(CreditsPresentersTest)
#include "tst_credits_presenters.moc"
