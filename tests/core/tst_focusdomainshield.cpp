/*
 * Covers the path from typed text to a blocking decision. Text is reduced to a plain host, and
 * that host is what ids, matching, new rules and preset toggles all work from, so a change in
 * normalisation is felt in every one of them. The functions that edit rules take a list and return
 * a new one, leaving the input as it was; several tests compare the two to prove it. The order of
 * a list matters, because the first enabled rule that matches wins.
 */
#include "engine/FocusDomainMatcher.h"
#include "engine/FocusDomainShieldEngine.h"
#include "models/FocusDomainRule.h"
#include "util/CoreFormat.h"

#include <QSet>
#include <QtTest>

namespace {

// Parse and decode errors both end up as an empty optional, so the tests ask for has_value()
// instead of catching exceptions.
std::optional<FocusDomainRule> decodeRule(const QByteArray &json)
{
    return Json::decodeBytes(json, [](const Json::Value &v) { return FocusDomainRule::fromJson(v); });
}

// Draws a new id on each call, which lets the tests tell apart two rules for the same domain.
FocusDomainRule rule(const char *domain, bool enabled = true, FocusDomainCategory category = FocusDomainCategory::custom)
{
    return FocusDomainRule(CoreFormat::newUuid(), QString::fromUtf8(domain), category, enabled);
}

QStringList domainsOf(const QList<FocusDomainRule> &rules)
{
    QStringList out;
    for (const auto &r : rules)
        out.append(r.domain);
    return out;
}

} // namespace

class FocusDomainShieldTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deterministicIdWorkedValues();
    void normalizeHost_data();
    void normalizeHost();
    void hostMatchesOnWholeLabels_data();
    void hostMatchesOnWholeLabels();
    void matchingRuleSkipsDisabledAndTakesFirst();
    void ruleCreationFallsBackToTrimmedText();
    void ruleDecodingIsLenient_data();
    void ruleDecodingIsLenient();
    void ruleJsonRoundTrip();
    void presetsAreStableAndOrdered();
    void togglePresetFlipsOneRulePerHost();
    void togglePresetRepairsAPartialPreset();
    void addOrEnableDomain();
    void enumerations();
};

void FocusDomainShieldTest::deterministicIdWorkedValues()
{
    // Fixed results, so that any change to the hash is noticed: it would give every preset rule a
    // new id. The third group starts with 5, the UUID version, and the fourth with 9 or A, which
    // carry the variant bits.
    QCOMPARE(CoreFormat::uuidText(FocusDomainShieldEngine::deterministicID("abc")),
             QStringLiteral("4B574105-19A2-5FE7-9698-6C37F5C466E3"));
    QCOMPARE(CoreFormat::uuidText(FocusDomainShieldEngine::deterministicID("")),
             QStringLiteral("25232284-E49C-52CB-A49C-F2CB25232284"));
    // The hash runs over the normalised host, so spellings of one site share an id;
    // text without a host hashes as the empty text.
    QCOMPARE(FocusDomainShieldEngine::deterministicID("https://WWW.ABC/x"), FocusDomainShieldEngine::deterministicID("abc"));
    QCOMPARE(FocusDomainShieldEngine::deterministicID("mailto:x"), FocusDomainShieldEngine::deterministicID(""));
    // Bytes above 0x7f take part as UTF-8 (the secondary hash adds 158 without wrapping).
    QVERIFY(FocusDomainShieldEngine::deterministicID(QString::fromUtf8("bücher.test"))
            != FocusDomainShieldEngine::deterministicID("bucher.test"));
    // Sha1 is Qt's name for UUID version 5, the same 5 that opens the third group of the worked
    // ids.
    QCOMPARE(FocusDomainShieldEngine::deterministicID(QString::fromUtf8("bücher.test")).version(), QUuid::Sha1);
    QCOMPARE(FocusDomainShieldEngine::deterministicID(QString::fromUtf8("bücher.test")).variant(), QUuid::DCE);
}

