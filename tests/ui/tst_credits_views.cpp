// The credits pill and wallet on screen: every fixture state loaded into a
// real account store from scripted gateway replies, drawn in English,
// Turkish and Arabic without a QML warning, saved for people to look at, and
// every text that shows data checked to be plain text. The AI settings card
// the same way, hosted over fixture stores (a scripted gateway, catalogue,
// Ollama and LM Studio) with its key kept in a map.
#include "AISettingsCardFixture.h"
#include "CreditsViewFixture.h"
#include "PelkViewHarness.h"
#include "QuickItemLookup.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtMath>
#include <QtTest>

using PelkTest::BudgetBuilder;
using PelkTest::ProfileBuilder;

namespace {

// Stands in for text a server might send. It goes in as a warning message, an error body and a
// model's display name. Drawn as plain text, the tags stay readable; read as rich text, they would
// vanish from the screen and the img tag would ask for an image.
const QString markup = QStringLiteral("<b>x</b><img src=\"https://tracker.example/p.png\">");

// Walks the visual tree depth first, parent before children, and adds to the caller's list. Hidden
// items are taken too. The class is matched by its name, so types derived from QQuickText count as
// well, while input fields, which have other base classes, do not.
void collectTexts(QQuickItem *item, QList<QQuickItem *> &texts)
{
    // A null root leaves the list as it is, so callers see no texts.
    if (!item)
        return;
    if (item->inherits("QQuickText"))
        texts.append(item);
    for (QQuickItem *child : item->childItems())
        collectTexts(child, texts);
}

// Every Text of the view is plain text, so no fixture's markup is rendered.
QStringList richTexts(QQuickItem *root)
{
    QList<QQuickItem *> texts;
    collectTexts(root, texts);
    QStringList offenders;
    for (QQuickItem *text : texts) {
        // A Text that sets no format reports AutoText, which is not 0, so forgetting the property
        // in QML is caught just like asking for rich text.
        const int format = text->property("textFormat").toInt();
        if (format != 0 /* Text.PlainText */)
            offenders << text->property("text").toString();
    }
    return offenders;
}

// Guards against an empty pass of richTexts: a string that is not drawn cannot be an offender, so
// this asks for a visible plain Text holding it. A substring is enough, so labels around the value
// do not matter.
bool showsLiterally(QQuickItem *root, const QString &value)
{
    QList<QQuickItem *> texts;
    collectTexts(root, texts);
    for (QQuickItem *text : texts)
        if (text->property("text").toString().contains(value) && text->property("textFormat").toInt() == 0
            && text->isVisible())
            return true;
    return false;
}

// Grows the window to what the preparation opened, once it is laid out.
void fitToContent(QQuickItem *root, QQuickWindow *window)
{
    // A resize can wrap texts anew and change the implicit height, so the size is measured again
    // after each one. It ends early once the window already fits, and after three rounds in any
    // case.
    for (int round = 0; round < 3; ++round) {
        // The spy has to exist before the update is requested, or the frame could end unseen. If
        // no frame comes within a second, the sizes are taken as they stand.
        QSignalSpy drawn(window, &QQuickWindow::afterFrameEnd);
        window->requestUpdate();
        drawn.wait(1000);
        // Width is kept and height follows the content. Rounding up keeps the last partial pixel:
        // an implicit height of 412.3 gives a window of 413.
        const QSize fitted(qCeil(root->width()), qCeil(root->implicitHeight()));
        if (fitted == window->size())
            return;
        window->resize(fitted);
        // The root's parent is resized along with the window and the root, so all three agree. The
        // root must have a parent item.
        root->parentItem()->setSize(fitted);
        root->setSize(fitted);
    }
}

// Looks a block up by objectName and reads its presenter, the object that takes the commands. A
// missing block or an empty property gives null, which callers check before use.
QObject *childPresenter(QQuickItem *root, const char *name)
{
    QQuickItem *block = root->findChild<QQuickItem *>(QLatin1String(name));
    return block ? block->property("presenter").value<QObject *>() : nullptr;
}

// Same lookup for the block's state object, which holds what the user has typed.
QObject *childState(QQuickItem *root, const char *name)
{
    QQuickItem *block = root->findChild<QQuickItem *>(QLatin1String(name));
    return block ? block->property("uiState").value<QObject *>() : nullptr;
}

} // namespace

