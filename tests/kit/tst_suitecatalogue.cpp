/*
 * Checks the suite's application list, desktop entry parsing, command kinds and the JSON command
 * envelope against fixed expectations. QtTest runs the private slots in declared order; a slot
 * ending in _data fills a table, and its partner then runs once per row. The application list
 * underlies the rest: kind names are matched to applications through kindPrefix, and envelopes
 * name their source and target by raw value. Both envelope tests start from one constant JSON
 * text, while tests that need desktop files write them into a temporary folder of their own.
 */
#include "TestSupport.h"
#include "suite/PelkDesktopEntry.h"
#include "suite/PelkSuiteApp.h"
#include "suite/PelkSuiteCommandEnvelope.h"
#include "suite/PelkSuiteCommandKind.h"

#include <QtTest>

class SuiteCatalogueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void catalogueRows();
    // QtTest pairs this with the slot of the same name without _data, so the two must be renamed
    // together.
    void rawValuesAreCaseSensitive_data();
    void rawValuesAreCaseSensitive();
    void installedPrefersPerUserEntry();
    void execLineSplitting_data();
    void execLineSplitting();
    void desktopEntryCommandLine();
    void kindVocabulary();
    void envelopeRoundTrip();
    void envelopeRejections_data();
    void envelopeRejections();
};

namespace {

// The command-kind prefix of an application: its short name, all lower case
// for acronyms, otherwise with a lower-case first letter.
QString kindPrefix(PelkSuiteApp app)
{
    // Drops the four characters of "Pelk", which catalogueRows checks are there.
    const QString shortName = app.rawValue().mid(4);
    // "RAM" equals its own upper-case form and gives "ram"; "Focus" does not and gives "focus".
    // Lowering only the first letter of an acronym would give "rAM", which no kind name starts
    // with.
    if (shortName == shortName.toUpper())
        return shortName.toLower();
    return shortName.left(1).toLower() + shortName.mid(1);
}

// Creates missing parent folders and replaces earlier content, which lets desktopEntryCommandLine
// reuse one path. The file is closed when f goes out of scope, so the bytes are on disk before the
// caller reads them. A failed QVERIFY leaves only this helper; the calling test carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An envelope with all optional fields set. The payload is JSON text held in a string, hence its
// escaped quotes. The rows of envelopeRejections_data search for exact pieces of this text, so
// changing it means changing them too.
const QByteArray kFullEnvelope =
    R"({"id":"0F6A2D2E-6F1B-4C55-9C0B-5E1A8D9E7A11","timestamp":"2024-03-05T10:15:30Z","sourceApp":"PelkTask",)"
    R"("targetApp":"PelkFocus","kind":"focusStartTaskSession","targetPID":4242,"targetName":"Ship \"v2\"",)"
    R"("payload":"{\"taskID\":\"0F6A2D2E-6F1B-4C55-9C0B-5E1A8D9E7A11\",\"durationMinutes\":25}"})";

} // namespace


void SuiteCatalogueTest::catalogueRows()
{
    const auto apps = PelkSuiteApp::allCases();
    // The count is pinned here and again for the lower-cased names below, so adding an application
    // means updating both.
    QCOMPARE(apps.size(), 49);
    QSet<QString> raws;
    QSet<QString> prefixes;
    for (PelkSuiteApp app : apps) {
        const QString raw = app.rawValue();
        // The size test must come before raw[4], which would otherwise read past the end of a bare
        // "Pelk".
        QVERIFY2(raw.startsWith(QStringLiteral("Pelk")) && raw.size() > 4 && raw[4].isUpper(), qPrintable(raw));
        raws.insert(raw.toLower()); // unique even lower-cased: file and bus names
        prefixes.insert(kindPrefix(app));
        QVERIFY(!app.symbolName().isEmpty());
        QCOMPARE(app.bundleIdentifier(), QStringLiteral("com.quespoon.") + raw.toLower());
        QCOMPARE(app.id(), raw);
    }
    QCOMPARE(raws.size(), 49);
    // The loop derives its expectations from the raw value itself; these literal values also pin a
    // few rows independently.
    QCOMPARE(PelkSuiteApp(PelkSuiteApp::pelkFocus).bundleIdentifier(), QStringLiteral("com.quespoon.pelkfocus"));
    QCOMPARE(PelkSuiteApp(PelkSuiteApp::pelkTask).symbolName(), QStringLiteral("checklist.checked"));
    QCOMPARE(PelkSuiteApp(PelkSuiteApp::pelkVM).symbolName(), QStringLiteral("desktopcomputer.and.macbook"));
    QCOMPARE(kindPrefix(PelkSuiteApp::pelkRAM), QStringLiteral("ram"));
    QCOMPARE(kindPrefix(PelkSuiteApp::pelkFocus), QStringLiteral("focus"));
}

