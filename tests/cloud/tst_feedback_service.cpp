// The feedback service's pure rules: kinds, the site address chain, the page
// link, display names, the multipart body, the checks before sending and
// how the site's answer is read.
#include "cloud/PelkFeedbackService.h"
#include "foundation/PelkRemoteAddress.h"

#include "FeedbackTestData.h"
#include "MultipartForm.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QSettings>
#include <QUrlQuery>
#include <QtTest>

using PelkTest::FeedbackReportBuilder;

// QTest keeps table cells as QVariant, so a type used in addColumn or QFETCH needs a metatype. The
// declarations must stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(PelkFeedbackReport)
Q_DECLARE_METATYPE(PelkFeedbackError)
Q_DECLARE_METATYPE(PelkFeedbackResult)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<PelkFeedbackError>)

namespace {

// The fixed system text that stands in for the real machine's, so that links and form fields can
// be compared letter by letter.
const QString testOS = QStringLiteral("Debian GNU/Linux 12 (bookworm) (x86_64)");

// An invalid QVariant removes the key, while a blank string is stored as it is. The address chain
// treats the two as different inputs, so they must not be merged here.
void writeSetting(const QVariant &value)
{
    // Organisation and application name must lead to the same store that the service reads;
    // otherwise the rows that set an address would have no effect.
    QSettings settings(QStringLiteral("QuespoOn"), QCoreApplication::applicationName());
    if (value.isValid())
        settings.setValue(QLatin1String(PelkFeedbackService::baseURLDefaultsKey), value);
    else
        settings.remove(QLatin1String(PelkFeedbackService::baseURLDefaultsKey));
    settings.sync();
}

// Null and empty differ here: QByteArray() unsets the variable, while "   " sets it to blanks,
// which the blank-environment row needs.
void setEnvironment(const QByteArray &value)
{
    if (value.isNull())
        qunsetenv(PelkFeedbackService::baseURLEnvironmentVariable);
    else
        qputenv(PelkFeedbackService::baseURLEnvironmentVariable, value);
}

// Makes each CR LF pair visible in a failure message, so that a missing or lone line break stands
// out. Decoding replaces bytes that are not UTF-8, so this form serves for reading and cannot
// replace a byte comparison.
QString bodyText(const QByteArray &body)
{
    return QString::fromUtf8(body).replace(QLatin1String("\r\n"), QLatin1String("⏎\n"));
}

} // namespace

