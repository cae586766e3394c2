/*
 * Checks how free-form names, bundle identifiers and bundle contents are matched to rows of a
 * fixed table of 76 app identities. The slots ending in _data supply the rows for the slot of the
 * same name, and results are compared as raw value text. Other tests walk the whole table for its
 * order, groups and spelling, then hold it against the suite catalogue. The tests share no
 * changing state, so they can run in any order.
 */
#include "emblems/PelkAppIdentity.h"
#include "foundation/PelkBundle.h"
#include "suite/PelkSuiteApp.h"

#include <QSet>
#include <QtTest>

class AppIdentityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resolve_data();
    void resolve();
    void constructionTakesOnlyExactRawValues();
    void specialRows_data();
    void specialRows();
    void tableShape();
    void everyCatalogueAppHasAnIdentity();
    void current_data();
    void current();
};

namespace {

// The alias spellings resolve() maps before looking at raw values.
const QStringList kAliases = {"pelkbrowser", "tessmarkandview", "tessmarkview", "yarn", "pelknote"};

// Turns a missing identity into visible text, so a failed comparison prints both sides and "no
// match" can be an expected value like any other.
QString rawOf(const std::optional<PelkAppIdentity> &identity)
{
    return identity ? identity->rawValue() : QStringLiteral("<none>");
}

} // namespace

void AppIdentityTest::resolve_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    const QString none = QStringLiteral("<none>");
    // The part after the last dot is what gets matched, in lower case: "pelkfocus".
    QTest::newRow("bundle identifier") << "com.quespoon.pelkfocus" << "pelkfocus";
    QTest::newRow("application name") << "PelkFocus" << "pelkfocus";
    QTest::newRow("name with a space") << "Pelk Focus" << "pelkfocus";
    QTest::newRow("upper case, underscore") << "PELK_TASK" << "pelktask";
    QTest::newRow("own identifier") << "com.quespoon.pelktask" << "pelktask";
    // The last part here is "app", which names no identity. File names are therefore not accepted
    // in place of names.
    QTest::newRow("bundle file name keeps app") << "PelkTask.app" << none;
    QTest::newRow("empty") << "" << none;
    QTest::newRow("only dots") << "..." << none;
    // Empty parts at the end are skipped, so the last part with text counts. The row of bare dots
    // has no such part and gives nothing.
    QTest::newRow("trailing dot") << "com.quespoon.pelkram." << "pelkram";
    // The steps combine: the last part is "Pelk_Note", cleaning makes it "pelknote", and the alias
    // leads to "pelknoteplus".
    QTest::newRow("alias through identifier") << "com.quespoon.Pelk_Note" << "pelknoteplus";
    QTest::newRow("alias with hyphen") << "Pelk-Note" << "pelknoteplus";
    QTest::newRow("direct name of the alias target") << "PelkNotePlus" << "pelknoteplus";
    QTest::newRow("yarn alias") << "Yarn" << "yarnvale";
    QTest::newRow("yarn direct") << "Yarnvale" << "yarnvale";
    QTest::newRow("browser alias") << "Pelk Browser" << "pelkagentbrowser";
    QTest::newRow("viewer alias") << "Tessmark View" << "tessmark";
    // The ampersand is dropped, not spelled out, so this becomes "tessmarkview". The spelling with
    // "and" is an alias of its own.
    QTest::newRow("viewer alias with ampersand") << "Tessmark & View" << "tessmark";
    QTest::newRow("sibling direct") << "Lanternly" << "lanternly";
    QTest::newRow("digit is kept") << "PelkFocus2" << none;
    // Letters of other scripts and combining marks are kept, so they spoil
    // the match instead of vanishing.
    QTest::newRow("Cyrillic letter kept") << QString::fromUtf8("PelkFocusЖ") << none;
    // The accent is a separate character after the u. Dropping it would leave "pelkfocus" and a
    // false match.
    QTest::newRow("combining mark kept") << QString::fromUtf8("PelkFocu\u0301s") << none;
    // This letter takes two surrogates in a QString. Testing each half alone would find no letter,
    // drop both and wrongly match "pelkfocus".
    QTest::newRow("letter beyond the basic plane kept") << QString::fromUtf8("PelkFocus\U0001D41A") << none;
    // A symbol beyond the basic plane goes whole, both surrogates together.
    QTest::newRow("emoji dropped") << QString::fromUtf8("Pelk\U0001F600Focus") << "pelkfocus";
    QTest::newRow("unknown") << "TextEdit" << none;
}

