/*
 * Checks how three value records behave as data: their lower-cased identity, their strict JSON
 * decoding and exact JSON text, and their equality and hashing. The decoding tests are table
 * driven, so Qt Test calls the slot whose name ends in _data first and then runs its partner once
 * for each row. Those tests send JSON text through one shared helper that ends in the record's own
 * fromJson. The tests share no state and can run in any order.
 */
#include "models/InstalledAppDescriptor.h"
#include "models/LockedAppEntry.h"
#include "models/LockedWindowRect.h"

#include <QSet>
#include <QtTest>

namespace {
// An empty optional is how the callers see a refused record, so a test can ask about acceptance
// without knowing which key was at fault.
template <typename T>
std::optional<T> decode(const QByteArray &json)
{
    return Json::decodeBytes(json, [](const Json::Value &v) { return T::fromJson(v); });
}
} // namespace

class AppLockRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void identityIsLowerCasedButValueKeepsCase();
    void lockedAppStrictDecoding_data();
    void lockedAppStrictDecoding();
    void descriptorStrictDecoding_data();
    void descriptorStrictDecoding();
    void roundTripKeepsEveryKey();
    void windowRectEquality();
};

void AppLockRecordsTest::identityIsLowerCasedButValueKeepsCase()
{
    const LockedAppEntry browser("org.example.Browser", "Browser", "/usr/share/applications/browser.desktop");
    QCOMPARE(browser.id(), QStringLiteral("org.example.browser"));
    const QByteArray text = Json::writeBytes(browser.toJson(), Json::compact());
    // The JSON must carry the original spelling, because a value saved in lower case could not be
    // read back as equal.
    QVERIFY(text.contains("\"bundleIdentifier\":\"org.example.Browser\""));

    // Same identity, different values: a list or set may hold both.
    const LockedAppEntry lower("org.example.browser", "Browser", "/usr/share/applications/browser.desktop");
    QCOMPARE(lower.id(), browser.id());
    QVERIFY(!(lower == browser));
    // Three insertions leave two members: the repeated browser collapses, while lower stays
    // although its id is the same. Set membership therefore follows the full value, not id().
    QCOMPARE(QSet<LockedAppEntry>({browser, lower, browser}).size(), 2);

    // Full Unicode lower-casing, nothing trimmed.
    QCOMPARE(LockedAppEntry(QString::fromUtf8(" ÇAY.App "), "", "").id(), QString::fromUtf8(" çay.app "));
    // An empty identifier gives an empty id, with no fallback to the display name. QString
    // compares null and empty texts as equal, so this does not tell the two apart.
    QCOMPARE(InstalledAppDescriptor("", "x", "", true).id(), QString());
    QCOMPARE(InstalledAppDescriptor("Org.KDE.Kate", "Kate", "", false).id(), QStringLiteral("org.kde.kate"));
}

void AppLockRecordsTest::lockedAppStrictDecoding_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::newRow("complete") << QByteArray(R"({"bundleIdentifier":"a","displayName":"A","appPath":"/p"})") << true;
    QTest::newRow("extra key ignored") << QByteArray(R"({"bundleIdentifier":"a","displayName":"A","appPath":"/p","x":1})") << true;
    // A required key may hold an empty text; what counts is that it is present and is a string.
    QTest::newRow("empty texts") << QByteArray(R"({"bundleIdentifier":"","displayName":"","appPath":""})") << true;
    QTest::newRow("no appPath") << QByteArray(R"({"bundleIdentifier":"a","displayName":"A"})") << false;
    QTest::newRow("null displayName") << QByteArray(R"({"bundleIdentifier":"a","displayName":null,"appPath":"/p"})") << false;
    // Numbers are not converted to text, so 5 is refused rather than read as "5".
    QTest::newRow("number id") << QByteArray(R"({"bundleIdentifier":5,"displayName":"A","appPath":"/p"})") << false;
    QTest::newRow("array") << QByteArray(R"(["a","A","/p"])") << false;
}

void AppLockRecordsTest::lockedAppStrictDecoding()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    // This looks at acceptance alone; the decoded values are compared in the round-trip test.
    QCOMPARE(decode<LockedAppEntry>(json).has_value(), ok);
}