// The tests call the service's static functions directly and need no server. What those functions
// read from outside, namely the environment variable, the stored setting, the system description
// and the language, is pinned by initTestCase() once and by init() before each row.
class TestFeedbackService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        PelkFeedbackService::setOSDescriptionOverride(testOS);
        // Points the language choice at a file in the temporary folder and at a fixed preferred
        // language, so neither the user's own settings nor the machine's locale affects the texts.
        PelkLanguage::setEnvironment({QDir::temp().filePath(QStringLiteral("feedback-lang.ini")),
                                      [] { return QStringList{QStringLiteral("en-US")}; }});
    }

    // Runs before each function and each data row. A variable set in the developer's shell or an
    // address left by the previous row would otherwise outrank the built-in one, which pagePaths()
    // relies on.
    void init()
    {
        setEnvironment({});
        writeSetting({});
    }

    void kinds()
    {
        // The order is part of the check. The extra parentheses keep the commas of the braced list
        // from splitting the macro's arguments.
        QCOMPARE(PelkFeedbackKind::allCases(),
                 (QList<PelkFeedbackKind>{PelkFeedbackKind::bug, PelkFeedbackKind::feature,
                                          PelkFeedbackKind::newApp, PelkFeedbackKind::general}));
        // These raw values travel in the page link and the form. The third differs from its case
        // name: newApp is sent as new_app.
        const QStringList raws{"bug", "feature", "new_app", "general"};
        const QStringList symbols{"ladybug.fill", "sparkles", "lightbulb.fill", "bubble.left.and.bubble.right.fill"};
        const QStringList en{"Bug Report", "Feature & Improvement", "New App Idea", "General Feedback"};
        const QStringList tr{"Hata Bildirimi", "Özellik & İyileştirme", "Yeni Program Fikri", "Genel Görüş"};
        for (int i = 0; i < 4; ++i) {
            const PelkFeedbackKind kind = PelkFeedbackKind::allCases().at(i);
            QCOMPARE(kind.rawValue(), raws.at(i));
            QCOMPARE(kind.id(), raws.at(i));
            QCOMPARE(kind.symbolName(), symbols.at(i));
            QCOMPARE(kind.title(PelkLanguage::en), en.at(i));
            QCOMPARE(kind.title(PelkLanguage::tr), tr.at(i));
            // Reading a raw value back must give the same kind; the result is an optional because
            // unknown text gives none.
            QCOMPARE(PelkFeedbackKind::fromRaw(raws.at(i)), std::optional(kind));
        }
    }

    // Raw values are matched exactly: no trimming, no change of case, and neither a hyphen nor the
    // case name is taken for "new_app". Each row must give no kind rather than a default one.
    void kindFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("capitalised") << "Bug";
        QTest::newRow("hyphenated new app") << "new-app";
        QTest::newRow("case name instead of raw") << "newApp";
        QTest::newRow("padded") << " bug";
        QTest::newRow("empty") << "";
    }
    void kindFromText()
    {
        QFETCH(QString, text);
        QCOMPARE(PelkFeedbackKind::fromRaw(text), std::nullopt);
    }

    void pagePaths_data()
    {
        QTest::addColumn<PelkLanguage>("language");
        QTest::addColumn<QString>("url");
        // Blanks become %20, while the slash and the brackets stay bare, since a query may hold
        // them as they are. The app name arrives as "PelkTask" and leaves as the slug "pelktask".
        const QString query = QStringLiteral("?type=feature&source=desktop_app&os=Debian%20GNU/Linux%2012%20(bookworm)%20(x86_64)&app=pelktask&version=1.4.2");
        // Turkish has a page path of its own, while the other languages here share "feedback"
        // behind their code. The constant is wrapped in PelkLanguage because a streamed cell must
        // have exactly its column's type.
        QTest::newRow("tr") << PelkLanguage(PelkLanguage::tr) << "https://quespoon.com/tr/geri-bildirim" + query;
        QTest::newRow("en") << PelkLanguage(PelkLanguage::en) << "https://quespoon.com/en/feedback" + query;
        QTest::newRow("pt-BR") << PelkLanguage(PelkLanguage::ptBR) << "https://quespoon.com/pt-BR/feedback" + query;
        QTest::newRow("zh-Hant") << PelkLanguage(PelkLanguage::zhHant) << "https://quespoon.com/zh-Hant/feedback" + query;
    }
    void pagePaths()
    {
        QFETCH(PelkLanguage, language);
        QFETCH(QString, url);
        // No address is passed, so the chain runs down to the built-in one, which init() has
        // cleared the way for. The build number "9" must not show up in the link.
        const auto link = PelkFeedbackService::webFeedbackURL(QStringLiteral("PelkTask"),
                                                              PelkAppVersion(QStringLiteral("1.4.2"), QStringLiteral("9")),
                                                              PelkFeedbackKind::feature, language);
        QVERIFY(link);
        // Fully encoded, because the default form of toString() decodes %20 and would not match
        // the expected text.
        QCOMPARE(link->toString(QUrl::FullyEncoded), url);
    }

    // Override → environment → settings → built-in; the first that is not
    // blank wins, without blanks and slashes at its ends.
    void addressChain_data()
    {
        // An optional keeps "no override" apart from an override that is blank; both fall through,
        // but as separate inputs.
        QTest::addColumn<std::optional<QString>>("override");
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QString>("expected");
        const std::optional<QString> none;
        QTest::newRow("nothing set: built-in") << none << QByteArray() << QVariant() << "https://quespoon.com";
        QTest::newRow("override wins over the rest")
            << std::optional<QString>("https://a.test") << QByteArray("https://b.test") << QVariant("https://c.test") << "https://a.test";
        QTest::newRow("override trimmed of blanks and slashes")
            << std::optional<QString>("  \n https://a.test/path/// \t") << QByteArray() << QVariant() << "https://a.test/path";
        QTest::newRow("blank override falls to the environment")
            << std::optional<QString>("  \n ") << QByteArray(" https://b.test/ ") << QVariant("https://c.test") << "https://b.test";
        QTest::newRow("blank environment falls to settings")
            << none << QByteArray("   ") << QVariant(" https://c.test// ") << "https://c.test";
        QTest::newRow("blank setting falls to built-in") << none << QByteArray() << QVariant("  ") << "https://quespoon.com";
        // Two entries on purpose: QVariant converts a list of one string to text, so a single
        // entry would not show that lists are turned down.
        QTest::newRow("setting that is not text is absent")
            << none << QByteArray() << QVariant(QStringList{"https://c.test", "x"}) << "https://quespoon.com";
        // Blankness is judged before the slashes are cut. "///" is not blank, so it wins over the
        // environment, and only then shrinks to nothing. The result is an empty address and not
        // the next one in the chain; validate() later reports such an address as an invalid
        // endpoint.
        QTest::newRow("slashes only win and trim to nothing")
            << std::optional<QString>("///") << QByteArray("https://b.test") << QVariant() << "";
        QTest::newRow("leading slashes go too, inner ones stay")
            << std::optional<QString>("//host.test//x/") << QByteArray() << QVariant() << "host.test//x";
    }
    void addressChain()
    {
        QFETCH(std::optional<QString>, override);
        QFETCH(QByteArray, environment);
        QFETCH(QVariant, setting);
        QFETCH(QString, expected);
        // Both are written for every row, and a null value clears its source, so a row that leaves
        // one out really tests its absence.
        setEnvironment(environment);
        writeSetting(setting);
        QCOMPARE(PelkFeedbackService::resolvedBaseURL(override), expected);
    }

    void queryItems_data()
    {
        QTest::addColumn<QString>("appName");
        QTest::addColumn<QString>("version");
        QTest::addColumn<PelkFeedbackKind>("kind");
        QTest::addColumn<QString>("query");
        const QString os = QStringLiteral("os=Debian%20GNU/Linux%2012%20(bookworm)%20(x86_64)");
        // The slug is lower-cased and loses its blanks but keeps its digits: "Pelk Task 2" becomes
        // "pelktask2".
        QTest::newRow("all five in order")
            << "Pelk Task 2" << "2.0.1" << PelkFeedbackKind(PelkFeedbackKind::bug)
            << "type=bug&source=desktop_app&" + os + "&app=pelktask2&version=2.0.1";
        QTest::newRow("new app sent as new_app")
            << "PelkTask" << "1" << PelkFeedbackKind(PelkFeedbackKind::newApp)
            << "type=new_app&source=desktop_app&" + os + "&app=pelktask&version=1";
        // Nothing of "--- !!" survives in the slug. The item is then left out altogether, so the
        // site never sees an "app=" without a value.
        QTest::newRow("punctuation-only name: no app item")
            << "--- !!" << "1.0" << PelkFeedbackKind(PelkFeedbackKind::general)
            << "type=general&source=desktop_app&" + os + "&version=1.0";
        QTest::newRow("empty version: no version item")
            << "PelkTask" << "" << PelkFeedbackKind(PelkFeedbackKind::feature)
            << "type=feature&source=desktop_app&" + os + "&app=pelktask";
        // A bare plus may be read as a blank by form decoders, and a bare & would begin a new item
        // named x. So + & and = are sent as %2B, %26 and %3D, and the outer blanks as %20, because
        // the version goes out as given.
        QTest::newRow("version kept untrimmed, plus and blanks encoded")
            << "PelkTask" << " 1.0+beta&x=1 " << PelkFeedbackKind(PelkFeedbackKind::feature)
            << "type=feature&source=desktop_app&" + os + "&app=pelktask&version=%201.0%2Bbeta%26x%3D1%20";
        // Letters and digits are told by Unicode, not by ASCII: ö, ç and the Arabic digits stay
        // and are sent as percent-encoded UTF-8, while the blanks are dropped.
        QTest::newRow("slug keeps letters of any script")
            << "Görev Çizelgesi ١٢" << "1" << PelkFeedbackKind(PelkFeedbackKind::feature)
            << "type=feature&source=desktop_app&" + os + "&app=" + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("görevçizelgesi١٢"))) + "&version=1";
    }
    void queryItems()
    {
        QFETCH(QString, appName);
        QFETCH(QString, version);
        QFETCH(PelkFeedbackKind, kind);
        QFETCH(QString, query);
        const auto link = PelkFeedbackService::webFeedbackURL(appName, PelkAppVersion(version, QStringLiteral("1")), kind,
                                                              PelkLanguage::en, QStringLiteral("https://site.test"));
        QVERIFY(link);
        QCOMPARE(link->query(QUrl::FullyEncoded), query);
        // The site decodes the same values back.
        const QUrlQuery items(*link);
        // Decoded fully, so that %2B comes back as a plus. For an empty version the item is
        // missing, and looking it up gives an empty string.
        QCOMPARE(items.queryItemValue(QStringLiteral("version"), QUrl::FullyDecoded), version.isEmpty() ? QString() : version);
    }

    // Building a link and judging it are two steps. A link comes back for nearly every address
    // here, even for file or javascript, and "safe" holds what isSafeRemoteURL() says about it. A
    // caller must therefore ask that check before opening the link.
    void pageLinkAddresses_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");   // empty: no link
        QTest::addColumn<bool>("safe");
        QTest::newRow("https origin") << "https://site.test" << "https://site.test/en/feedback" << true;
        // The page path does not reach the path of an address that already has a query: "/x/"
        // stays as it is, and a=1 gives way to the link's own items.
        QTest::newRow("query of the address replaced") << "https://site.test/x/?a=1#f" << "https://site.test/x/?type=bug" << true;
        // The address trims to nothing, which leaves a link without scheme or host. It is still
        // returned, but it does not count as safe.
        QTest::newRow("slashes only: bare path") << "///" << "/en/feedback?type=bug" << false;
        // Plain http counts as safe only towards this machine, by IPv4, by name or by IPv6, as the
        // three rows from here show; the row after them has the same scheme with another host and
        // is refused.
        QTest::newRow("http loopback") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080/en/feedback" << true;
        QTest::newRow("http localhost") << "http://localhost:9" << "http://localhost:9/en/feedback" << true;
        QTest::newRow("http ipv6 loopback") << "http://[::1]:9" << "http://[::1]:9/en/feedback" << true;
        QTest::newRow("http elsewhere") << "http://site.test" << "http://site.test/en/feedback" << false;
        QTest::newRow("file") << "file:///etc" << "file:///etc/en/feedback" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << "javascript:alert(1)/en/feedback" << false;
        // The blank inside the host makes the address unparsable, the one case in this table where
        // no link comes back.
        QTest::newRow("not a URL") << "https://exa mple.test" << "" << false;
    }
    void pageLinkAddresses()
    {
        QFETCH(QString, base);
        QFETCH(QString, expected);
        QFETCH(bool, safe);
        const auto link = PelkFeedbackService::webFeedbackURL(QStringLiteral("PelkTask"), {}, PelkFeedbackKind::bug,
                                                              PelkLanguage::en, base);
        if (expected.isEmpty()) {
            QVERIFY(!link);
            return;
        }
        QVERIFY(link);
        // Only the beginning is compared, as the rest of the query is covered by queryItems().
        QVERIFY2(link->toString(QUrl::FullyEncoded).startsWith(expected), qPrintable(link->toString()));
        QCOMPARE(PelkRemoteAddress::isSafeRemoteURL(*link), safe);
    }

    void osDescription()
    {
        QCOMPARE(PelkFeedbackService::osDescription(QStringLiteral("Debian GNU/Linux 12 (bookworm)"), QStringLiteral("x86_64")),
                 testOS);
        QCOMPARE(PelkFeedbackService::currentOSDescription(), testOS);
        // Lifts the override to see the live description, built from the product name and the
        // processor type in the same "name (type)" shape.
        PelkFeedbackService::setOSDescriptionOverride(std::nullopt);
        QCOMPARE(PelkFeedbackService::currentOSDescription(),
                 QSysInfo::prettyProductName() + " (" + QSysInfo::currentCpuArchitecture() + ")");
        // Has to be put back: formFieldsInOrder() runs later and expects this text in os_info.
        PelkFeedbackService::setOSDescriptionOverride(testOS);
    }

    // The rows walk the chain: display name, bundle name, process name, fallback. The first that
    // is usable wins and is trimmed, except for the fallback, which is returned exactly as the
    // caller gave it.
    void displayName_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("processName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("display name first")
            << QVariantMap{{"CFBundleDisplayName", " Pelk Task "}, {"CFBundleName", "PelkTask"}} << "pelk" << "Pelk Task";
        QTest::newRow("empty display name: bundle name trimmed")
            << QVariantMap{{"CFBundleDisplayName", ""}, {"CFBundleName", "  PelkTask\n"}} << "pelk" << "PelkTask";
        // QVariant could turn the number 5 into "5", but a value that is not text must be passed
        // over, not converted. The process name then wins and is trimmed.
        QTest::newRow("non-text keys skipped: process name")
            << QVariantMap{{"CFBundleDisplayName", 5}, {"CFBundleName", QStringList{"x"}}} << " PelkTask-bin " << "PelkTask-bin";
        // A process name of blanks alone does not count as a name, so the fallback is reached,
        // with its own blanks left in place.
        QTest::newRow("nothing: fallback untrimmed") << QVariantMap{} << "  " << "  Fallback ";
    }
    void displayName()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QString, processName);
        QFETCH(QString, expected);
        QCOMPARE(PelkFeedbackService::resolvedCurrentAppName(PelkBundle(info), QStringLiteral("  Fallback "), processName),
                 expected);
    }

    void displayNameOfThisProcess()
    {
        // Without a process name argument the name of the running executable is used; the
        // default-made bundle offers nothing that would come before it.
        QCOMPARE(PelkFeedbackService::resolvedCurrentAppName(PelkBundle(), QStringLiteral("x")),
                 QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    }

    void bodyOfNothingIsTheClosingDelimiter()
    {
        QCOMPARE(PelkFeedbackService::buildMultipartBody(QStringLiteral("B"), {}, {}), QByteArray("--B--\r\n"));
        // Fields with an empty value get no part at all, so two empty fields give the same body as
        // none.
        QCOMPARE(PelkFeedbackService::buildMultipartBody(QStringLiteral("B"), {{"a", ""}, {"b", ""}}, {}),
                 QByteArray("--B--\r\n"));
    }

    void bodyByteForByte()
    {
        // The length is given because the data holds a zero byte, at which a plain C string would
        // end. The CR LF and the 0xFF inside must also arrive unchanged, which shows that file
        // contents are never treated as text.
        const QByteArray png("\x89PNG\r\n\x1a\n\0\xff", 10);
        // Quotes and line breaks are handled by place. In a field's value they are content and
        // stay. In a file name they would end the quoted text or the header line, so they go: a"b,
        // CR LF, c😀.png becomes abc😀.png. The content type loses its line break too, so "X-Evil:
        // 1" stays harmless text on the same line and cannot become a header.
        const QByteArray body = PelkFeedbackService::buildMultipartBody(
            QStringLiteral("PelkFeedback-XYZ"),
            {{"type", "bug"}, {"sender_name", ""}, {"subject", "Ağ \"kesik\"\r\nyeni"}},
            {PelkTest::screenshot(QStringLiteral("a\"b\r\nc😀.png"), png, QStringLiteral("image/png\r\nX-Evil: 1"))});
        const QByteArray expected = QByteArray("--PelkFeedback-XYZ\r\n"
                                               "Content-Disposition: form-data; name=\"type\"\r\n\r\n"
                                               "bug\r\n"
                                               "--PelkFeedback-XYZ\r\n"
                                               "Content-Disposition: form-data; name=\"subject\"\r\n\r\n")
            + QStringLiteral("Ağ \"kesik\"\r\nyeni").toUtf8()
            + "\r\n--PelkFeedback-XYZ\r\n"
              "Content-Disposition: form-data; name=\"screenshots[]\"; filename=\""
            + QStringLiteral("abc😀.png").toUtf8()
            + "\"\r\nContent-Type: image/pngX-Evil: 1\r\n\r\n" + png + "\r\n--PelkFeedback-XYZ--\r\n";
        // The readable form is compared first, so that a mismatch prints as text; the next line
        // then settles it byte by byte.
        QCOMPARE(bodyText(body), bodyText(expected));
        QCOMPARE(body, expected);
    }

    void fileNameCleaning_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("plain") << "shot.png" << QByteArray("shot.png");
        QTest::newRow("double quotes") << "\"quoted\".png" << QByteArray("quoted.png");
        QTest::newRow("line breaks") << "a\r\nb\nc\r.png" << QByteArray("abc.png");
        QTest::newRow("non-ASCII kept") << "ekran görüntüsü.png" << QStringLiteral("ekran görüntüsü.png").toUtf8();
        // Half a surrogate pair has no UTF-8 form. It is sent as U+FFFD, the bytes EF BF BD, which
        // keeps the header valid UTF-8.
        QTest::newRow("lone surrogate replaced") << QString(QChar(0xD800)) + ".png" << QByteArray("\xEF\xBF\xBD.png");
    }
    void fileNameCleaning()
    {
        QFETCH(QString, filename);
        QFETCH(QByteArray, sent);
        const QByteArray body = PelkFeedbackService::buildMultipartBody(
            QStringLiteral("b"), {}, {PelkTest::screenshot(filename, "x")});
        // The body is read back by a parser, so the name is checked as a receiver would see it and
        // not as the builder wrote it.
        const PelkTest::MultipartForm form = PelkTest::parseMultipartForm("b", body);
        QVERIFY2(form.ok(), qPrintable(form.error));
        QCOMPARE(form.parts.size(), 1);
        QCOMPARE(form.parts.first().filename, std::optional(sent));
    }

    void formFieldsInOrder_data()
    {
        QTest::addColumn<PelkFeedbackReport>("report");
        QTest::addColumn<QStringList>("fields"); // name=value, as sent
        const QString os = "os_info=" + testOS;
        // Email, sender name, subject and message are trimmed, while the program name and the
        // version keep their blanks. The slug is made from the name, so it has none.
        QTest::newRow("every field, trimmed where the form trims")
            << FeedbackReportBuilder().appName(" Pelk Task ").email("  ada@example.com ").senderName(" Ada ")
                   .subject("  Timer stops ").message("\n The timer stops. \n").version(" 1.4 ").language(PelkLanguage::ptBR).build()
            << QStringList{"type=bug", "program_slug=pelktask", "program_name= Pelk Task ", "email=ada@example.com",
                           "sender_name=Ada", "subject=Timer stops", "message=The timer stops.", "app_version= 1.4 ",
                           os, "locale=pt-BR", "source=desktop_app"};
        // For a new app the slug is fixed and ignores the app name. The sender name trims to
        // nothing and loses its part. The subject " ab " trims to two characters, below the
        // minimum of three, so the app name and the title of the kind take its place.
        QTest::newRow("new app: fixed slug; empty name left out; short subject replaced")
            << FeedbackReportBuilder().kind(PelkFeedbackKind::newApp).senderName("  ").subject(" ab ").build()
            << QStringList{"type=new_app", "program_slug=new_app", "program_name=PelkTask", "email=ada@example.com",
                           "subject=PelkTask — New App Idea", "message=The focus timer stops after a minute.",
                           "app_version=1.4.2", os, "locale=en", "source=desktop_app"};
        QTest::newRow("three characters stay; Turkish fallback title")
            << FeedbackReportBuilder().subject("abc").language(PelkLanguage::tr).build()
            << QStringList{"type=bug", "program_slug=pelktask", "program_name=PelkTask", "email=ada@example.com",
                           "sender_name=Ada", "subject=abc", "message=The focus timer stops after a minute.",
                           "app_version=1.4.2", os, "locale=tr", "source=desktop_app"};
        // "ğü" takes four bytes in UTF-8 but is two characters, so it is still too short: length
        // is not counted in bytes. With "!!" as the name there is no slug to send, yet
        // program_name goes out unchanged.
        QTest::newRow("subject of two characters in Turkish; punctuation name: no slug")
            << FeedbackReportBuilder().appName("!!").subject("ğü").language(PelkLanguage::tr).build()
            << QStringList{"type=bug", "program_name=!!", "email=ada@example.com", "sender_name=Ada",
                           "subject=!! — Hata Bildirimi", "message=The focus timer stops after a minute.",
                           "app_version=1.4.2", os, "locale=tr", "source=desktop_app"};
    }
    void formFieldsInOrder()
    {
        QFETCH(PelkFeedbackReport, report);
        QFETCH(QStringList, fields);
        // The fields pass through the real body builder, because that is where empty values are
        // dropped; the list from formFields() alone would not show what is sent.
        const QByteArray body = PelkFeedbackService::buildMultipartBody(
            QStringLiteral("b"), PelkFeedbackService::formFields(report), report.screenshots);
        const PelkTest::MultipartForm form = PelkTest::parseMultipartForm("b", body);
        QVERIFY2(form.ok(), qPrintable(form.error));
        QStringList sent;
        for (const auto &[name, value] : form.fields())
            sent << QString::fromUtf8(name + '=' + value);
        QCOMPARE(sent, fields);
    }

    // The boundary must not occur inside the content, or a part would end too early. A new UUID in
    // upper case for each body, in groups of 8-4-4-4-12 digits, makes that practically impossible.
    void boundaryIsFresh()
    {
        const QString a = PelkFeedbackService::newBoundary();
        QVERIFY(QRegularExpression(QStringLiteral("^PelkFeedback-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")).match(a).hasMatch());
        QVERIFY(a != PelkFeedbackService::newBoundary());
    }

    // The checks run in a fixed order and the first failure is the one reported: email, message
    // length, number of attachments, size of each, and the address. Rows with two faults pin parts
    // of that order. An empty optional means the report may be sent.
    void checks_data()
    {
        using E = PelkFeedbackError;
        QTest::addColumn<PelkFeedbackReport>("report");
        QTest::addColumn<std::optional<PelkFeedbackError>>("error");
        const std::optional<E> ok;
        QTest::newRow("valid") << FeedbackReportBuilder().build() << ok;
        QTest::newRow("e-mail of five characters") << FeedbackReportBuilder().email("  a@b.c ").build() << ok;
        QTest::newRow("e-mail of four characters") << FeedbackReportBuilder().email("a@.c").build() << std::optional(E::invalidEmail());
        QTest::newRow("e-mail without a dot") << FeedbackReportBuilder().email("ada@example").build() << std::optional(E::invalidEmail());
        QTest::newRow("e-mail without @") << FeedbackReportBuilder().email("ada.example.com").build() << std::optional(E::invalidEmail());
        // The two combining accents join the e, so six code units make four visible characters,
        // one too few. Counting code units would let this address pass.
        QTest::newRow("five characters counted as clusters")
            << FeedbackReportBuilder().email("a@.e\u0301\u0301").build() << std::optional(E::invalidEmail());
        QTest::newRow("e-mail reported before a short message")
            << FeedbackReportBuilder().email("x").message("short").build() << std::optional(E::invalidEmail());
        // Nine characters once the blanks and the line break are trimmed; the next row has ten and
        // passes, so the limit lies exactly between them.
        QTest::newRow("message of 9") << FeedbackReportBuilder().message("  123456789 \n").build() << std::optional(E::messageTooShort());
        QTest::newRow("message of 10") << FeedbackReportBuilder().message(" 1234567890 ").build() << ok;
        // Nine emoji are 18 UTF-16 code units but count as nine characters, so the message is
        // still one short.
        QTest::newRow("message of 10 clusters, more code units")
            << FeedbackReportBuilder().message("😀😀😀😀😀😀😀😀😀").build() << std::optional(E::messageTooShort());
        QTest::newRow("five attachments") << FeedbackReportBuilder().attachSmall(5).build() << ok;
        // The first file alone exceeds the size limit (6 << 20 is 6291456 bytes), yet the number
        // of files is what gets reported. The 5 in the error is the limit, not the number
        // attached.
        QTest::newRow("six attachments, before any size")
            << FeedbackReportBuilder().attach(PelkTest::screenshot("big.png", PelkTest::patternBytes(6 << 20))).attachSmall(5).build()
            << std::optional(E::tooManyScreenshots(5));
        // The limit is inclusive: 5 × 1024 × 1024 = 5242880 bytes still pass, and one more byte in
        // the next row does not. There the large file comes second, so the check must go past the
        // first one.
        QTest::newRow("exactly the byte limit")
            << FeedbackReportBuilder().attach(PelkTest::screenshot("a.png", QByteArray(5242880, 'x'))).build() << ok;
        QTest::newRow("one byte over")
            << FeedbackReportBuilder().attachSmall(1).attach(PelkTest::screenshot("a.png", QByteArray(5242881, 'x'))).build()
            << std::optional(E::screenshotTooLarge(5));
        // "//" trims to an empty address. It was given, so it does not fall back to the built-in
        // one but ends as an invalid endpoint.
        QTest::newRow("slashes-only address") << FeedbackReportBuilder().baseURL("//").build() << std::optional(E::invalidEndpoint());
        QTest::newRow("file address") << FeedbackReportBuilder().baseURL("file:///tmp").build() << std::optional(E::invalidEndpoint());
        QTest::newRow("plain http elsewhere") << FeedbackReportBuilder().baseURL("http://site.test").build() << std::optional(E::invalidEndpoint());
        QTest::newRow("http loopback") << FeedbackReportBuilder().baseURL("http://127.0.0.1:1").build() << ok;
        // The address is wrong as well, but it is looked at last, so the user hears about the
        // message first.
        QTest::newRow("checks before the address")
            << FeedbackReportBuilder().baseURL("javascript:x").message("short").build() << std::optional(E::messageTooShort());
    }
    void checks()
    {
        QFETCH(PelkFeedbackReport, report);
        QFETCH(std::optional<PelkFeedbackError>, error);
        QCOMPARE(PelkFeedbackService::validate(report), error);
    }

    void errorDescriptions_data()
    {
        QTest::addColumn<PelkFeedbackError>("error");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("tr");
        QTest::newRow("too many") << PelkFeedbackError::tooManyScreenshots(5)
                                  << "You can attach up to 5 screenshots." << "En fazla 5 ekran görüntüsü ekleyebilirsiniz.";
        QTest::newRow("too large") << PelkFeedbackError::screenshotTooLarge(5)
                                   << "Each screenshot must be smaller than 5 MB." << "Her ekran görüntüsü en fazla 5 MB olabilir.";
        // The site's own words are shown as they came, in either language, with nothing added
        // around them.
        QTest::newRow("server") << PelkFeedbackError::serverRejected("Nope") << "Nope" << "Nope";
        QTest::newRow("network") << PelkFeedbackError::networkFailure("Connection refused")
                                 << "Could not reach quespoon.com (Connection refused). You can open the feedback page in your browser instead."
                                 << "quespoon.com adresine ulaşılamadı (Connection refused). Dilerseniz tarayıcıdan göndermeyi deneyebilirsiniz.";
        QTest::newRow("endpoint") << PelkFeedbackError::invalidEndpoint()
                                  << "Feedback server address could not be resolved." << "Geri bildirim sunucu adresi çözümlenemedi.";
        QTest::newRow("email") << PelkFeedbackError::invalidEmail()
                               << "Please enter a valid email address." << "Lütfen geçerli bir e-posta adresi girin.";
        QTest::newRow("message") << PelkFeedbackError::messageTooShort()
                                 << "Please write a bit more detail (at least 10 characters)."
                                 << "Lütfen en az 10 karakterlik kısa bir açıklama yazın.";
    }
    void errorDescriptions()
    {
        QFETCH(PelkFeedbackError, error);
        QFETCH(QString, en);
        QFETCH(QString, tr);
        QCOMPARE(error.description(PelkLanguage::en), en);
        QCOMPARE(error.description(PelkLanguage::tr), tr);
        // Without a language: the current interface language.
        PelkLanguage::setCurrent(PelkLanguage::tr);
        QCOMPARE(error.description(), tr);
        PelkLanguage::setCurrent(PelkLanguage::en);
        QCOMPARE(error.description(), en);
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<PelkLanguage>("language");
        QTest::addColumn<PelkFeedbackResult>("expected");
        // Shorthand for the two possible outcomes, so that a row reads as status, body, language
        // and result; the next one builds a rejection.
        const auto receipt = [](QString code, qint64 count, QString message) {
            return PelkFeedbackResult{PelkFeedbackReceipt{std::move(code), count, std::move(message)}};
        };
        const auto rejected = [](QString text) { return PelkFeedbackResult{PelkFeedbackError::serverRejected(std::move(text))}; };
        const QString thanks = QStringLiteral("Thank you! Your feedback has been received.");
        const PelkLanguage en = PelkLanguage::en;
        QTest::newRow("2xx full") << 201 << QByteArray(R"({"reference_code":"FB-42","attachments_count":2,"message":"Got it"})")
                                  << en << receipt("FB-42", 2, "Got it");
        // Any gap in a good answer is filled: a standard code, the thanks in the given language,
        // and the count that answers() passes in, which is 3.
        QTest::newRow("2xx empty body") << 200 << QByteArray() << en << receipt("PELK-FB-OK", 3, thanks);
        QTest::newRow("2xx empty body in Turkish") << 200 << QByteArray() << PelkLanguage(PelkLanguage::tr)
                                                   << receipt("PELK-FB-OK", 3, "Teşekkürler! Geri bildiriminiz bize ulaştı.");
        // The status alone decides about success. Once the site has accepted the report, an
        // unreadable body must not make it look failed, or the user would send it again.
        QTest::newRow("2xx not JSON") << 204 << QByteArray("<html>ok</html>") << en << receipt("PELK-FB-OK", 3, thanks);
        QTest::newRow("2xx JSON array") << 200 << QByteArray("[1]") << en << receipt("PELK-FB-OK", 3, thanks);
        // An empty message is still text and is kept here, whereas in a rejection below it gives
        // way to "HTTP 400", since an error has to say something.
        QTest::newRow("2xx empty message kept") << 200 << QByteArray(R"({"message":""})") << en << receipt("PELK-FB-OK", 3, "");
        // Each value is judged on its own and without conversion: 7 is not taken as a code, nor
        // "2" as a count. The two rows that follow do the same for 2.5, which is not rounded, and
        // true, which is not read as 1.
        QTest::newRow("2xx wrong types take defaults")
            << 200 << QByteArray(R"({"reference_code":7,"attachments_count":"2","message":null})") << en << receipt("PELK-FB-OK", 3, thanks);
        QTest::newRow("2xx fractional count is no integer")
            << 200 << QByteArray(R"({"attachments_count":2.5})") << en << receipt("PELK-FB-OK", 3, thanks);
        QTest::newRow("2xx boolean count is no integer")
            << 200 << QByteArray(R"({"attachments_count":true})") << en << receipt("PELK-FB-OK", 3, thanks);
        QTest::newRow("4xx message") << 422 << QByteArray(R"({"message":"Email bounced"})") << en << rejected("Email bounced");
        QTest::newRow("4xx empty message") << 400 << QByteArray(R"({"message":""})") << en << rejected("HTTP 400");
        QTest::newRow("5xx not JSON") << 500 << QByteArray("Internal error") << en << rejected("HTTP 500");
        // A redirect status is no success either; whatever lies outside 2xx in this table ends as
        // a rejection.
        QTest::newRow("3xx") << 304 << QByteArray() << en << rejected("HTTP 304");
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(PelkLanguage, language);
        QFETCH(PelkFeedbackResult, expected);
        const PelkFeedbackResult result = PelkFeedbackService::interpretAnswer(status, body, 3, language);
        // The outcome is compared first, because a result holds either a receipt or an error, and
        // the lines below dereference the one that is expected.
        QCOMPARE(result.succeeded(), expected.succeeded());
        if (expected.succeeded())
            QCOMPARE(*result.receipt(), *expected.receipt());
        else
            QCOMPARE(*result.error(), *expected.error());
    }
};

// Nothing here opens a window, so a core application will do, and the tests run without a display.
QTEST_GUILESS_MAIN(TestFeedbackService)
#include "tst_feedback_service.moc"
