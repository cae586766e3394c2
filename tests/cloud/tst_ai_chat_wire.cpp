// The chat vocabulary and wire formats without a network: providers and
// their defaults, the configuration's strict JSON, the error texts, error
// replies, balances, reply texts and the lines of streamed replies.
#include "CreditsTestSupport.h"
#include "cloud/PelkAIChatWire.h"
#include "cloud/PelkAIClient.h"
#include "cloud/PelkAIConfig.h"
#include "cloud/PelkAIProvider.h"

#include <QtTest>

using namespace PelkAIChatWire;

namespace {

using Language = PelkLanguage;
const QString portal = QStringLiteral("account.quespoon.example");

// Keeps absent and empty apart: a null pointer gives no value, while "" gives a value that holds
// an empty text. The tables below depend on this difference.
std::optional<QString> text(const char *utf8)
{
    return utf8 ? std::optional(QString::fromUtf8(utf8)) : std::nullopt;
}

// Runs `read` over the object that `json` holds.
template <typename F>
auto withObject(const QByteArray &json, F read)
{
    // The document lives only for this call, so `read` should return values of its own. A bad
    // fixture ends the program through `qFatal`, since `QVERIFY` returns without a value and
    // cannot stand in a function that returns one.
    Json::Document document;
    if (!document.parse(json) || !document.root().isObject())
        qFatal("fixture is no JSON object: %s", json.constData());
    return read(document.root().toObject());
}

// Puts present texts in quotes, so an empty text shows as "" and an absent one as (none).
// Comparing these strings also makes a failed row readable, as Qt Test has no printed form of its
// own for an optional text.
QString describe(const std::optional<QString> &value)
{
    return value ? u'"' + *value + u'"' : QStringLiteral("(none)");
}

} // namespace

// The test tables carry their columns by metatype, so these declarations must stand at global
// scope ahead of the first `addColumn` and `QFETCH` that use the types.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<double>)