void FocusDomainShieldTest::normalizeHost_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("host");
    auto row = [](const char *name, const char *in, const char *out) {
        QTest::newRow(name) << QString::fromUtf8(in) << QString::fromUtf8(out);
    };
    row("full URL", "  HTTPS://user:pw@WWW.Site.TEST:8443/p/a?q=1#frag  ", "site.test");
    row("scheme-relative", "//cdn.site.test/x", "cdn.site.test");
    row("trailing dot", "site.test.", "site.test");
    row("trailing dots", "site.test...", "site.test");
    row("repeated www", "www.www.site.test", "site.test");
    row("www then one label", "www.a", "a");
    // The trailing dot goes first, leaving "www" with no dot after it, so there is no prefix left
    // to strip. The other order would leave an empty host.
    row("www dot alone", "www.", "www");
    row("bare host with path", "Site.test/path", "site.test");
    // In text without "//" a colon is ambiguous. Digits after it make it a port; anything else, or
    // nothing, makes the part before it a scheme, and one that is not http or https has no host.
    // So "localhost:8080" gives a host and "localhost:80a" does not.
    row("host and port", "localhost:8080", "localhost");
    row("dotted host and port", "site.test:8080/x", "site.test");
    // The two escapes are the Arabic-Indic digits 8 and 0; digits of other scripts count as a port
    // too.
    row("port in other digits", "localhost:\u0668\u0660", "localhost");
    row("letters after colon", "localhost:80a", "");
    row("mailto", "mailto:someone", "");
    row("javascript", "javascript:alert(1)", "");
    row("colon with nothing after", "host:", "");
    row("ftp scheme", "ftp://site.test", "");
    row("scheme case ignored", "HtTp://Example.Test", "example.test");
    // The slash comes first, so the colon belongs to the path and is not taken for a scheme or
    // port.
    row("slash before colon", "a/b:c", "a");
    row("space inside host", "site test", "");
    // A space spoils the host but not the path, as the next row shows.
    row("space inside URL host", "https://si te.test/", "");
    row("space in path only", "https://site.test/a b", "site.test");
    row("empty", "", "");
    row("white space only", " \t\n ", "");
    row("unicode white space trimmed", "\u00a0site.test\u2028", "site.test");
    row("dots only", "...", "");
    row("no host", "https://", "");
    row("port without host", "https://:80/", "");
    row("empty user info", "https://@site.test/", "site.test");
    row("two at-signs: last wins", "https://user@evil.test@site.test/", "site.test");
    // Unlike the bare "localhost:80a", a full URL has already named its scheme, so the bad port is
    // dropped and the host kept.
    row("bad port falls back", "https://site.test:abc/", "site.test");
    row("percent-encoded host decoded", "https://site%2Etest/", "site.test");
    // Unicode hosts are lower-cased but not turned into punycode, and punycode is not turned back.
    // The two spellings of one name therefore normalise to different hosts.
    row("internationalised host stays unicode", "https://B\u00fccher.TEST/x", "b\u00fccher.test");
    row("internationalised bare host", "M\u00dcNCHEN.test:443", "m\u00fcnchen.test");
    row("internationalised with www", "www.\u00e7ay.test", "\u00e7ay.test");
    row("punycode kept as written", "xn--bcher-kva.test", "xn--bcher-kva.test");
    // The brackets stay, which keeps the colons of the address apart from the one before the port.
    row("ipv6 literal keeps brackets", "http://[::1]:8080/", "[::1]");
    row("ipv4", "http://127.0.0.1:3000", "127.0.0.1");
}

void FocusDomainShieldTest::normalizeHost()
{
    QFETCH(QString, input);
    QFETCH(QString, host);
    QCOMPARE(FocusDomainMatcher::normalizeHost(input), host);
    // The result may start with xn-- only if the input did, so normalising never introduces
    // punycode itself.
    QVERIFY(!host.startsWith(u"xn--") || input.startsWith(u"xn--"));
}