void SuiteCatalogueTest::rawValuesAreCaseSensitive_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("exact") << "PelkFocus" << true;
    QTest::newRow("acronym") << "PelkRAM" << true;
    QTest::newRow("lower case") << "pelkfocus" << false;
    QTest::newRow("acronym case") << "PelkRam" << false;
    QTest::newRow("padded") << " PelkFocus" << false;
    QTest::newRow("empty") << "" << false;
}

void SuiteCatalogueTest::rawValuesAreCaseSensitive()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const auto app = PelkSuiteApp::fromRaw(text);
    QCOMPARE(app.has_value(), valid);
    if (app)
        QCOMPARE(app->rawValue(), text);
}

void SuiteCatalogueTest::installedPrefersPerUserEntry()
{
    QTemporaryDir dir;
    const QString user = dir.filePath(QStringLiteral("user/applications"));
    const QString system = dir.filePath(QStringLiteral("sys/applications"));
    const PelkSuiteApp focus = PelkSuiteApp::pelkFocus;
    // Neither folder exists yet, which has to give no result rather than an error.
    QCOMPARE(focus.installedURL({user, system}), std::optional<QString>());
    writeFile(system + QStringLiteral("/com.quespoon.pelkfocus.desktop"), "[Desktop Entry]\n");
    QCOMPARE(focus.installedURL({user, system}), system + QStringLiteral("/com.quespoon.pelkfocus.desktop"));
    // The per-user file is added while the system one stays, so the changed answer shows that
    // folder order decides, not mere presence.
    writeFile(user + QStringLiteral("/com.quespoon.pelkfocus.desktop"), "[Desktop Entry]\n");
    QCOMPARE(focus.installedURL({user, system}), user + QStringLiteral("/com.quespoon.pelkfocus.desktop"));
    // A wrong-case file name is another application's entry.
    writeFile(user + QStringLiteral("/com.quespoon.PelkTask.desktop"), "[Desktop Entry]\n");
    QCOMPARE(PelkSuiteApp(PelkSuiteApp::pelkTask).installedURL({user, system}), std::optional<QString>());

    // The default folders follow XDG_DATA_HOME first, then XDG_DATA_DIRS,
    // skipping relative entries.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("user")).toUtf8());
    // "relative" has to vanish from the result, leaving the per-user folder, then sys and
    // /usr/share in their given order, each with /applications appended. Both variables stay set
    // for the rest of the process, so later slots see them too.
    qputenv("XDG_DATA_DIRS", ("relative:" + dir.filePath(QStringLiteral("sys")) + ":/usr/share").toUtf8());
    QCOMPARE(PelkSuiteApp::applicationsDirectories(), (QStringList{user, system, QStringLiteral("/usr/share/applications")}));
    // No folders are passed here, so the answer comes from the environment set above.
    QVERIFY(focus.isInstalled());
    QVERIFY(!PelkSuiteApp(PelkSuiteApp::pelkTask).isInstalled());
}

