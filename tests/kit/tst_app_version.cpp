// Application version from bundle info and the release-version policy.
#include "foundation/PelkAppVersion.h"
#include "foundation/PelkSemVer.h"
#include "foundation/PelkSemVerError.h"

#include <QtTest>

#include <limits>

using Kind = PelkVersionBumpKind;

// Slots with a _data partner run once for each row that partner adds. The registered main bundle
// is shared by the whole process, so a slot that sets it must also put it back.
class TestAppVersion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void currentReadsBundleInfoWithFallbacks_data()
    {
        // The inputs are QVariants so that a row can stand for an absent key (an invalid variant)
        // or for a value that is not text.
        QTest::addColumn<QVariant>("shortVersion");
        QTest::addColumn<QVariant>("build");
        QTest::addColumn<QString>("expectedVersion");
        QTest::addColumn<QString>("expectedBuild");
        QTest::newRow("text trimmed") << QVariant(QStringLiteral(" 2.4.1\n")) << QVariant(QStringLiteral("\t241 "))
                                      << "2.4.1" << "241";
        // The expected version keeps the spaces of the fallback: trimming applies to bundle
        // values, not to what the caller passes in.
        QTest::newRow("missing") << QVariant() << QVariant() << " 9.9 " << "100";
        // A number is not converted to text, so 241 counts as missing and gives "100". The version
        // beside it is still used: the two values fall back independently.
        QTest::newRow("build is a number") << QVariant(QStringLiteral("1.1.0")) << QVariant(241) << "1.1.0" << "100";
        // Text that is blank after trimming counts as missing too, so an empty version is not
        // shown.
        QTest::newRow("blank") << QVariant(QStringLiteral("   ")) << QVariant(QString()) << " 9.9 " << "100";
    }
    void currentReadsBundleInfoWithFallbacks()
    {
        QFETCH(QVariant, shortVersion);
        QFETCH(QVariant, build);
        QFETCH(QString, expectedVersion);
        QFETCH(QString, expectedBuild);
        QVariantMap info;
        // An invalid variant is left out of the map, so the "missing" row tests an absent key and
        // not a key with a null value.
        if (shortVersion.isValid())
            info.insert(QLatin1String(PelkBundle::shortVersionKey), shortVersion);
        if (build.isValid())
            info.insert(QLatin1String(PelkBundle::versionKey), build);
        // The fallback is used as passed, untrimmed.
        const PelkAppVersion v = PelkAppVersion::current(PelkBundle(info), QStringLiteral(" 9.9 "), QStringLiteral("100"));
        QCOMPARE(v.shortVersion, expectedVersion);
        QCOMPARE(v.buildNumber, expectedBuild);
    }

    // The first comparison holds only while no main bundle has been registered in this process, so
    // it must come before setMain.
    void mainBundleAndDerivedTexts()
    {
        // Nothing registered: the suite's standard fallbacks.
        QCOMPARE(PelkAppVersion::current(PelkBundle::main()), PelkAppVersion(QStringLiteral("1.0.0"), QStringLiteral("100")));
        PelkBundle::setMain(PelkBundle::forVersion(QStringLiteral("1.4.0"), QStringLiteral("140")));
        const PelkAppVersion v = PelkAppVersion::current(PelkBundle::main());
        // The bundle is put back before the comparisons, because a failing QCOMPARE leaves the
        // function at once and would otherwise leave version 1.4.0 registered for later slots.
        PelkBundle::setMain(PelkBundle());
        QCOMPARE(v.tag(), QStringLiteral("v1.4.0"));
        QCOMPARE(v.detailedDisplay(), QStringLiteral("v1.4.0 (140)"));
        QCOMPARE(v.semVer(), std::optional(PelkSemVer(1, 4, 0)));
        // Two parts are not padded to 1.4.0; such a version simply has no semantic version.
        QCOMPARE(PelkAppVersion(QStringLiteral("1.4"), QStringLiteral("1")).semVer(), std::nullopt);
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("description");
        // Outer spaces and a single leading v or V are dropped before the three parts are read.
        QTest::newRow("v and spaces") << " v1.2.3 " << true << "1.2.3";
        QTest::newRow("capital V") << "V0.0.0" << true << "0.0.0";
        // Parts are read as signed integers, so a plus sign and leading zeros are accepted and
        // vanish from the description: "+01.002.3" becomes 1.2.3.
        QTest::newRow("plus sign and zeros") << "+01.002.3" << true << "1.2.3";
        // Minus zero is still zero and passes, while "1.2.-1" below is refused for its negative
        // value.
        QTest::newRow("minus zero") << "1.-0.3" << true << "1.0.3";
        QTest::newRow("two parts") << "1.2" << false << "";
        QTest::newRow("four parts") << "1.2.3.4" << false << "";
        QTest::newRow("empty part") << "1..3" << false << "";
        QTest::newRow("letter") << "1.2.x" << false << "";
        QTest::newRow("negative") << "1.2.-1" << false << "";
        QTest::newRow("pre-release") << "1.2.3-beta" << false << "";
        QTest::newRow("two v") << "vv1.2.3" << false << "";
        QTest::newRow("sign only") << "1.+.3" << false << "";
        QTest::newRow("inner space") << "1. 2.3" << false << "";
        // The largest signed 64-bit value is accepted; one more must be refused, not wrapped to a
        // negative number or cut to the maximum.
        QTest::newRow("64-bit max") << "9223372036854775807.0.0" << true << "9223372036854775807.0.0";
        QTest::newRow("beyond 64 bits") << "9223372036854775808.0.0" << false << "";
    }
    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, description);
        // The same text goes through both entry points: parsing answers nullopt for bad input
        // where parse throws, and on good input the two must agree.
        const std::optional<PelkSemVer> v = PelkSemVer::parsing(text);
        QCOMPARE(v.has_value(), valid);
        if (valid) {
            QCOMPARE(v->description(), description);
            QCOMPARE(PelkSemVer::parse(text), *v);
            return;
        }
        try {
            PelkSemVer::parse(text);
            QFAIL("no error thrown");
        } catch (const PelkSemVerError &e) {
            // The error carries the rejected text, so the message can quote what the caller
            // passed.
            QCOMPARE(e, PelkSemVerError::invalidFormat(text));
            QCOMPARE(e.errorDescription(),
                     u"Invalid SemVer 2.0.0 string: '" + text + u"' (expected MAJOR.MINOR.PATCH).");
        }
    }

    void orderingClampsAndJson()
    {
        // Components compare as numbers: as text, "1.10.0" would sort before "1.9.0".
        QVERIFY(PelkSemVer(1, 9, 0) < PelkSemVer(1, 10, 0));
        QVERIFY(PelkSemVer(2, 0, 0) > PelkSemVer(1, 99, 99));
        // The constructor turns negative components into 0, unlike the parser, which refuses them.
        QCOMPARE(PelkSemVer(-1, 2, -5), PelkSemVer(0, 2, 0));
        // A build bump leaves all three components alone; the higher bumps reset the components
        // below them, so 1.2.3 goes to 1.3.0 for minor and to 2.0.0 for major.
        QCOMPARE(PelkSemVer(1, 2, 3).bumped(Kind::build), PelkSemVer(1, 2, 3));
        QCOMPARE(PelkSemVer(1, 2, 3).bumped(Kind::patch), PelkSemVer(1, 2, 4));
        QCOMPARE(PelkSemVer(1, 2, 3).bumped(Kind::minor), PelkSemVer(1, 3, 0));
        QCOMPARE(PelkSemVer(1, 2, 3).bumped(Kind::major), PelkSemVer(2, 0, 0));

        QCOMPARE(Json::write(PelkSemVer(1, 2, 3).toJson(), Json::compact()), std::string(R"({"major":1,"minor":2,"patch":3})"));
        auto decode = [](const char *text) {
            return Json::decodeBytes(QByteArray(text), [](const Json::Value &v) { return PelkSemVer::fromJson(v); });
        };
        QCOMPARE(decode(R"({"major":4,"minor":0,"patch":7})"), std::optional(PelkSemVer(4, 0, 7)));
        // A missing component makes decoding fail; it is not read as 0.
        QCOMPARE(decode(R"({"major":4,"minor":0})"), std::nullopt);
        QCOMPARE(Kind::fromRaw(u"minor"), std::optional<Kind>(Kind::minor));
        QCOMPARE(Kind::allCases().size(), 4);
    }

    // The rows all start from 1.2.3, which validateTransition sets. Some break two rules at once
    // and so pin which error wins.
    void validateTransition_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("error"); // -1: accepted
        const int ok = -1;
        const int down = int(PelkSemVerError::Kind::downgradeNotAllowed);
        const int multi = int(PelkSemVerError::Kind::multiStepJumpBlocked);
        const int unexpected = int(PelkSemVerError::Kind::unexpectedBumpKind);
        QTest::newRow("patch") << "1.2.4" << int(Kind::patch) << ok;
        QTest::newRow("minor") << "1.3.0" << int(Kind::minor) << ok;
        QTest::newRow("major") << "2.0.0" << int(Kind::major) << ok;
        QTest::newRow("build") << "1.2.3" << int(Kind::build) << ok;
        QTest::newRow("downgrade") << "1.2.2" << int(Kind::patch) << down;
        // A lower version is reported as a downgrade whatever bump kind was requested.
        QTest::newRow("downgrade as build") << "0.9.9" << int(Kind::build) << down;
        QTest::newRow("patch +2") << "1.2.5" << int(Kind::patch) << multi;
        // The size of the jump is judged before the kind: +2 on patch is a multi-step jump even
        // when a major bump was requested.
        QTest::newRow("patch +2 as major") << "1.2.5" << int(Kind::major) << multi;
        QTest::newRow("minor +2") << "1.4.0" << int(Kind::minor) << multi;
        QTest::newRow("major +2") << "3.0.0" << int(Kind::major) << multi;
        QTest::newRow("minor as patch") << "1.3.0" << int(Kind::patch) << unexpected;
        // Minor rises by one step, but patch should have gone back to 0. That is a mismatch with
        // the requested kind, not a multi-step jump.
        QTest::newRow("minor without reset") << "1.3.1" << int(Kind::minor) << unexpected;
        QTest::newRow("major without reset") << "2.1.0" << int(Kind::major) << unexpected;
        // An unchanged version is accepted for a build bump only.
        QTest::newRow("same as patch") << "1.2.3" << int(Kind::patch) << unexpected;
    }
    void validateTransition()
    {
        QFETCH(QString, to);
        QFETCH(int, kind);
        QFETCH(int, error);
        const PelkSemVer from(1, 2, 3);
        try {
            PelkSemVer::validateTransition(from, PelkSemVer::parse(to), Kind(Kind::Case(kind)));
            // Reached only when nothing was thrown, so a row that expects an error fails here.
            QCOMPARE(error, -1);
        } catch (const PelkSemVerError &e) {
            QCOMPARE(int(e.kind()), error);
            QCOMPARE(e.from(), QStringLiteral("1.2.3"));
            QCOMPARE(e.to(), to);
        }
    }

    void errorDescriptions()
    {
        QCOMPARE(PelkSemVerError::downgradeNotAllowed(QStringLiteral("1.2.3"), QStringLiteral("1.2.2")).errorDescription(),
                 QStringLiteral("Version downgrade blocked: 1.2.3 -> 1.2.2."));
        QCOMPARE(PelkSemVerError::multiStepJumpBlocked(QStringLiteral("1.2.3"), QStringLiteral("1.4.0")).errorDescription(),
                 QStringLiteral("Multi-step version jump blocked by QuespoOn policy: 1.2.3 -> 1.4.0. Only +1 increments are permitted."));
        const auto unexpected = PelkSemVerError::unexpectedBumpKind(Kind::patch, QStringLiteral("1.2.3"), QStringLiteral("1.3.0"));
        QCOMPARE(unexpected.errorDescription(),
                 QStringLiteral("Transition 1.2.3 -> 1.3.0 does not match requested 'patch' bump."));
        // Code that catches the error as a plain exception gets the same text, as UTF-8.
        QCOMPARE(QString::fromUtf8(unexpected.what()), unexpected.errorDescription());
        // The versions are equal here; the requested kind alone must make the errors differ.
        QVERIFY(!(unexpected == PelkSemVerError::unexpectedBumpKind(Kind::minor, QStringLiteral("1.2.3"), QStringLiteral("1.3.0"))));
    }

    // A component at the 64-bit maximum has no successor: bumping saturates
    // and the policy refuses the non-step instead of accepting it.
    void largestComponentHasNoSuccessor()
    {
        const qint64 max = std::numeric_limits<qint64>::max();
        const PelkSemVer top(1, 2, max);
        QCOMPARE(top.bumped(Kind::patch), top);
        // Since bumping top returns top, comparing the target with the bumped version would
        // wrongly accept this pair.
        QVERIFY_THROWS_EXCEPTION(PelkSemVerError, PelkSemVer::validateTransition(top, top, Kind::patch));
        // Minor still has room, so the step to 1.3.0 resets the full patch component. The check is
        // that nothing is thrown: an uncaught exception fails the test.
        PelkSemVer::validateTransition(top, PelkSemVer(1, 3, 0), Kind::minor);
    }
};

QTEST_GUILESS_MAIN(TestAppVersion)
#include "tst_app_version.moc"