void FocusDomainShieldTest::hostMatchesOnWholeLabels_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<bool>("matches");
    QTest::newRow("sub-domain") << "news.site.test" << "site.test" << true;
    // "badsite.test" ends with the letters of "site.test", but the character before them is not a
    // dot. A plain suffix test would block it wrongly.
    QTest::newRow("same letters, other label") << "badsite.test" << "site.test" << false;
    // Matching works downwards only: a rule for a sub-domain does not cover its parent.
    QTest::newRow("parent of blocked") << "site.test" << "news.site.test" << false;
    QTest::newRow("both normalised") << "https://WWW.News.Site.Test/a" << "www.SITE.test." << true;
    // An empty blocked host has to match nothing; as a suffix it would fit every host.
    QTest::newRow("empty blocked") << "site.test" << "" << false;
    QTest::newRow("non-web candidate") << "ftp://site.test" << "site.test" << false;
}

void FocusDomainShieldTest::hostMatchesOnWholeLabels()
{
    QFETCH(QString, candidate);
    QFETCH(QString, blocked);
    QFETCH(bool, matches);
    QCOMPARE(FocusDomainMatcher::hostMatches(candidate, blocked), matches);
}

void FocusDomainShieldTest::matchingRuleSkipsDisabledAndTakesFirst()
{
    // One rule for each way to be passed over: index 0 would match but is disabled, index 1 has no
    // host, and indexes 3 and 4 would also match video.site.test but stand after index 2.
    const QList<FocusDomainRule> rules = {rule("site.test", false), rule("mailto:x"), rule("video.site.test"),
                                          rule("site.test"), rule("video.site.test")};
    QVERIFY(!FocusDomainMatcher::matchingRule("https://video.site.test/watch", {rules[0]}));
    auto hit = FocusDomainMatcher::matchingRule("https://video.site.test/watch", rules);
    QVERIFY(hit);
    QCOMPARE(hit->id, rules[2].id);
    hit = FocusDomainMatcher::matchingRule("m.site.test", rules);
    QVERIFY(hit);
    // video.site.test is not a parent of m.site.test, so the search moves on to index 3.
    QCOMPARE(hit->id, rules[3].id);
    // Identical text is not enough: neither the candidate nor rule 1 yields a host, so there is
    // nothing to compare.
    QVERIFY(!FocusDomainMatcher::matchingRule("mailto:x", rules));
    QVERIFY(!FocusDomainMatcher::matchingRule("other.test", rules));
}

void FocusDomainShieldTest::ruleCreationFallsBackToTrimmedText()
{
    QCOMPARE(rule(" https://WWW.Site.Test/x ").domain, QStringLiteral("site.test"));
    // Without a host the constructor keeps the trimmed, lower-cased text, so what the user typed
    // can still be recognised.
    QCOMPARE(rule("  MailTo:Someone \n").domain, QStringLiteral("mailto:someone"));
    // Assignment stores the text as given.
    FocusDomainRule r = rule("site.test");
    r.domain = "WWW.Other.Test";
    QCOMPARE(r.domain, QStringLiteral("WWW.Other.Test"));
    // The matcher normalises the rule's domain on its own account, so a rule whose text was
    // assigned raw still works.
    QVERIFY(FocusDomainMatcher::matchingRule("other.test", {r}));
}

void FocusDomainShieldTest::ruleDecodingIsLenient_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("enabled");
    // Leniency covers what is absent. A missing or null field takes its default (custom, enabled,
    // empty domain), while a value of the wrong type or an unknown category rejects the whole
    // rule.
    QTest::newRow("empty object") << QByteArray("{}") << true << "" << "custom" << true;
    QTest::newRow("nulls") << QByteArray(R"({"id":null,"domain":null,"category":null,"isEnabled":null})") << true << ""
                           << "custom" << true;
    QTest::newRow("domain normalised") << QByteArray(R"({"domain":" WWW.Site.Test/x ","category":"videoStreaming","isEnabled":false})")
                                       << true << "site.test" << "videoStreaming" << false;
    QTest::newRow("hostless domain lower-cased") << QByteArray(R"({"domain":"MailTo:Me"})") << true << "mailto:me" << "custom" << true;
    QTest::newRow("category letter case") << QByteArray(R"({"category":"Custom"})") << false << "" << "" << false;
    QTest::newRow("bad id") << QByteArray(R"({"id":"not-a-uuid"})") << false << "" << "" << false;
    QTest::newRow("enabled as text") << QByteArray(R"({"isEnabled":"yes"})") << false << "" << "" << false;
    QTest::newRow("domain as number") << QByteArray(R"({"domain":5})") << false << "" << "" << false;
    QTest::newRow("not an object") << QByteArray(R"("site.test")") << false << "" << "" << false;
}