void SuiteCatalogueTest::execLineSplitting_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("args"); // empty: refused
    QTest::newRow("plain") << "pelkfocus --quiet" << QStringList{"pelkfocus", "--quiet"};
    // A field code standing alone leaves no argument behind, not even an empty one.
    QTest::newRow("field codes dropped") << "pelkfocus %U --x %f" << QStringList{"pelkfocus", "--x"};
    // Inside a longer argument only the code goes, and the rest stays as "--file=".
    QTest::newRow("embedded code") << "app --file=%f" << QStringList{"app", "--file="};
    QTest::newRow("percent escape") << "app 100%%" << QStringList{"app", "100%"};
    QTest::newRow("quoted with spaces") << R"("/opt/Pelk Apps/run" "a b")" << QStringList{"/opt/Pelk Apps/run", "a b"};
    // Within quotes a backslash may precede a double quote, dollar sign, backtick or backslash,
    // and is then removed. Any other pair, such as \n in a later row, refuses the whole line.
    QTest::newRow("quoted escapes") << R"(app "say \"hi\" \$HOME \`x\` \\")" << QStringList{"app", R"(say "hi" $HOME `x` \)"};
    QTest::newRow("shell text stays literal") << "app ; rm -rf ~ && $(id)" << QStringList{"app", ";", "rm", "-rf", "~", "&&", "$(id)"};
    // Quotes make an argument even with nothing between them, unlike a dropped field code.
    QTest::newRow("empty quoted argument") << R"(app "")" << QStringList{"app", ""};
    QTest::newRow("unterminated quote") << R"(app "open)" << QStringList{};
    QTest::newRow("bad escape in quotes") << R"(app "\n")" << QStringList{};
    // Dropping the code leaves no program to run, so the result is no value rather than an empty
    // list.
    QTest::newRow("only a field code") << "%U" << QStringList{};
}

void SuiteCatalogueTest::execLineSplitting()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, args);
    const auto split = PelkDesktopEntry::splitExec(exec);
    // An empty list in the table stands for "no value", so no row can expect a present but empty
    // list.
    if (args.isEmpty())
        QCOMPARE(split, std::optional<QStringList>());
    else
        QCOMPARE(split, std::optional<QStringList>(args));
}

void SuiteCatalogueTest::desktopEntryCommandLine()
{
    QTemporaryDir dir;
    const QString entry = dir.filePath(QStringLiteral("e.desktop"));
    // The Exec of another group does not count; the value escapes (\s, \\)
    // are undone before the quoting rules apply.
    writeFile(entry, "# comment\n[Desktop Action x]\nExec=/bin/false\n[Desktop Entry]\nName=X\n"
                     "Exec=sh -c \"echo\\\\\\\\ x\" two\\sparts %u\n");
    // The file holds four backslashes after echo. Undoing the value escapes leaves two, and the
    // quoting rules then leave one in the final argument. The \s becomes a space before splitting,
    // so "two\sparts" ends up as two arguments.
    QCOMPARE(PelkDesktopEntry::execValue(entry), QStringLiteral(R"(sh -c "echo\\ x" two parts %u)"));
    // The bare name sh comes back as a full path, so this expects the lookup to find it in
    // /usr/bin.
    QCOMPARE(PelkDesktopEntry::commandLine(entry),
             std::optional<QStringList>({QStringLiteral("/usr/bin/sh"), "-c", R"(echo\ x)", "two", "parts"}));

    // A relative path with a slash, a program that cannot be found and a missing Exec key all give
    // no command line.
    writeFile(entry, "[Desktop Entry]\nExec=./pelkfocus\n");
    QCOMPARE(PelkDesktopEntry::commandLine(entry), std::optional<QStringList>());
    writeFile(entry, "[Desktop Entry]\nExec=no-such-program-pelk\n");
    QCOMPARE(PelkDesktopEntry::commandLine(entry), std::optional<QStringList>());
    writeFile(entry, "[Desktop Entry]\nName=no exec\n");
    QCOMPARE(PelkDesktopEntry::commandLine(entry), std::optional<QStringList>());
}