void AppIdentityTest::resolve()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(rawOf(PelkAppIdentity::resolve(name)), expected);
}

void AppIdentityTest::constructionTakesOnlyExactRawValues()
{
    QCOMPARE(rawOf(PelkAppIdentity::fromRaw(u"pelkfocus")), QStringLiteral("pelkfocus"));
    // Unlike resolve(), fromRaw() does no cleaning and no alias lookup: capitals fail here, and so
    // does the alias spelling below.
    QVERIFY(!PelkAppIdentity::fromRaw(u"PelkFocus"));
    QCOMPARE(rawOf(PelkAppIdentity::resolve(u"PelkFocus")), QStringLiteral("pelkfocus"));
    QVERIFY(!PelkAppIdentity::fromRaw(u"pelkbrowser"));
    // Two constants stand for one identity, so code may use either name and still compare equal.
    QCOMPARE(PelkAppIdentity(PelkAppIdentity::pelkBrowser), PelkAppIdentity(PelkAppIdentity::pelkAgentBrowser));
}

// Positions count from zero and are pinned here, so inserting or moving a row ahead of one of
// these fails the test.
void AppIdentityTest::specialRows_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("caseName");
    QTest::addColumn<QString>("raw");
    QTest::newRow("yarnvale") << 1 << "yarnvale" << "yarnvale";
    QTest::newRow("tessmark") << 2 << "tessmark" << "tessmark";
    QTest::newRow("brambly") << 3 << "brambly" << "brambly";
    QTest::newRow("quillfen") << 4 << "quillfen" << "quillfen";
    QTest::newRow("lanternly") << 5 << "lanternly" << "lanternly";
    QTest::newRow("note plus") << 9 << "pelkNotePlus" << "pelknoteplus";
    QTest::newRow("focus") << 16 << "pelkFocus" << "pelkfocus";
    QTest::newRow("task") << 17 << "pelkTask" << "pelktask";
    QTest::newRow("agent browser") << 50 << "pelkAgentBrowser" << "pelkagentbrowser";
}

void AppIdentityTest::specialRows()
{
    QFETCH(int, position);
    QFETCH(QString, caseName);
    QFETCH(QString, raw);
    const PelkAppIdentity identity = PelkAppIdentity::allCases().at(position);
    QCOMPARE(identity.position(), position);
    QCOMPARE(identity.caseName(), caseName);
    QCOMPARE(identity.rawValue(), raw);
    QCOMPARE(identity.id(), raw);
}

void AppIdentityTest::tableShape()
{
    const auto all = PelkAppIdentity::allCases();
    QCOMPARE(all.size(), 76);
    QMap<PelkAppIdentity::Group, int> groupSizes;
    QSet<QString> raws;
    int withoutFamilyWord = 0;
    for (int i = 0; i < all.size(); ++i) {
        const PelkAppIdentity identity = all[i];
        // An identity's position must equal its index in allCases(); specialRows and the catalogue
        // test rely on this.
        QCOMPARE(identity.position(), i);
        const QString raw = identity.rawValue();
        QCOMPARE(raw, identity.caseName().toLower());
        // Aliases are mapped before raw values are looked at, so a row spelled like an alias could
        // never be reached through resolve().
        QVERIFY2(!kAliases.contains(raw), qPrintable(raw + " would be shadowed by an alias"));
        QVERIFY2(!identity.glyphBrief().isEmpty(), qPrintable(raw));
        raws.insert(raw);
        const QString name = identity.caseName();
        // The family word counts only when a capital follows, as in "pelkFocus". The length test
        // comes first to keep name[4] within the string.
        if (name.startsWith(QStringLiteral("pelk")) && name.size() > 4 && name[4].isUpper())
            ;
        else
            ++withoutFamilyWord;
        // The groups are contiguous: rows 0 to 26, 27 to 42 and 43 to 75, which gives the sizes
        // 27, 16 and 33 checked below.
        const PelkAppIdentity::Group expected = i < 27 ? PelkAppIdentity::Group::productivity
            : i < 43                                   ? PelkAppIdentity::Group::media
                                                       : PelkAppIdentity::Group::systemNet;
        QCOMPARE(identity.group(), expected);
        ++groupSizes[identity.group()];
        QCOMPARE(rawOf(PelkAppIdentity::fromRaw(raw)), raw);
    }
    // A set drops duplicates, so 76 entries mean that no two rows share a raw value.
    QCOMPARE(raws.size(), 76);
    // These are the five rows at positions 1 to 5, from yarnvale to lanternly.
    QCOMPARE(withoutFamilyWord, 5);
    QCOMPARE(groupSizes.value(PelkAppIdentity::Group::productivity), 27);
    QCOMPARE(groupSizes.value(PelkAppIdentity::Group::media), 16);
    QCOMPARE(groupSizes.value(PelkAppIdentity::Group::systemNet), 33);
}

