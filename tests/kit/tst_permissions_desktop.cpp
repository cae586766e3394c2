/*
 * Checks the permission kinds, and the calls that open a kind's settings page or probe whether it
 * is granted. Kinds are compared with fixed texts in both directions, and a table of near misses
 * must give no kind at all. Opening is checked through a callback that records the URL, so no
 * settings window is needed. The probes run with DISPLAY changed for the whole process, and it is
 * put back before the results are judged.
 */
#include "desktop/PelkPermissionCenter.h"

#include <QtTest>

class PermissionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kindsAndTheirPages();
    void onlyExactRawValuesMakeAKind_data();
    void onlyExactRawValuesMakeAKind();
    void openingHandsTheKindsPageToTheOpener();
    void probesDenyWithoutAnXServer_data();
    void probesDenyWithoutAnXServer();
};

void PermissionsTest::kindsAndTheirPages()
{
    const QList<PelkSystemPermissionKind> all = PelkSystemPermissionKind::allCases();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.at(0).id(), QStringLiteral("accessibility"));
    QCOMPARE(all.at(1).id(), QStringLiteral("screenRecording"));
    QCOMPARE(all.at(2).id(), QStringLiteral("systemAudio"));
    QCOMPARE(PelkSystemPermissionKind(PelkSystemPermissionKind::screenRecording).settingsURL()->toString(),
             QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"));
    for (const PelkSystemPermissionKind kind : all) {
        QVERIFY(kind.settingsURL().has_value());
        QCOMPARE(kind.settingsURL()->toString(), kind.settingsURLText());
        // The round trip: a kind's raw value must lead back to the same kind.
        QCOMPARE(PelkSystemPermissionKind::fromRaw(kind.rawValue()), std::optional(kind));
    }
    QCOMPARE(qHash(PelkSystemPermissionKind(PelkSystemPermissionKind::systemAudio)), qHash(QStringLiteral("systemAudio")));
}

void PermissionsTest::onlyExactRawValuesMakeAKind_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("capital first letter") << QStringLiteral("Accessibility");
    QTest::newRow("all lower case") << QStringLiteral("screenrecording");
    // Shows that the text is not trimmed before it is compared.
    QTest::newRow("trailing space") << QStringLiteral("systemAudio ");
    QTest::newRow("empty") << QString();
    QTest::newRow("other") << QStringLiteral("camera");
}

void PermissionsTest::onlyExactRawValuesMakeAKind()
{
    QFETCH(QString, text);
    QVERIFY(!PelkSystemPermissionKind::fromRaw(text).has_value());
}

void PermissionsTest::openingHandsTheKindsPageToTheOpener()
{
    QList<QUrl> opened;
    // The whole list is compared below, so a second call of the opener would fail the test too.
    // The opener answers false here, and the URL must have reached it all the same.
    PelkPermissionCenter::openSystemSettings(PelkSystemPermissionKind::systemAudio, [&](const QUrl &url) {
        opened << url;
        return false;
    });
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AudioCapture"))});
}

void PermissionsTest::probesDenyWithoutAnXServer_data()
{
    QTest::addColumn<QByteArray>("display");
    QTest::newRow("no DISPLAY") << QByteArray();
    QTest::newRow("a display nobody serves") << QByteArray(":987");
}

void PermissionsTest::probesDenyWithoutAnXServer()
{
    QFETCH(QByteArray, display);
    // qgetenv gives an empty array for an unset variable and for an empty one, so both are put
    // back as unset.
    const QByteArray saved = qgetenv("DISPLAY");
    if (display.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
    const bool accessibility = PelkPermissionCenter::isAccessibilityGranted(false);
    const bool screen = PelkPermissionCenter::isScreenRecordingGranted();
    // Put back before the checks: a failing QVERIFY returns at once and would leave the changed
    // DISPLAY to the rows after it.
    if (saved.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", saved);
    QVERIFY(!accessibility);
    QVERIFY(!screen);
}

QTEST_MAIN(PermissionsTest)
#include "tst_permissions_desktop.moc"