void SuiteCatalogueTest::kindVocabulary()
{
    const auto kinds = PelkSuiteCommandKind::allCases();
    QCOMPARE(kinds.size(), 139);
    QHash<PelkSuiteCommandExecutionStyle::Case, int> styles;
    QHash<QString, PelkSuiteApp> byPrefix;
    // insert would silently replace an equal prefix. catalogueRows rules that out, since a prefix
    // differs from the rest of the raw value only in case and those values are unique when
    // lower-cased.
    for (PelkSuiteApp app : PelkSuiteApp::allCases())
        byPrefix.insert(kindPrefix(app), app);
    QSet<PelkSuiteApp> targets;
    QHash<PelkSuiteApp, int> perTarget;
    for (PelkSuiteCommandKind kind : kinds) {
        ++styles[kind.executionStyle()];
        QCOMPARE(PelkSuiteCommandKind::fromRaw(kind.rawValue()), std::optional<PelkSuiteCommandKind>(kind));
        QCOMPARE(kind.isHeadlessFeature(), kind.executionStyle() == PelkSuiteCommandExecutionStyle::headlessFeature);
        // The prefix is the longest lower-case start followed by an upper-case verb phrase.
        const QString raw = kind.rawValue();
        // For "focusTogglePause" the scan stops at 5 and yields "focus". A name with no upper-case
        // letter runs to the end and fails the check below.
        qsizetype split = 0;
        while (split < raw.size() && raw[split].isLower())
            ++split;
        QVERIFY2(split < raw.size() && byPrefix.contains(raw.left(split)), qPrintable(raw));
        targets.insert(byPrefix.value(raw.left(split)));
        ++perTarget[byPrefix.value(raw.left(split))];
    }
    // The three style counts add up to the 139 kinds, so a new kind changes the total and one of
    // these.
    QCOMPARE(styles.value(PelkSuiteCommandExecutionStyle::headlessFeature), 75);
    QCOMPARE(styles.value(PelkSuiteCommandExecutionStyle::overlayOrMiniUI), 14);
    QCOMPARE(styles.value(PelkSuiteCommandExecutionStyle::openUI), 50);
    // Nine of the 49 applications have no kind of their own.
    QCOMPARE(targets.size(), 40);
    // Only applications with a kind are in this table, so the nine without one do not break the
    // lower limit.
    for (auto it = perTarget.cbegin(); it != perTarget.cend(); ++it)
        QVERIFY2(it.value() >= 1 && it.value() <= 11, qPrintable(it.key().rawValue()));
    QCOMPARE(perTarget.value(PelkSuiteApp::pelkFocus), 11);
    QCOMPARE(perTarget.value(PelkSuiteApp::pelkTask), 7);

    using K = PelkSuiteCommandKind;
    using S = PelkSuiteCommandExecutionStyle;
    // Counts alone would miss two kinds with swapped styles. The verb does not settle the style
    // either: killOpenCrosshair is an overlay, taskOpenToday opens the UI.
    const std::pair<K::Case, S::Case> samples[] = {
        {K::ramSmartOffload, S::headlessFeature}, {K::focusTogglePause, S::headlessFeature}, {K::taskCompleteTask, S::headlessFeature},
        {K::focusStartTaskSession, S::overlayOrMiniUI}, {K::taskDockFocusHUD, S::overlayOrMiniUI}, {K::killOpenCrosshair, S::overlayOrMiniUI},
        {K::taskOpenToday, S::openUI}, {K::ramOpenDiskLab, S::openUI}, {K::pulseOpenThermalsPower, S::openUI}};
    for (const auto &[kind, style] : samples)
        QCOMPARE(K(kind).executionStyle(), S(style));
    QCOMPARE(K::fromRaw(u"FocusTogglePause"), std::optional<K>());
    QCOMPARE(S::fromRaw(u"openUI"), std::optional<S>(S::openUI));
    QCOMPARE(S::fromRaw(u"openui"), std::optional<S>());
}