void FocusDomainShieldTest::ruleDecodingIsLenient()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    const auto r = decodeRule(json);
    QCOMPARE(r.has_value(), ok);
    // The remaining columns hold placeholders on the rows that must fail, so they are not
    // compared.
    if (!ok)
        return;
    QFETCH(QString, domain);
    QFETCH(QString, category);
    QFETCH(bool, enabled);
    QCOMPARE(r->domain, domain);
    QCOMPARE(r->category.rawValue(), category);
    QCOMPARE(r->isEnabled, enabled);
    QVERIFY(!r->id.isNull());
    // A missing id is drawn afresh on every read.
    if (!json.contains("\"id\":\""))
        QVERIFY(decodeRule(json)->id != r->id);
}

void FocusDomainShieldTest::ruleJsonRoundTrip()
{
    const FocusDomainRule r(QUuid("{4b574105-19a2-5fe7-9698-6c37f5c466e3}"), "abc.test", FocusDomainCategory::newsDistractions, false);
    const QByteArray text = Json::writeBytes(r.toJson(), Json::compact());
    // Pins the exact bytes: the keys are in alphabetical order, and the id is written in capitals
    // although it was given in small letters.
    QCOMPARE(text, QByteArray(R"({"category":"newsDistractions","domain":"abc.test","id":"4B574105-19A2-5FE7-9698-6C37F5C466E3","isEnabled":false})"));
    QCOMPARE(decodeRule(text), std::optional<FocusDomainRule>(r));
    // Equal rules need equal hashes, or a QSet or QHash would treat a reloaded rule as a new one.
    QCOMPARE(qHash(*decodeRule(text)), qHash(r));
}

void FocusDomainShieldTest::presetsAreStableAndOrdered()
{
    const auto on = FocusDomainShieldEngine::builtInPresets(true);
    const auto off = FocusDomainShieldEngine::builtInPresets(false);
    QCOMPARE(on.size(), 11);
    QCOMPARE(off.size(), 11);
    QSet<QUuid> ids;
    // Six social, three video and two news rules make the 11, in this order. The toggle test below
    // relies on the social ones being the first six.
    const FocusDomainCategory expected[] = {
        FocusDomainCategory::socialMedia, FocusDomainCategory::socialMedia, FocusDomainCategory::socialMedia,
        FocusDomainCategory::socialMedia, FocusDomainCategory::socialMedia, FocusDomainCategory::socialMedia,
        FocusDomainCategory::videoStreaming, FocusDomainCategory::videoStreaming, FocusDomainCategory::videoStreaming,
        FocusDomainCategory::newsDistractions, FocusDomainCategory::newsDistractions};
    for (qsizetype i = 0; i < on.size(); ++i) {
        QVERIFY(on[i].isEnabled);
        QVERIFY(!off[i].isEnabled);
        QCOMPARE(off[i].id, on[i].id);
        QCOMPARE(off[i].domain, on[i].domain);
        QCOMPARE(on[i].category, expected[i]);
        // The id comes from the host alone, which is why the enabled and disabled lists above
        // share their ids.
        QCOMPARE(on[i].id, FocusDomainShieldEngine::deterministicID(on[i].domain));
        // Preset hosts are already in their normalised form.
        QCOMPARE(FocusDomainMatcher::normalizeHost(on[i].domain), on[i].domain);
        QVERIFY(on[i].domain.contains(u'.'));
        ids.insert(on[i].id);
    }
    // A set drops duplicates, so 11 entries show that no two presets share an id.
    QCOMPARE(ids.size(), 11);
    QCOMPARE(domainsOf(FocusDomainShieldEngine::rules(FocusDomainPreset::newsDistractions, true)),
             FocusDomainPreset(FocusDomainPreset::newsDistractions).domains());
    QCOMPARE(FocusDomainPreset(FocusDomainPreset::socialMedia).domains().size(), 6);
    QCOMPARE(FocusDomainPreset(FocusDomainPreset::videoStreaming).domains().size(), 3);
}