// Each test pairs with a _data function whose rows name a state. The test brings a rig into that
// state, describes the view in a request, and inspects the loaded view from the request's prepare
// hook. What the hook finds is judged after the view has been verified.
class CreditsViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so anything formatted in local time does not vary with the
    // machine's own zone.
    void initTestCase() { qputenv("TZ", "Europe/Istanbul"); }

    // The row name is also the state handed to load(), and it ends up in the view's name.
    void pill_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("signed-out") << "signed-out";
        QTest::newRow("healthy") << "healthy";
        QTest::newRow("warning") << "warning";
        QTest::newRow("critical") << "critical";
    }
    void pill()
    {
        QFETCH(QString, state);
        PelkTest::CreditsRig rig;
        load(rig, state);
        // Filled by the hook through a reference, so it is declared outside and read after
        // PELK_VERIFY_VIEW.
        QStringList offenders;
        PelkTest::ViewRequest request;
        request.url = QUrl(QStringLiteral("qrc:/PelkKit/UI/PelkCreditsHeaderPill.qml"));
        request.name = QStringLiteral("credits-pill-") + state;
        request.languages = {QStringLiteral("en"), QStringLiteral("tr"), QStringLiteral("ar")};
        // The view borrows the store. The rig keeps it and is declared before the request, so it
        // outlives it.
        request.initialProperties = {{QStringLiteral("store"), QVariant::fromValue<QObject *>(rig.store.get())}};
        request.prepare = [&](QQuickItem *root, QQuickWindow *) { offenders += richTexts(root); };
        PELK_VERIFY_VIEW(request);
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(u'|')));
    }

    void wallet_data()
    {
        QTest::addColumn<QString>("state");
        // These names are matched in load() and again in the hook, where "editor" and "signed-out"
        // open further parts of the wallet.
        for (const char *state : {"signed-out", "signed-in", "low-balance", "critical", "editor", "browser-waiting",
                                  "device-code", "error"})
            QTest::newRow(state) << QString::fromLatin1(state);
    }
    void wallet()
    {
        QFETCH(QString, state);
        PelkTest::CreditsRig rig;
        load(rig, state);
        QStringList offenders;
        QStringList missing;
        PelkTest::ViewRequest request;
        request.url = QUrl(QStringLiteral("qrc:/PelkKit/UI/PelkCreditsWalletPopover.qml"));
        request.name = QStringLiteral("credits-wallet-") + state;
        request.languages = {QStringLiteral("en"), QStringLiteral("tr"), QStringLiteral("ar")};
        request.initialProperties = {{QStringLiteral("store"), QVariant::fromValue<QObject *>(rig.store.get())}};
        // Opening parts after loading grows the wallet; give it room up front.
        if (state == u"editor" || state == u"signed-out")
            request.size = QSize(352, 560);
        // Parts are opened first and scanned afterwards, so the texts they bring in are checked
        // too. QVERIFY returns from the function it stands in, so inside this hook it leaves the
        // hook alone, which must return void.
        request.prepare = [&](QQuickItem *root, QQuickWindow *) {
            if (state == u"editor") {
                QObject *editor = childPresenter(root, "budgetEditor");
                QObject *editorState = childState(root, "budgetEditor");
                QVERIFY(editor && editorState);
                // The methods and the property are reached by name, so renaming them elsewhere
                // still compiles and these strings must follow. "12abc" is not a number and is set
                // before the save is requested, so the request meets input that does not parse.
                QMetaObject::invokeMethod(editor, "toggle");
                editorState->setProperty("dailyLimitText", QStringLiteral("12abc"));
                QMetaObject::invokeMethod(editor, "requestSave");
            }
            if (state == u"signed-out") {
                // Open the other options with the connection-code field.
                QObject *auth = childPresenter(root, "signedOutAuthBlock");
                QVERIFY(auth);
                QMetaObject::invokeMethod(auth, "toggleOtherOptions");
                QMetaObject::invokeMethod(auth, "toggleManualToken");
            }
            offenders += richTexts(root);
            // Just the fixtures that carry markup are asked for it: "signed-in" has it in the
            // warning and the e-mail address, "error" in the failed reply. Other states would
            // rightly show none.
            if (state == u"signed-in" && !showsLiterally(root, markup))
                missing << QStringLiteral("warning markup");
            if (state == u"error" && !showsLiterally(root, markup))
                missing << QStringLiteral("error markup");
            if (state == u"signed-in" && !showsLiterally(root, QStringLiteral("<i>ada</i>@example.com")))
                missing << QStringLiteral("e-mail markup");
        };
        PELK_VERIFY_VIEW(request);
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(u'|')));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u',')));
    }

    void settingsCard_data()
    {
        QTest::addColumn<QString>("state");
        for (const char *state : {"signed-out", "signed-in", "model-list", "own-key", "syncing", "spending-editor"})
            QTest::newRow(state) << QString::fromLatin1(state);
    }
    void settingsCard()
    {
        QFETCH(QString, state);
        // Signed-out is told to the rig at construction and skips the whole block below: no
        // catalogue, no local models, no account.
        PelkTest::AISettingsCardRig rig(state == u"signed-out");
        if (state != u"signed-out") {
            // Replies are scripted before rig.load(), so the load finds them. The second model has
            // markup as its display name, which puts it through the plain text check, and the
            // third is a local one that the "model-list" state selects by its id.
            rig.serveCatalogue(PelkTest::AICatalog::document(
                {PelkTest::AICatalog::with(PelkTest::AICatalog::model("openai/gpt-5-mini"), "displayName", "GPT-5 mini"),
                 PelkTest::AICatalog::with(PelkTest::AICatalog::model("anthropic/claude-sonnet-4-5", "anthropic"),
                                           "displayName", markup),
                 PelkTest::AICatalog::localModel("ollama/llama3.2")}));
            rig.serveLocalModels({QStringLiteral("llama3.2"), QStringLiteral("qwen3:8b")}, {QStringLiteral("mistral-7b-instruct")});
            rig.load();
            // The daily cap is 50 with 12.5 spent, a quarter; the monthly one is 1000 with 640
            // spent, or 64%. The 50 comes back in the "spending-editor" check of the daily field.
            rig.credits.signIn(ProfileBuilder().available(18'420'000).email(QStringLiteral("ada@example.com"))
                                   .budget(BudgetBuilder().daily(50.0, 12.5).monthly(1000.0, 640).build()).build());
            // The last refresh failed: the error box under the account.
            if (state == u"spending-editor")
                rig.credits.failRefresh(503, "Gateway is busy, try again in a minute.");
        }
        QStringList offenders;
        QStringList missing;
        PelkTest::ViewRequest request;
        request.url = QUrl(QStringLiteral("qrc:/PelkKit/UI/PelkAIUnifiedSettingsCard.qml"));
        request.name = QStringLiteral("ai-settings-card-") + state;
        request.initialProperties = {{QStringLiteral("creditsStore"), QVariant::fromValue<QObject *>(rig.credits.store.get())},
                                     {QStringLiteral("catalogStore"), QVariant::fromValue<QObject *>(rig.store.get())},
                                     // The appearance refresh has tests of its own; here the fixture state stays put.
                                     {QStringLiteral("shown"), false}};
        // The order matters: host the card, bring it into its state, fit the window to what
        // opened, then scan the texts.
        request.prepare = [&](QQuickItem *root, QQuickWindow *window) {
            auto *card = qobject_cast<PelkAIUnifiedSettingsPresenter *>(root->property("presenter").value<QObject *>());
            auto *cardState = qobject_cast<PelkAIUnifiedSettingsUIState *>(root->property("uiState").value<QObject *>());
            QVERIFY(card && cardState);
            rig.host(*card);
            if (state == u"model-list") {
                // The three filters apply together. Of the local names served, llama3.2 and
                // mistral-7b-instruct contain an "l" and qwen3:8b does not; the check after the
                // scan expects llama3.2 to be visible.
                cardState->setShowAllModels(true);
                cardState->setSelectedCategory(PelkAIModelFilterCategory::local);
                cardState->setSearchQuery(QStringLiteral("l"));
                card->selectRow(QStringLiteral("ollama/llama3.2"));
            }
            if (state == u"own-key") {
                // A key is stored first so that the later comparisons can tell an untouched key
                // from one replaced by typing.
                QVERIFY(rig.ownKeys->save(QStringLiteral("sk-saved-1"),
                                          PelkAIConfig(PelkAIProvider::openAI, QString::fromLatin1(PelkAIProvider::openAIChatCompletionsURL))));
                card->selectProvider(PelkAIProvider::openAI);
                cardState->setShowOwnKeySection(true);
                // Lets the newly shown section take effect before its field is looked up.
                QCoreApplication::processEvents();
                // Return in the key field saves nothing.
                auto *field = root->findChild<QQuickItem *>(QStringLiteral("apiKeyField"));
                QVERIFY(field);
                // Key clicks sent to the window go to the item with active focus, so without this
                // the typing would miss the field.
                field->forceActiveFocus();
                // A byte array is looped over without its closing zero; a bare string literal
                // would send that as one more key.
                for (const char key : QByteArrayLiteral("sk-typed"))
                    QTest::keyClick(window, key);
                QTest::keyClick(window, Qt::Key_Return);
                QCOMPARE(cardState->apiKeyInput(), QStringLiteral("sk-typed"));
                QCOMPARE(cardState->apiKeyFeedback(), std::nullopt);
                QCOMPARE(rig.ownKeys->key(rig.config), std::optional<QString>(QStringLiteral("sk-saved-1")));
                // The explicit save is what replaces the stored key.
                QVERIFY(card->saveAPIKey());
                QCOMPARE(rig.ownKeys->key(rig.config), std::optional<QString>(QStringLiteral("sk-typed")));
                // The key never shows: the field masks it and is empty after saving.
                QCOMPARE(field->property("text").toString(), QString());
            }
            if (state == u"syncing") {
                cardState->setShowAdvancedSettings(true);
                // The reply is held back for 800 ms and put in place before the update starts. An
                // instant answer could end the sync before it is checked or drawn.
                auto reply = PelkFakeHttpServer::Reply::json(200, "{}");
                reply.delayMs = 800;
                rig.catalogue.setReply("GET", "/api/tags", reply);
                card->updateModelList();
                QVERIFY(card->advancedSection()->isSyncing());
            }
            // Picks the last entry. The list must not be empty, as the index would then be -1.
            if (state == u"signed-in")
                card->selectQuickPick(card->quickPickSection()->quickPicks()->count() - 1);
            if (state == u"spending-editor") {
                // One disclosure row: the card's toggle shows the cap fields, filled, at once.
                cardState->setShowBudgetEditor(true);
                QCoreApplication::processEvents();
                // Gives null when the name is not found or is not an item, hence the check before
                // the three are used.
                const auto item = [root](const char *name) {
                    return qobject_cast<QQuickItem *>(PelkTest::findNamed(root, QLatin1String(name)));
                };
                QQuickItem *cardToggle = item("cardBudgetToggle");
                QQuickItem *blockToggle = item("budgetEditorToggle");
                QQuickItem *dailyField = item("dailyCapField");
                QVERIFY(cardToggle && blockToggle && dailyField);
                QVERIFY(cardToggle->isVisible());
                // The block brings a toggle of its own, which must stay hidden here, or two rows
                // would open the same fields.
                QVERIFY(!blockToggle->isVisible());
                QVERIFY(dailyField->isVisible());
                QCOMPARE(dailyField->property("text").toString(), QStringLiteral("50"));
            }
            // Comes after the state's steps because they change the content's height; measured
            // earlier, the opened parts could be cut off.
            fitToContent(root, window);
            offenders += richTexts(root);
            if (state == u"model-list" && !showsLiterally(root, QStringLiteral("llama3.2")))
                missing << QStringLiteral("local row");
        };
        // The hook runs within this step, so both lists are complete by the time they are read
        // below.
        PELK_VERIFY_VIEW(request);
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(u'|')));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u',')));
        // A refresh still running finishes in its store.
        QVERIFY(QTest::qWaitFor([&] { return !rig.store->isSyncing(); }, 5000));
    }