void SuiteCatalogueTest::envelopeRoundTrip()
{
    const auto full = PelkSuiteCommandEnvelope::fromJson(kFullEnvelope);
    QVERIFY(full);
    QCOMPARE(full->targetPID, std::optional<qint32>(4242));
    QCOMPARE(full->targetName, std::optional<QString>(QStringLiteral("Ship \"v2\"")));
    QCOMPARE(full->payload, std::optional<QString>(QStringLiteral(
        R"({"taskID":"0F6A2D2E-6F1B-4C55-9C0B-5E1A8D9E7A11","durationMinutes":25})")));
    // Compares whole envelopes, so the optional fields must survive writing as well as reading.
    QCOMPARE(PelkSuiteCommandEnvelope::fromJson(full->toJson()), full);

    // The three optional fields are left unset. The time has whole seconds and is in UTC, matching
    // the written form checked below.
    const PelkSuiteCommandEnvelope bare(QUuid::createUuid(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC),
                                        PelkSuiteApp::pelkFocus, PelkSuiteApp::pelkTask, PelkSuiteCommandKind::taskRefreshFromFocus);
    const QByteArray json = bare.toJson();
    QVERIFY(!json.contains('\n') && !json.contains(": "));
    QVERIFY(json.contains(R"("timestamp":"2024-01-02T03:04:05Z")"));
    QVERIFY(json.contains(R"("sourceApp":"PelkFocus")"));
    // Read back independently: exactly the five required keys, UUID upper case.
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    // QJsonObject returns its keys sorted, so this list is alphabetical and says nothing about the
    // order in the text.
    QCOMPARE(o.keys(), (QStringList{"id", "kind", "sourceApp", "targetApp", "timestamp"}));
    QCOMPARE(o.value("id").toString(), bare.id.toString(QUuid::WithoutBraces).toUpper());
    QCOMPARE(PelkSuiteCommandEnvelope::fromJson(json), std::optional<PelkSuiteCommandEnvelope>(bare));

    PelkSuiteCommandEnvelope other = bare;
    // Assigning a QString, even a null one, gives the optional a value; it does not clear it.
    other.payload = QString();
    QVERIFY(!(other == bare)); // empty payload is not an absent one
}

void SuiteCatalogueTest::envelopeRejections_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("extra key ignored") << QByteArray(R"("kind":)") << QByteArray(R"("extra":[1],"kind":)") << true;
    // 13:15:30+03:00 is the same moment as 10:15:30Z.
    QTest::newRow("offset zone") << QByteArray("10:15:30Z") << QByteArray("13:15:30+03:00") << true;
    QTest::newRow("wrong-case app") << QByteArray(R"("targetApp":"PelkFocus")") << QByteArray(R"("targetApp":"pelkfocus")") << false;
    QTest::newRow("unknown kind") << QByteArray("focusStartTaskSession") << QByteArray("focusStartSession") << false;
    QTest::newRow("fractional seconds") << QByteArray("10:15:30Z") << QByteArray("10:15:30.250Z") << false;
    QTest::newRow("no zone") << QByteArray("10:15:30Z") << QByteArray("10:15:30") << false;
    QTest::newRow("numeric time stamp") << QByteArray(R"("2024-03-05T10:15:30Z")") << QByteArray("731326530") << false;
    // The trailing comma is removed with the key, so the text stays valid JSON and only the
    // missing field can cause the refusal.
    QTest::newRow("missing time stamp") << QByteArray(R"("timestamp":"2024-03-05T10:15:30Z",)") << QByteArray() << false;
    QTest::newRow("missing id") << QByteArray(R"("id":"0F6A2D2E-6F1B-4C55-9C0B-5E1A8D9E7A11",)") << QByteArray() << false;
    QTest::newRow("bad uuid") << QByteArray("0F6A2D2E-6F1B") << QByteArray("0F6A2D2X-6F1B") << false;
    QTest::newRow("fractional pid") << QByteArray("4242") << QByteArray("42.5") << false;
    // 4294967296 is 2^32, beyond the 2147483647 a qint32 can hold; cutting it to 32 bits would
    // give 0.
    QTest::newRow("pid too large") << QByteArray("4242") << QByteArray("4294967296") << false;
    QTest::newRow("null optional") << QByteArray("4242") << QByteArray("null") << true;
    QTest::newRow("not an object") << kFullEnvelope << QByteArray("[]") << false;
}

void SuiteCatalogueTest::envelopeRejections()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(bool, decodes);
    QByteArray json = kFullEnvelope;
    // Guards against a row whose text no longer occurs in the envelope: replace would then change
    // nothing, and a row expected to decode would pass without testing anything.
    QVERIFY(json.contains(from));
    // Replaces every occurrence; the "bad uuid" row therefore alters the task ID inside the
    // payload as well as the envelope's id.
    json.replace(from, to);
    QCOMPARE(PelkSuiteCommandEnvelope::fromJson(json).has_value(), decodes);
}

// Runs the tests under a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(SuiteCatalogueTest)
#include "tst_suitecatalogue.moc"