void AppIdentityTest::everyCatalogueAppHasAnIdentity()
{
    QSet<int> catalogued;
    for (PelkSuiteApp app : PelkSuiteApp::allCases()) {
        const QString raw = app.rawValue();
        // Catalogue names carry capitals, while fromRaw() accepts the lower-case form alone.
        const auto identity = PelkAppIdentity::fromRaw(raw.toLower());
        QVERIFY2(identity, qPrintable(raw));
        // Same short name, same capitals: PelkRAM is pelkRAM.
        QCOMPARE(identity->caseName(), raw.left(1).toLower() + raw.mid(1));
        // The identifier and the plain name must both lead to the row found by raw value, so it
        // does not matter which one a caller has.
        QCOMPARE(rawOf(PelkAppIdentity::resolve(app.bundleIdentifier())), identity->rawValue());
        QCOMPARE(rawOf(PelkAppIdentity::resolve(raw)), identity->rawValue());
        catalogued.insert(identity->position());
    }
    // Positions are collected in a set, so two catalogue apps landing on the same row would make
    // the count fall short.
    QCOMPARE(catalogued.size(), 49);
    // Nine rows are special; with the 47 further catalogue apps that leaves
    // twenty utilities outside the catalogue.
    const QSet<int> special = {1, 2, 3, 4, 5, 9, 16, 17, 50};
    // The union holds 9 + 47 = 56 rows, because two of the 49 catalogue apps are special rows
    // themselves. That leaves 76 - 56 = 20.
    QCOMPARE(76 - int((catalogued | special).size()), 20);
}

void AppIdentityTest::current_data()
{
    QTest::addColumn<QVariantMap>("info");
    QTest::addColumn<QString>("processName");
    QTest::addColumn<QString>("expected");
    const QString id = QStringLiteral("CFBundleIdentifier");
    const QString display = QStringLiteral("CFBundleDisplayName");
    const QString name = QStringLiteral("CFBundleName");
    // Sources are tried in the order identifier, display name, bundle name, process name. All
    // three given here would resolve differently or not at all, so the result shows which came
    // first.
    QTest::newRow("identifier wins") << QVariantMap{{id, "com.quespoon.pelktask"}, {display, "PelkFocus"}}
                                     << "pelkram" << "pelktask";
    // An identifier that is present but unknown does not end the search: "editor" matches nothing,
    // so the display name is tried.
    QTest::newRow("display name next") << QVariantMap{{id, "com.example.editor"}, {display, "Pelk Focus"},
                                                      {name, "PelkRAM"}}
                                       << "pelkkill" << "pelkfocus";
    // QVariant would turn a list with one string into that string, and "PelkFocus" would then
    // match. Expecting pelkram demands a check of the stored type, not a conversion.
    QTest::newRow("name when the others are not text")
        << QVariantMap{{id, 42}, {display, QStringList{"PelkFocus"}}, {name, "PelkRAM"}} << "pelkkill" << "pelkram";
    QTest::newRow("process name last") << QVariantMap{{name, "Editor"}} << "pelkkill" << "pelkkill";
    // With every source exhausted the answer is no identity, not a default one.
    QTest::newRow("nothing resolves") << QVariantMap{} << "bash" << "<none>";
}

void AppIdentityTest::current()
{
    QFETCH(QVariantMap, info);
    QFETCH(QString, processName);
    QFETCH(QString, expected);
    // The process name is handed in, so the name of the test program itself cannot affect the
    // result.
    QCOMPARE(rawOf(PelkAppIdentity::current(PelkBundle(info), processName)), expected);
}

// Nothing here draws or opens a window, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(AppIdentityTest)
#include "tst_app_identity.moc"