void FocusDomainShieldTest::togglePresetFlipsOneRulePerHost()
{
    const auto social = FocusDomainPreset(FocusDomainPreset::socialMedia);
    QList<FocusDomainRule> rules = FocusDomainShieldEngine::builtInPresets(true);
    // A second, later rule for a preset host is not the one the toggle touches.
    rules.append(rule(qPrintable(social.domains().first())));
    QVERIFY(FocusDomainShieldEngine::isPresetActive(social, rules));

    const auto off = FocusDomainShieldEngine::togglePreset(social, rules);
    QCOMPARE(off.size(), rules.size());
    for (qsizetype i = 0; i < off.size(); ++i) {
        QCOMPARE(off[i].id, rules[i].id);
        // Indexes 0 to 5 are the social rules and are switched off. The rest stay on, including
        // the duplicate at index 11.
        QCOMPARE(off[i].isEnabled, !(i < 6));
    }
    QVERIFY(rules[0].isEnabled); // the input list is left alone
    // The stray duplicate keeps one host enabled, but the preset needs all six.
    QVERIFY(!FocusDomainShieldEngine::isPresetActive(social, off));
    QVERIFY(FocusDomainShieldEngine::isPresetActive(FocusDomainPreset::videoStreaming, off));

    // After the first toggle the preset is no longer fully active, so the second one enables it.
    // That brings back the starting list exactly, because the duplicate was never changed.
    const auto on = FocusDomainShieldEngine::togglePreset(social, off);
    QCOMPARE(on, rules);
}

void FocusDomainShieldTest::togglePresetRepairsAPartialPreset()
{
    const auto video = FocusDomainPreset(FocusDomainPreset::videoStreaming);
    const QStringList hosts = video.domains();
    // One of the three video hosts is present but disabled, two are missing, and an unrelated rule
    // stands in front.
    const QList<FocusDomainRule> rules = {rule("mine.test"), rule(qPrintable(hosts[1]), false, FocusDomainCategory::custom)};
    QVERIFY(!FocusDomainShieldEngine::isPresetActive(video, rules));
    const auto out = FocusDomainShieldEngine::togglePreset(video, rules);
    // An inactive preset is completed, not flipped: the existing rule is enabled where it stands,
    // and the missing hosts 0 and 2 are appended in preset order.
    QCOMPARE(domainsOf(out), QStringList({"mine.test", hosts[1], hosts[0], hosts[2]}));
    QVERIFY(out[1].isEnabled);
    QCOMPARE(out[1].category, FocusDomainCategory::custom); // existing rule keeps its category and id
    QCOMPARE(out[1].id, rules[1].id);
    QCOMPARE(out[2].id, FocusDomainShieldEngine::deterministicID(hosts[0]));
    QCOMPARE(out[3].category, FocusDomainCategory::videoStreaming);
    QVERIFY(FocusDomainShieldEngine::isPresetActive(video, out));

    // Turning off never removes and never appends.
    QList<FocusDomainRule> partial = FocusDomainShieldEngine::rules(video, true);
    partial.removeAt(2);
    // Takes the third rule out and puts an equal one back, so the list covers all three hosts and
    // counts as active. The toggle then switches off, and the size stays 3.
    partial.append(FocusDomainShieldEngine::rules(video, true)[2]);
    QCOMPARE(FocusDomainShieldEngine::togglePreset(video, partial).size(), 3);
    QVERIFY(FocusDomainShieldEngine::isPresetActive(FocusDomainPreset::socialMedia,
                                                    FocusDomainShieldEngine::rules(FocusDomainPreset::socialMedia, true)));
}