class TestAIChatWire : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each data row, so a variable or setting made for one row is gone in
    // the next. The `_data` functions run earlier, without a sandbox, so they should hold plain
    // expectations and leave reads of settings to the test bodies.
    void init() { m_sandbox = std::make_unique<PelkTest::CreditsSandbox>(); }
    void cleanup() { m_sandbox.reset(); }

    void providers_data()
    {
        QTest::addColumn<PelkAIProvider>("provider");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("turkish");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("model");
        QTest::newRow("ollama") << PelkAIProvider(PelkAIProvider::ollamaLocal) << "ollamaLocal"
                                << "Local Ollama (100% Offline)" << "Yerel Ollama (%100 Çevrimdışı)"
                                << "http://127.0.0.1:11434/api/chat" << "llama3.2";
        QTest::newRow("openAI") << PelkAIProvider(PelkAIProvider::openAI) << "openAI" << "OpenAI-Compatible (BYO Key)"
                                << "OpenAI Uyumlu (Kendi Anahtarın)" << "https://api.openai.com/v1/chat/completions"
                                << "gpt-4o-mini";
        QTest::newRow("credits") << PelkAIProvider(PelkAIProvider::quespoOnCredits) << "quespoOnCredits"
                                 << "QuespoOn Credits (" + portal + ")" << "QuespoOn Kredisi (" + portal + ")"
                                 << "https://credits.quespoon.example/v1/ai/chat/completions" << "quespoon-auto";
    }
    void providers()
    {
        QFETCH(PelkAIProvider, provider);
        QFETCH(QString, raw);
        QFETCH(QString, endpoint);
        QFETCH(QString, model);
        QCOMPARE(provider.rawValue(), raw);
        QCOMPARE(provider.id(), raw);
        // `rawValue()` and `fromRaw()` must be inverses, because the configuration's JSON names
        // its provider by this text.
        QCOMPARE(PelkAIProvider::fromRaw(raw), std::optional(provider));
        QTEST(provider.displayName(Language::en), "english");
        QTEST(provider.displayName(Language::tr), "turkish");
        // Languages without a catalogue entry show the English label.
        QTEST(provider.displayName(Language::de), "english");
        QCOMPARE(provider.defaultEndpoint(), endpoint);
        QCOMPARE(provider.defaultModel(), model);

        // With endpoint and model left out, the constructor asks the provider for both.
        const PelkAIConfig defaults(provider);
        QCOMPARE(defaults.endpointURL, endpoint);
        QCOMPARE(defaults.model, model);
        // Only absence picks a default: empty and blank texts stay.
        const PelkAIConfig blank(provider, QString(), QStringLiteral("  "));
        // A null `QString` compares equal to an empty one, so this holds whichever of the two is
        // stored. What matters is that the default address has not taken its place.
        QCOMPARE(blank.endpointURL, QString());
        QCOMPARE(blank.model, QStringLiteral("  "));
    }

    void rawValuesAreExact()
    {
        // The order of the cases is checked too, not just which ones there are.
        QCOMPARE(PelkAIProvider::allCases(), (QList<PelkAIProvider>{PelkAIProvider::ollamaLocal, PelkAIProvider::openAI,
                                                                     PelkAIProvider::quespoOnCredits}));
        // Matching is exact: other case, a blank on either side, the empty text and a mere
        // beginning of a name all give no provider, and nothing is trimmed or guessed.
        for (const char *other : {"OpenAI", "openai", " openAI", "openAI ", "", "quespoon"})
            QVERIFY2(!PelkAIProvider::fromRaw(QString::fromUtf8(other)), other);
    }

    void creditsEndpointFollowsTheGateway_data()
    {
        QTest::addColumn<QByteArray>("environment");   // empty: unset
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("endpoint");
        // The address loses its trailing slash before the path is added; otherwise the result
        // would hold "8080//v1".
        QTest::newRow("trailing slash") << QByteArray("http://127.0.0.1:8080/") << QString()
                                        << "http://127.0.0.1:8080/v1/ai/chat/completions";
        QTest::newRow("slashes and blanks") << QByteArray("  https://gw.example//  ") << QString()
                                            << "https://gw.example/v1/ai/chat/completions";
        // A variable of blanks counts as unset, so the stored address is next in line, and it is
        // cleaned in the same way.
        QTest::newRow("blank variable, stored address") << QByteArray("   ") << "https://stored.example/"
                                                        << "https://stored.example/v1/ai/chat/completions";
        QTest::newRow("nothing set") << QByteArray() << QString()
                                     << "https://credits.quespoon.example/v1/ai/chat/completions";
    }
    void creditsEndpointFollowsTheGateway()
    {
        QFETCH(QByteArray, environment);
        QFETCH(QString, stored);
        // An empty column passes `nullopt` in place of an empty value. The row with three blanks
        // does set the variable and so tests a different case from "nothing set".
        m_sandbox->setEnvironment("QUESPOON_API_URL", environment.isEmpty() ? std::nullopt : std::optional(environment));
        if (!stored.isEmpty())
            m_sandbox->setDefault(QStringLiteral("com.quespoon.creditsGatewayURL"), stored);
        QTEST(PelkAIProvider(PelkAIProvider::quespoOnCredits).defaultEndpoint(), "endpoint");
        // Read on every access: a later change shows at once.
        m_sandbox->setEnvironment("QUESPOON_API_URL", QByteArray("https://later.example"));
        // The sandbox changes after the first read, so an address remembered from that read would
        // fail here. The stored address, where a row has one, also gives way to the variable.
        QCOMPARE(PelkAIConfig(PelkAIProvider::quespoOnCredits).endpointURL,
                 QStringLiteral("https://later.example/v1/ai/chat/completions"));
    }

    // Decoding is all or nothing: provider, endpoint and model must each be there and be text, and
    // the provider must match a raw value exactly. A null is refused like a missing key, while
    // unknown keys do no harm and empty texts are accepted.
    void configJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("complete") << QByteArray(R"({"provider":"openAI","endpointURL":" x ","model":""})") << true;
        QTest::newRow("unknown key ignored") << QByteArray(R"({"provider":"ollamaLocal","endpointURL":"","model":"m","extra":1})")
                                             << true;
        QTest::newRow("model missing") << QByteArray(R"({"provider":"openAI","endpointURL":"a.example"})") << false;
        QTest::newRow("endpoint missing") << QByteArray(R"({"provider":"openAI","model":"m"})") << false;
        QTest::newRow("provider missing") << QByteArray(R"({"endpointURL":"e","model":"m"})") << false;
        QTest::newRow("provider in other case") << QByteArray(R"({"provider":"OpenAI","endpointURL":"e","model":"m"})") << false;
        QTest::newRow("provider unknown") << QByteArray(R"({"provider":"claude","endpointURL":"e","model":"m"})") << false;
        QTest::newRow("model null") << QByteArray(R"({"provider":"openAI","endpointURL":"e","model":null})") << false;
        QTest::newRow("model a number") << QByteArray(R"({"provider":"openAI","endpointURL":"e","model":4})") << false;
        QTest::newRow("not an object") << QByteArray(R"(["openAI","e","m"])") << false;
    }
    void configJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const auto decoded = Json::decodeBytes(json, [](const Json::Value &v) { return PelkAIConfig::fromJson(v); });
        // For refused rows the check ends here, since the lines after the early return dereference
        // `decoded`.
        QCOMPARE(decoded.has_value(), decodes);
        if (!decoded)
            return;
        // Texts are taken unchanged, and a round trip gives the same record.
        const QByteArray again = Json::writeBytes(decoded->toJson(), Json::compact());
        const auto back = Json::decodeBytes(again, [](const Json::Value &v) { return PelkAIConfig::fromJson(v); });
        QVERIFY(back);
        QCOMPARE(*back, *decoded);
        // The round trip alone would also pass if reading trimmed the text. Comparing with the
        // fixture's own text shows that " x " keeps its blanks.
        QCOMPARE(decoded->toJson().find("endpointURL")->stringValue(),
                 withObject(json, [](const Json::Object &o) { return o.requireString("endpointURL"); }).toStdString());
    }

    // The long texts are put together once and shared by several rows. The two limit texts begin
    // with a blank because the app's name, or its replacement, is placed in front of them.
    void errorTexts_data()
    {
        QTest::addColumn<PelkAIClientError>("error");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("turkish");
        const QString credits = "Insufficient QuespoOn Credits. Top up at " + portal
            + "/en/credits or switch to your own API key / local Ollama.";
        const QString kredi = "QuespoOn Krediniz yetersiz. " + portal
            + "/kredi üzerinden kredi yükleyebilir veya kendi API anahtarınıza / yerel Ollama'ya geçebilirsiniz.";
        const QString limitEN = " reached its QuespoOn credit spending limit. Increase or remove the limit from the Credits menu or "
            + portal + "/en/usage, or switch to your own API key / local Ollama.";
        const QString limitTR = " için belirlediğiniz QuespoOn kredi harcama limitine ulaşıldı. Üst çubuktaki Kredi menüsünden veya "
            + portal + "/kullanim sayfasından limiti artırabilir ya da kendi API anahtarınıza / yerel Ollama'ya geçebilirsiniz.";

        QTest::newRow("invalid endpoint") << PelkAIClientError::invalidEndpoint() << "Invalid AI endpoint URL."
                                          << "Geçersiz AI uç noktası adresi.";
        QTest::newRow("missing key") << PelkAIClientError::missingAPIKey()
                                     << "API key or QuespoOn credit token is required for this provider."
                                     << "Bu sağlayıcı için API anahtarı veya QuespoOn kredi jetonu gereklidir.";
        QTest::newRow("empty response") << PelkAIClientError::emptyResponse() << "Provider returned an empty response."
                                        << "Sağlayıcı boş yanıt döndürdü.";
        // An empty message leaves the colon and the blank after it in place, so the expected text
        // ends in a blank.
        QTest::newRow("http 500, empty message") << PelkAIClientError::httpError(500, {}) << "HTTP 500: " << "HTTP 500: ";
        QTest::newRow("http message untouched") << PelkAIClientError::httpError(404, "  gone ") << "HTTP 404:   gone "
                                                << "HTTP 404:   gone ";
        QTest::newRow("credits, no detail") << PelkAIClientError::insufficientCredits(std::nullopt) << credits << kredi;
        // A detail that is blank once trimmed counts as none; otherwise the text would end in
        // empty parentheses.
        QTest::newRow("credits, blank detail") << PelkAIClientError::insufficientCredits(text("  \n ")) << credits << kredi;
        // The tab, the blank and the line break around the detail are removed before it is added,
        // so " \tlow balance\n" becomes " (low balance)" after the full sentence.
        QTest::newRow("credits, detail trimmed") << PelkAIClientError::insufficientCredits(text(" \tlow balance\n"))
                                                 << credits + " (low balance)" << kredi + " (low balance)";
        // A blank app name is replaced by "This app" or its Turkish form, so the sentence keeps a
        // subject.
        QTest::newRow("budget, blank app") << PelkAIClientError::appBudgetExceeded(text("   "), std::nullopt)
                                           << "This app" + limitEN << "Bu uygulama" + limitTR;
        QTest::newRow("budget, app trimmed, detail") << PelkAIClientError::appBudgetExceeded(text("  PelkTask "), text(" daily "))
                                                     << "PelkTask" + limitEN + " (daily)" << "PelkTask" + limitTR + " (daily)";
    }
    void errorTexts()
    {
        QFETCH(PelkAIClientError, error);
        QTEST(error.localizedDescription(Language::en), "english");
        QTEST(error.localizedDescription(Language::tr), "turkish");
        // French has no entry for these texts, so it gets the English one, as the provider names
        // do for German.
        QTEST(error.localizedDescription(Language::fr), "english");
        // The current language is the sandbox's English.
        QTEST(error.errorDescription(), "english");
    }

    void httpErrors_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<PelkAIClientError>("expected");
        const QString emoji = QString::fromUtf8("👍🏽");   // one character, four code units
        // The budget code is compared without regard to case. The app and the message come from
        // inside the error object when the top level has neither.
        QTest::newRow("402 budget code in capitals")
            << 402 << QByteArray(R"({"error":{"code":"APP_BUDGET_EXCEEDED","message":"cap hit","app":"PelkTask"}})")
            << PelkAIClientError::appBudgetExceeded(text("PelkTask"), text("cap hit"));
        // The code is found in the inner object, yet message and app are taken from the top level:
        // each field is looked up by itself, with the outer one first.
        QTest::newRow("402 top level wins")
            << 402 << QByteArray(R"({"error":{"type":"app_budget_exceeded","message":"inner","app":"In"},"message":"outer","app":"Out"})")
            << PelkAIClientError::appBudgetExceeded(text("Out"), text("outer"));
        // This body is no JSON, so the code is searched for anywhere in the text. Nothing can be
        // read from it as app or detail, and both stay absent.
        QTest::newRow("402 text mentions the code") << 402 << QByteArray("Blocked: App_Budget_Exceeded for today")
                                                    << PelkAIClientError::appBudgetExceeded(std::nullopt, std::nullopt);
        // The detail keeps its blanks here; they are trimmed later, when the error is turned into
        // a text for the user.
        QTest::newRow("402 other") << 402 << QByteArray(R"({"error":"payment_required","message":" top up "})")
                                   << PelkAIClientError::insufficientCredits(text(" top up "));
        QTest::newRow("402 empty") << 402 << QByteArray() << PelkAIClientError::insufficientCredits(std::nullopt);
        QTest::newRow("404 error text") << 404 << QByteArray(R"({"error":"model not found"})")
                                        << PelkAIClientError::httpError(404, "model not found");
        QTest::newRow("400 message before code") << 400 << QByteArray(R"({"error":{"code":"bad","message":"Bad model"}})")
                                                 << PelkAIClientError::httpError(400, "Bad model");
        // An empty message is passed over in favour of the code, whereas the next row shows that a
        // message of blanks is not.
        QTest::newRow("429 top-level code") << 429 << QByteArray(R"({"code":"rate_limited","message":""})")
                                            << PelkAIClientError::httpError(429, "rate_limited");
        QTest::newRow("blank message used as is") << 500 << QByteArray(R"({"message":"  ","code":"x"})")
                                                  << PelkAIClientError::httpError(500, "  ");
        QTest::newRow("503 empty body") << 503 << QByteArray() << PelkAIClientError::httpError(503, {});
        QTest::newRow("raw text trimmed") << 502 << QByteArray("\n Bad gateway \r\n") << PelkAIClientError::httpError(502, "Bad gateway");
        // Bytes that are not UTF-8 give an empty message, not a text full of replacement
        // characters.
        QTest::newRow("not UTF-8") << 500 << QByteArray("\xff\xfe oops") << PelkAIClientError::httpError(500, {});
        // The limit counts visible characters: 100 emoji and 200 letters make 300. In code units
        // that is 400 + 200 = 600, and a cut at 300 units would have kept just 75 emoji.
        QTest::newRow("400 characters with emoji cut to 300")
            << 500 << QString(emoji.repeated(100) + QString(300, u'a')).toUtf8()
            << PelkAIClientError::httpError(500, emoji.repeated(100) + QString(200, u'a'));
        // The limit holds for a message taken from JSON as well as for raw text.
        QTest::newRow("long message cut")
            << 400 << QByteArray(R"({"message":")" + QByteArray(400, 'm') + R"("})")
            << PelkAIClientError::httpError(400, QString(300, u'm'));
    }
    void httpErrors()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QTEST(PelkAIClient::parseHTTPError(status, body), "expected");
    }

    // `kept` counts bytes, not characters. The limit is 8192 bytes, less when the cut would fall
    // inside a character.
    void errorBodyCut_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kept");
        QTest::newRow("short") << QByteArray("abc") << 3;
        QTest::newRow("exactly the limit") << QByteArray(8192, 'a') << 8192;
        QTest::newRow("ASCII beyond") << QByteArray(9000, 'a') << 8192;
        // A two-byte "ş" at bytes 8191-8192 straddles the cut.
        QTest::newRow("character across the cut") << QByteArray(8191, 'a') + QByteArray("\xc5\x9f") + QByteArray(50, 'b') << 8191;
        // A four-byte emoji that ends exactly at the cut is kept.
        QTest::newRow("character ending at the cut") << QByteArray(8188, 'a') + QByteArray("\xf0\x9f\x91\x8d") + "tail" << 8192;
    }
    void errorBodyCut()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, kept);
        const QByteArray cut = cutErrorBody(body);
        // Comparing with the beginning of the body checks the content along with the length, so
        // nothing may be added to mark the cut.
        QCOMPARE(cut, body.left(kept));
    }

    void billing_data()
    {
        QTest::addColumn<QByteArray>("json");     // empty: no object
        QTest::addColumn<QByteArray>("usdHeader");
        QTest::addColumn<QByteArray>("creditsHeader");
        QTest::addColumn<std::optional<double>>("usd");
        QTest::addColumn<std::optional<double>>("credits");
        const std::optional<double> none;
        // Micros are millionths of a dollar: 2500000 / 1000000 = 2.5.
        QTest::newRow("micros only") << QByteArray(R"({"quespoon_billing":{"available_micros":2500000}})") << QByteArray()
                                     << QByteArray() << std::optional(2.5) << none;
        QTest::newRow("usd text with blanks") << QByteArray(R"({"quespoon_billing":{"available_usd":" 3.25 ","credits_available":"40"}})")
                                              << QByteArray() << QByteArray() << std::optional(3.25) << std::optional(40.0);
        // An amount that cannot be read counts as absent, so the micros are tried next; they too
        // may come as text, and "1000000" gives 1.0.
        QTest::newRow("usd not a number falls back to micros")
            << QByteArray(R"({"quespoon_billing":{"available_usd":"abc","available_micros":"1000000"}})") << QByteArray()
            << QByteArray() << std::optional(1.0) << none;
        // "inf" would parse as a floating-point number, and `true` could pass for 1. Neither is a
        // balance, so both fields stay empty.
        QTest::newRow("non-finite and booleans are absent")
            << QByteArray(R"({"quespoon_billing":{"available_usd":"inf","credits_available":true}})") << QByteArray()
            << QByteArray() << none << none;
        // Body and headers are merged field by field: the dollars come from the body, 1.5 and not
        // 9, and the credits it lacks come from the header.
        QTest::newRow("body wins, headers fill in") << QByteArray(R"({"quespoon_billing":{"available_usd":1.5}})")
                                                    << QByteArray("9") << QByteArray("120") << std::optional(1.5)
                                                    << std::optional(120.0);
        QTest::newRow("headers only") << QByteArray() << QByteArray(" 0.75 ") << QByteArray("12") << std::optional(0.75)
                                      << std::optional(12.0);
        QTest::newRow("billing not an object") << QByteArray(R"({"quespoon_billing":"5"})") << QByteArray() << QByteArray() << none
                                               << none;
        QTest::newRow("nothing") << QByteArray(R"({"choices":[]})") << QByteArray() << QByteArray() << none << none;
        QTest::newRow("header not a number") << QByteArray() << QByteArray("n/a") << QByteArray("nan") << none << none;
    }
    void billing()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, usdHeader);
        QFETCH(QByteArray, creditsHeader);
        HeaderList headers;
        // An empty column adds no header at all, which is not the same case as a header with an
        // empty value.
        if (!usdHeader.isEmpty())
            headers.append({"x-quespo-available-usd", usdHeader});   // names in any case
        if (!creditsHeader.isEmpty())
            headers.append({"X-QUESPO-CREDITS-AVAILABLE", creditsHeader});
        PelkAIBillingBalance balance;
        // With no JSON column the function gets no object, as for a reply whose body is of no use,
        // and the headers are the one source left.
        if (json.isEmpty())
            balance = extractBillingBalance(&headers, std::nullopt);
        else
            balance = withObject(json, [&](const Json::Object &o) { return extractBillingBalance(&headers, o); });
        // The comparison is exact. That works because amounts such as 2.5, 3.25 and 0.75 have an
        // exact binary form; a new row with 0.1 reached by division might need more care.
        QTEST(balance.availableUSD, "usd");
        QTEST(balance.creditsAvailable, "credits");
    }

    // The rows follow the order of the search: the message of the first choice, then a top-level
    // message, then `response`. Values of the wrong type are passed over and do not make the reply
    // fail.
    void wholeReplyText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("choice text trimmed") << QByteArray(R"({"choices":[{"message":{"content":"\n  Hello \n"}}]})") << text("Hello");
        // Blanks trim down to a present but empty text, which is not the same as finding no text
        // at all.
        QTest::newRow("only blanks") << QByteArray(R"({"choices":[{"message":{"content":"  \n"}}]})") << text("");
        // The part without text adds no empty line between the others, and the blanks at both ends
        // of the joined text are gone.
        QTest::newRow("parts joined by line breaks")
            << QByteArray(R"({"choices":[{"message":{"content":[{"text":" a"},{"image":1},{"text":"b "}]}}]})") << text("a\nb");
        // Parts that hold no text do not end the search here, unlike in a streamed delta.
        QTest::newRow("parts without text fall through")
            << QByteArray(R"({"choices":[{"message":{"content":[{"image":1}]}}],"response":" r "})") << text("r");
        QTest::newRow("Ollama chat") << QByteArray(R"({"message":{"role":"assistant","content":" hi "},"done":true})") << text("hi");
        QTest::newRow("Ollama generate") << QByteArray(R"({"response":"gen"})") << text("gen");
        QTest::newRow("empty choices") << QByteArray(R"({"choices":[],"message":{"content":"m"}})") << text("m");
        QTest::newRow("choices not objects") << QByteArray(R"({"choices":["x"]})") << std::optional<QString>();
        QTest::newRow("content a number") << QByteArray(R"({"choices":[{"message":{"content":3}}]})") << std::optional<QString>();
        QTest::newRow("nothing") << QByteArray(R"({"id":"x"})") << std::optional<QString>();
    }
    void wholeReplyText()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<QString>, expected);
        const auto found = withObject(json, [](const Json::Object &o) { return extractNonStreamingContent(o); });
        QCOMPARE(describe(found), describe(expected));
    }

    // One table for the event framing and the delta shapes of
    // OpenAI-compatible servers (the credits gateway reads lines alike).
    void eventLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("outcome");   // skipped, done, failed, or event
        QTest::addColumn<std::optional<QString>>("piece");
        const std::optional<QString> none;
        // `arg` puts the piece in place of %1, so the rows differ in nothing but framing and text.
        const QString delta = R"({"choices":[{"delta":{"content":"%1"}}]})";
        QTest::newRow("data with blank") << "data: " + delta.arg("Hi") << "event" << text("Hi");
        QTest::newRow("data without blank") << "data:" + delta.arg("Hi") << "event" << text("Hi");
        // The blank at the start must survive, since pieces are strung together and the words
        // would run into each other without it. Whole replies are trimmed, pieces are not.
        QTest::newRow("blank then word kept") << "data: " + delta.arg(" world") << "event" << text(" world");
        QTest::newRow("surrounding white space") << "  \tdata:  " + delta.arg("x") + "  " << "event" << text("x");
        // A line that starts as a JSON object is read without the prefix, for servers that send no
        // event framing.
        QTest::newRow("bare JSON line") << delta.arg("bare") << "event" << text("bare");
        QTest::newRow("done with blank") << "data: [DONE]" << "done" << none;
        QTest::newRow("done without blank") << "data:[DONE]" << "done" << none;
        // The end marker counts only behind the `data:` prefix; alone it is neither an end nor
        // JSON.
        QTest::newRow("bare done skipped") << "[DONE]" << "skipped" << none;
        QTest::newRow("event") << "event: message" << "skipped" << none;
        QTest::newRow("id") << "id: 7" << "skipped" << none;
        QTest::newRow("retry") << "retry: 1000" << "skipped" << none;
        QTest::newRow("comment") << ": keep-alive" << "skipped" << none;
        QTest::newRow("capital prefix") << "DATA: " + delta.arg("no") << "skipped" << none;
        QTest::newRow("empty") << "" << "skipped" << none;
        QTest::newRow("bare brace") << "{" << "skipped" << none;
        QTest::newRow("payload not an object") << "data: [1,2]" << "skipped" << none;
        QTest::newRow("other text") << "hello" << "skipped" << none;
        // An empty delta is a valid event but brings no piece, so a caller does not have to handle
        // empty texts.
        QTest::newRow("empty delta") << "data: " + delta.arg("") << "event" << none;
        // Streamed parts are joined with nothing between them, giving "ab", while a whole reply
        // would put a line break there.
        QTest::newRow("delta parts joined") << R"(data: {"choices":[{"delta":{"content":[{"text":"a"},{"x":1},{"text":"b"}]}}]})"
                                            << "event" << text("ab");
        // A content list in the delta settles the search even when it holds no text, so the
        // choice's own "t" is not used. In the next row the delta has no content at all, and the
        // search goes on to the message.
        QTest::newRow("empty parts stop the search")
            << R"(data: {"choices":[{"delta":{"content":[{"x":1}]},"text":"t"}]})" << "event" << none;
        QTest::newRow("delta without content, message") << R"(data: {"choices":[{"delta":{"role":"assistant"},"message":{"content":"m"}}]})"
                                                         << "event" << text("m");
        QTest::newRow("text of the choice") << R"(data: {"choices":[{"text":"legacy"}]})" << "event" << text("legacy");
        QTest::newRow("no choices") << R"(data: {"id":"x","choices":[]})" << "event" << none;
        QTest::newRow("error object") << R"(data: {"error":{"message":"overloaded","status":503}})" << "failed" << none;
        QTest::newRow("error text") << R"(data: {"error":"boom"})" << "failed" << none;
        // Text that arrived is kept: an error fails the event only when there is no piece beside
        // it.
        QTest::newRow("error beside a piece") << R"(data: {"error":"x","choices":[{"delta":{"content":"p"}}]})" << "event"
                                              << text("p");
        QTest::newRow("error null") << R"(data: {"error":null})" << "event" << none;
    }
    void eventLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, outcome);
        QFETCH(std::optional<QString>, piece);
        // Both providers must read every line alike, so each row runs twice.
        for (const PelkAIProvider provider : {PelkAIProvider::openAI, PelkAIProvider::quespoOnCredits}) {
            const StreamLine read = readStreamLine(provider, line);
            // The names are picked by the number of the kind, so they must stand in the order of
            // the enumeration. A kind that is added or moved there needs the same change here and
            // in `ollamaLines()`.
            static const char *names[] = {"skipped", "event", "done", "failed"};
            QCOMPARE(QString::fromLatin1(names[int(read.kind)]), outcome);
            QCOMPARE(describe(read.piece), describe(piece));
            // Here the end comes as a line of its own, of kind `done`. The flag is for lines that
            // carry text and the end together.
            QVERIFY(!read.endsAfterPiece);
        }
    }

    // This provider sends one JSON object per line, without event framing, so a line with the
    // `data:` prefix is skipped. The text is in `message.content` or in `response`.
    void ollamaLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<std::optional<QString>>("piece");
        QTest::addColumn<bool>("ends");
        const std::optional<QString> none;
        QTest::newRow("chat piece untrimmed") << R"({"message":{"content":" Hel"},"done":false})" << "event" << text(" Hel") << false;
        QTest::newRow("generate piece") << R"({"response":"lo"})" << "event" << text("lo") << false;
        // The last line may still carry text, so it stays an event and the flag marks the end.
        // Reporting it as `done` would lose the "!".
        QTest::newRow("done with piece") << R"(  {"message":{"content":"!"},"done":true}  )" << "event" << text("!") << true;
        QTest::newRow("done without piece") << R"({"message":{"content":""},"done":true})" << "event" << none << true;
        // Only a real boolean ends the stream; the text "true" does not.
        QTest::newRow("done not a boolean") << R"({"response":"x","done":"true"})" << "event" << text("x") << false;
        QTest::newRow("data framing skipped") << R"(data: {"response":"x"})" << "skipped" << none << false;
        QTest::newRow("blank") << "   " << "skipped" << none << false;
        QTest::newRow("error") << R"({"error":"model 'x' not found"})" << "failed" << none << false;
    }
    void ollamaLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, outcome);
        QFETCH(std::optional<QString>, piece);
        QFETCH(bool, ends);
        const StreamLine read = readStreamLine(PelkAIProvider::ollamaLocal, line);
        static const char *names[] = {"skipped", "event", "done", "failed"};
        QCOMPARE(QString::fromLatin1(names[int(read.kind)]), outcome);
        QCOMPARE(describe(read.piece), describe(piece));
        QCOMPARE(read.endsAfterPiece, ends);
    }

    // An error event fails with the error's own status when it is an HTTP
    // error status, else 500; billing of the failed event is dropped.
    void errorEvents_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<PelkAIClientError>("expected");
        QTest::newRow("status") << R"(data: {"error":{"message":"busy","status":503}})" << PelkAIClientError::httpError(503, "busy");
        QTest::newRow("integer code") << R"(data: {"error":{"message":"slow","code":429}})" << PelkAIClientError::httpError(429, "slow");
        // 200 is no error status, so it cannot stand for a failure and 500 takes its place.
        QTest::newRow("code out of range") << R"(data: {"error":{"message":"odd","code":200}})" << PelkAIClientError::httpError(500, "odd");
        // A code that is text cannot be a status, but it serves as the message when there is none.
        QTest::newRow("text code") << R"(data: {"error":{"code":"server_error"}})" << PelkAIClientError::httpError(500, "server_error");
        // Status and code lead to the same budget error as a plain 402 reply. The balance in this
        // line is there to show that a failed event does not pass it on.
        QTest::newRow("budget in stream")
            << R"(data: {"error":{"code":"app_budget_exceeded","status":402,"app":"A"},"quespoon_billing":{"available_usd":1}})"
            << PelkAIClientError::appBudgetExceeded(text("A"), std::nullopt);
    }
    void errorEvents()
    {
        QFETCH(QString, line);
        const StreamLine read = readStreamLine(PelkAIProvider::quespoOnCredits, line);
        // The kind is checked first, because a failed comparison leaves the function before the
        // next line dereferences an error that is not there.
        QCOMPARE(int(read.kind), int(StreamLine::Kind::failed));
        QTEST(*read.error, "expected");
        QVERIFY(read.balance.isEmpty());
    }

    void eventBalances()
    {
        // Credits events carry balances with or without a piece; other
        // providers never read them.
        const QString line = R"(data: {"quespoon_billing":{"available_usd":"0.5"}})";
        const StreamLine credits = readStreamLine(PelkAIProvider::quespoOnCredits, line);
        QCOMPARE(int(credits.kind), int(StreamLine::Kind::event));
        // An event without text still counts, because it may be the one that brings the balance.
        QVERIFY(!credits.piece);
        QCOMPARE(credits.balance, (PelkAIBillingBalance{0.5, std::nullopt}));
        QVERIFY(readStreamLine(PelkAIProvider::openAI, line).balance.isEmpty());

        // An update replaces just the values it brings: credits of 120 stay when a later event
        // knows only the dollars, so {none, 120} and {0.5, none} give {0.5, 120}.
        PelkAIBillingBalance state{std::nullopt, 120.0};
        state.update(credits.balance);
        QCOMPARE(state, (PelkAIBillingBalance{0.5, 120.0}));
    }

private:
    std::unique_ptr<PelkTest::CreditsSandbox> m_sandbox;
};

QTEST_GUILESS_MAIN(TestAIChatWire)
#include "tst_ai_chat_wire.moc"