void AppLockRecordsTest::descriptorStrictDecoding_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("ok");
    QTest::newRow("complete") << QByteArray(R"({"bundleIdentifier":"a","displayName":"A","appPath":"","isCurrentlyRunning":true})") << true;
    QTest::newRow("no running flag") << QByteArray(R"({"bundleIdentifier":"a","displayName":"A","appPath":""})") << false;
    // The flag must be a JSON boolean; 1 is not taken as true.
    QTest::newRow("running flag as number") << QByteArray(R"({"bundleIdentifier":"a","displayName":"A","appPath":"","isCurrentlyRunning":1})") << false;
    // An empty appPath is accepted in the complete row, yet leaving the key out is refused.
    QTest::newRow("no appPath") << QByteArray(R"({"bundleIdentifier":"a","displayName":"A","isCurrentlyRunning":false})") << false;
}

void AppLockRecordsTest::descriptorStrictDecoding()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, ok);
    QCOMPARE(decode<InstalledAppDescriptor>(json).has_value(), ok);
}

void AppLockRecordsTest::roundTripKeepsEveryKey()
{
    const LockedAppEntry entry("com.Example.Chat", QString::fromUtf8("Sohbet \"Ü\""), "/opt/chat/bin/chat");
    // Pins the exact bytes: keys in alphabetical order rather than constructor order, each slash
    // escaped, and Ü as the raw UTF-8 bytes C3 9C. In the literal, the backslash after \x9c also
    // ends the hex escape, which would swallow a following hex digit.
    QCOMPARE(Json::writeBytes(entry.toJson(), Json::compact()),
             QByteArray("{\"appPath\":\"\\/opt\\/chat\\/bin\\/chat\",\"bundleIdentifier\":\"com.Example.Chat\","
                        "\"displayName\":\"Sohbet \\\"\xc3\x9c\\\"\"}"));
    QCOMPARE(decode<LockedAppEntry>(Json::writeBytes(entry.toJson())), std::optional<LockedAppEntry>(entry));

    const InstalledAppDescriptor running("org.gnome.Terminal", "Terminal", "", true);
    const QByteArray text = Json::writeBytes(running.toJson(), Json::compact());
    QCOMPARE(text, QByteArray(R"({"appPath":"","bundleIdentifier":"org.gnome.Terminal","displayName":"Terminal","isCurrentlyRunning":true})"));
    QCOMPARE(decode<InstalledAppDescriptor>(text), std::optional<InstalledAppDescriptor>(running));
    QVERIFY(!(running == InstalledAppDescriptor("org.gnome.Terminal", "Terminal", "", false)));
    // The two records differ in the running flag alone, so the flag has to feed the hash as well
    // as the equality.
    QVERIFY(qHash(running) != qHash(InstalledAppDescriptor("org.gnome.Terminal", "Terminal", "", false)));
}

void AppLockRecordsTest::windowRectEquality()
{
    const LockedWindowRect base(42, 1001, "org.example.Game", "Game", QRectF(10, 20, 300, 200), std::nullopt);
    LockedWindowRect withEmptyDomain = base;
    withEmptyDomain.blockedDomain = QString();
    QVERIFY(!(base == withEmptyDomain)); // absent is not the empty text

    LockedWindowRect flipped = base; // same rectangle written with negative sizes
    // The corner (310, 220) with size (-300, -200) spans 10 to 310 and 20 to 220, the same area as
    // the base, so equality must normalise before it compares.
    flipped.appKitFrame = QRectF(310, 220, -300, -200);
    QVERIFY(base == flipped);

    LockedWindowRect nudged = base; // a fuzzy compare would call these equal
    // The width is off by 1e-10, about 3e-13 of 300, which is inside the relative tolerance of
    // 1e-12 that qFuzzyCompare uses for doubles.
    nudged.appKitFrame = QRectF(10, 20, 300.0000000001, 200);
    QVERIFY(!(base == nudged));

    LockedWindowRect other = base;
    other.windowNumber = 43;
    QVERIFY(!(base == other));
    QVERIFY(base == LockedWindowRect(42, 1001, "org.example.Game", "Game", QRectF(10, 20, 300, 200), std::nullopt));
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(AppLockRecordsTest)
#include "tst_applockrecords.moc"