void FocusDomainShieldTest::addOrEnableDomain()
{
    const QList<FocusDomainRule> rules = {rule("keep.test"), rule("site.test", false, FocusDomainCategory::videoStreaming)};

    // The host is new to the list, so a rule for it goes to the front and the two old ones move
    // down by one.
    auto added = FocusDomainShieldEngine::addOrEnableDomain("New.test/path", FocusDomainCategory::socialMedia, rules);
    QCOMPARE(added.normalizedDomain, std::optional<QString>("new.test"));
    QCOMPARE(added.rules.size(), 3);
    QCOMPARE(added.rules[0].domain, QStringLiteral("new.test"));
    QCOMPARE(added.rules[0].category, FocusDomainCategory::socialMedia);
    QVERIFY(added.rules[0].isEnabled);
    // Added rules get a fresh id and not the one derived from the host, and adding the same host
    // twice gives two different ids.
    QVERIFY(added.rules[0].id != FocusDomainShieldEngine::deterministicID("new.test"));
    QVERIFY(FocusDomainShieldEngine::addOrEnableDomain("new.test", FocusDomainCategory::custom, rules).rules[0].id
            != added.rules[0].id);

    // A host needs a dot to be added. "localhost" is a valid host without one, and "mailto:a.b"
    // has a dot but no host; both are refused with nullopt, and the list comes back unchanged.
    auto none = FocusDomainShieldEngine::addOrEnableDomain("localhost", FocusDomainCategory::custom, rules);
    QCOMPARE(none.normalizedDomain, std::nullopt);
    QCOMPARE(none.rules, rules);
    QCOMPARE(FocusDomainShieldEngine::addOrEnableDomain("mailto:a.b", FocusDomainCategory::custom, rules).normalizedDomain,
             std::nullopt);

    // Found by its normalised host, the existing rule is enabled in place and keeps its id and
    // category, so the custom passed here is ignored.
    auto again = FocusDomainShieldEngine::addOrEnableDomain("https://www.SITE.test", FocusDomainCategory::custom, rules);
    QCOMPARE(again.normalizedDomain, std::optional<QString>("site.test"));
    QCOMPARE(again.rules.size(), 2);
    QVERIFY(again.rules[1].isEnabled);
    QCOMPARE(again.rules[1].id, rules[1].id);
    QCOMPARE(again.rules[1].category, FocusDomainCategory::videoStreaming);
    QVERIFY(!rules[1].isEnabled);
}

void FocusDomainShieldTest::enumerations()
{
    QCOMPARE(FocusDomainCategory::allCases().size(), 4);
    QCOMPARE(FocusDomainCategory(FocusDomainCategory::videoStreaming).labelTR(), QString::fromUtf8("Video & Yayın"));
    QCOMPARE(FocusDomainCategory(FocusDomainCategory::custom).symbolName(), QStringLiteral("globe"));
    QCOMPARE(FocusDomainPreset::allCases().size(), 3);
    // Custom is a category but has no preset, which accounts for four categories against three
    // presets.
    QCOMPARE(FocusDomainPreset::fromRaw(u"custom"), std::nullopt);
    const FocusDomainPreset news = FocusDomainPreset::newsDistractions;
    QCOMPARE(news.labelEN(), QStringLiteral("News & Distractions"));
    QCOMPARE(news.labelTR(), QString::fromUtf8("Haber & Dikkat Dağıtıcı"));
    QCOMPARE(news.symbolName(), QStringLiteral("newspaper.fill"));
    QCOMPARE(news.category(), FocusDomainCategory::newsDistractions);
    // The first news host has two dots, so it is a sub-domain. As matching works downwards only, a
    // rule for it leaves the parent site open.
    QCOMPARE(news.domains().first().count(u'.'), 2);
    QCOMPARE(news.domains().last().count(u'.'), 1);
}

QTEST_GUILESS_MAIN(FocusDomainShieldTest)
#include "tst_focusdomainshield.moc"