private:
    // Brings a fresh rig into the named state. A name without a branch, such as "signed-out",
    // leaves the rig as it was built, so a new row needs a branch here or it will be tested as
    // signed out.
    static void load(PelkTest::CreditsRig &rig, const QString &state)
    {
        const PelkAppBudgetStatus caps = BudgetBuilder().daily(50.0, 12.5).monthly(1000.0, 640).build();
        if (state == u"healthy") {
            rig.signIn(ProfileBuilder().available(18'420'000).budget(caps).build());
        } else if (state == u"warning") {
            // A low balance without a message, unlike "low-balance", which has the same amount
            // plus a warning text.
            rig.signIn(ProfileBuilder().available(1'250'000).lowBalance().build());
        } else if (state == u"critical") {
            // 52 spent against a cap of 50 is a ratio of 52 / 50 = 1.04, passed in by hand. Keep
            // it in step when changing either number.
            rig.signIn(ProfileBuilder().available(40'000).budget(BudgetBuilder().daily(50.0, 52, 1.04).exceeded().build())
                           .warning("critical", "PelkTask reached its daily cap.").build());
        } else if (state == u"signed-in") {
            // 850 of 1000 is 85% of the monthly cap, marked as near the limit by a separate call.
            // wallet() searches for this exact e-mail address and warning, so change them
            // together.
            rig.signIn(ProfileBuilder().available(18'420'000).held(350'000).email(QStringLiteral("<i>ada</i>@example.com"))
                           .budget(BudgetBuilder().daily(50.0, 12.5).monthly(1000.0, 850).nearLimit().build())
                           .warning("warning", markup).build());
        } else if (state == u"low-balance") {
            rig.signIn(ProfileBuilder().available(1'250'000).lowBalance()
                           .warning("warning", "Your balance is low. Top up to keep AI features running.").build());
        } else if (state == u"editor") {
            // The same account as "healthy"; the editor itself is opened later, in wallet()'s
            // hook.
            rig.signIn(ProfileBuilder().available(18'420'000).budget(caps).build());
        } else if (state == u"browser-waiting") {
            // Sign-in goes on in the event loop, so this waits up to five seconds for the connect
            // URL. Without it the wallet might be drawn before it reaches the waiting state.
            rig.store->startOneClickSignIn();
            QVERIFY(QTest::qWaitFor([&] { return rig.store->pendingConnectURL().has_value(); }, 5000));
        } else if (state == u"device-code") {
            rig.startDeviceSignIn();
        } else if (state == u"error") {
            // The markup is sent as the failure's text, and wallet() expects to find it on screen
            // unchanged.
            rig.failRefresh(503, markup.toUtf8());
        }
    }
};

// The class with Q_OBJECT lives in this .cpp file, so its moc output has to be included after it.
QTEST_MAIN(CreditsViewsTest)
#include "tst_credits_views.moc"
