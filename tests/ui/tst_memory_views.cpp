// The memory pill, the gauge card and the offload banner: their rules as
// tables over summaries and progress records, the card's buttons and their
// outcomes against a scripted bus seam, and the three views on screen from
// real readings and decoded records.
#include "KitViewBuilders.h"
#include "PelkViewHarness.h"
#include "TestSupport.h"
#include "design/PelkGlassTokens.h"
#include "design/PelkProductPalette.h"
#include "json/Json.h"
#include "suite/PelkSuiteTelemetryBus.h"
#include "views/PelkOffloadBannerPresenter.h"
#include "views/PelkViewColors.h"
#include "views/PelkVirtualMemoryGaugePresenter.h"
#include "views/PelkVirtualMemoryPillPresenter.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

namespace {
// Checks three presenters, a memory pill, a gauge card and an offload banner, first through their
// getters and then as rendered QML views. Data functions describe summaries and progress records
// with builders, and the paired test feeds each row to a fresh presenter and compares colours,
// texts and lists. The card also takes an action runner, whose knowledge of sibling apps is
// scripted so that the machine's real installation does not matter. The screen tests repeat each
// view in English and Turkish, with records that come from the builders, from a bus in a temporary
// directory or from JSON fixtures.
constexpr qint64 GB = 1'000'000'000;
using Summary = PelkTest::MemorySummaryBuilder;
using Progress = PelkTest::OffloadProgressBuilder;

// Builds the probes a runner asks about sibling apps. Only the first two vary, and they give the
// same answer for whichever app is asked about; the other three answer false or no value, so a
// test controls the outcome with two flags.
PelkSuiteSiblings scripted(bool cli, bool installed)
{
    return {[cli](PelkSuiteApp) { return cli; }, [installed](PelkSuiteApp) { return installed; },
            [](PelkSuiteApp) { return false; }, [](PelkSuiteApp) { return std::optional<QString>(); },
            [](PelkSuiteApp) { return false; }};
}

// Reads one progress record from the view fixtures. A record that does not decode ends the whole
// test program, because this function returns a value and QVERIFY can only be used where a plain
// return is allowed.
PelkRAMOffloadLiveProgress decodedProgress(const QString &fixture)
{
    const auto decoded = Json::decodeBytes(PelkTest::readFile(PelkTest::testFixture(QStringLiteral("views/") + fixture)),
                                           [](const Json::Value &v) { return PelkRAMOffloadLiveProgress::decode(v); });
    if (!decoded)
        qFatal("undecodable fixture %s", qPrintable(fixture));
    return *decoded;
}

QVariantMap at(const QVariantList &list, int i)
{
    // An index past the end yields an empty map instead of an assertion, so a missing entry shows
    // up as a failed comparison against the non-empty value a test expects.
    return list.value(i).toMap();
}
} // namespace

class MemoryViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows fix an order for the tint: "critical" first, then a pool or RAM disk, then
    // "warning", then the calm cyan. The symbol ignores pressure and changes only for a pool or
    // RAM disk.
    void pillRules_data()
    {
        QTest::addColumn<PelkVirtualMemorySummary>("summary");
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("titleEN");
        QTest::newRow("idle, normal") << Summary().build() << PelkGlassTokens::accentCyan() << "memorychip" << "VM ON";
        // The builder takes count, total, used. The title shows the total, 64 GB, and not the 5 GB
        // in use; GB is decimal here, so 64 * GB prints as exactly 64.00.
        QTest::newRow("pools, critical") << Summary().pools(1, 64 * GB, 5 * GB).pressure("critical").build()
                                         << PelkGlassTokens::danger() << "externaldrive.badge.timemachine"
                                         << "VM: Pool 64.00 GB";
        QTest::newRow("pools, warning: violet wins") << Summary().pools(1, 64 * GB, 5 * GB).pressure("warning").build()
                                                     << PelkGlassTokens::accentViolet() << "externaldrive.badge.timemachine"
                                                     << "VM: Pool 64.00 GB";
        QTest::newRow("warning alone") << Summary().pressure("warning").build() << PelkGlassTokens::warning()
                                       << "memorychip" << "VM ON";
        // For swap the title shows the used amount, 2.50 GB of 4, unlike the pool title, which
        // shows the total.
        QTest::newRow("swap alone keeps the chip") << Summary().swap(4 * GB, 2'500'000'000).build()
                                                   << PelkGlassTokens::accentCyan() << "memorychip" << "VM: Swap 2.50 GB";
        // Levels are matched with their case: a capital C counts as no known pressure, so the tint
        // falls back to cyan.
        QTest::newRow("Critical is not critical") << Summary().pressure("Critical").build() << PelkGlassTokens::accentCyan()
                                                  << "memorychip" << "VM ON";
        // With the level unrecognised, the RAM disk decides the tint, which gives violet where an
        // exact "critical" would give the danger colour.
        QTest::newRow("RAM disk, Critical") << Summary().ramDisks(1, 2 * GB).pressure("Critical").build()
                                            << PelkGlassTokens::accentViolet() << "externaldrive.badge.timemachine"
                                            << "VM: RAMDisk 2.00 GB";
    }
    void pillRules()
    {
        QFETCH(PelkVirtualMemorySummary, summary);
        QFETCH(QColor, tint);
        QFETCH(QString, symbol);
        QFETCH(QString, titleEN);
        PelkVirtualMemoryPillPresenter pill;
        // Two signals are expected in the end, one for the first summary and one for the language
        // change. The spy has to exist before the first setter or it would miss one.
        QSignalSpy changed(&pill, &PelkVirtualMemoryPillPresenter::changed);
        pill.setSummary(summary);
        QCOMPARE(pill.tint(), tint);
        QCOMPARE(pill.fill(), PelkViewColors::withOpacity(tint, 0.20));
        QCOMPARE(pill.border(), PelkViewColors::withOpacity(tint, 0.45));
        QCOMPARE(pill.symbol(), symbol);
        QCOMPARE(pill.title(), titleEN);
        pill.setLanguage(PelkLanguage::tr);
        // Only the "VM" part is translated: "VM: Pool 64.00 GB" becomes "Sanal Bellek: Pool 64.00
        // GB". The call changes titleEN in place, so no check of the English title can follow it.
        QCOMPARE(pill.title(), titleEN.replace(QStringLiteral("VM"), QStringLiteral("Sanal Bellek")));
        QCOMPARE(pill.tooltip(), QStringLiteral("Sanal Bellek aktif — PelkRAM ile yönetmek için tıklayın"));
        pill.setSummary(summary); // the same record again announces nothing
        QCOMPARE(changed.size(), 2);
    }

    // A tap handler replaces the launcher instead of running beside it: the second activation
    // raises tapped to 1 and leaves launched at 1. Setting a launcher first keeps the click inside
    // the test.
    void pillClick()
    {
        PelkVirtualMemoryPillPresenter pill;
        int launched = 0;
        int tapped = 0;
        pill.setLauncher([&] { ++launched; });
        pill.activate();
        QCOMPARE(launched, 1);
        pill.setOnTap([&] { ++tapped; });
        pill.activate();
        QCOMPARE(launched, 1);
        QCOMPARE(tapped, 1);
    }

    // The card's status follows other rules than the pill's tint: a plain machine is green and in
    // standby, swap in use makes it cyan and active, and critical pressure turns it to the danger
    // colour.
    void cardStatusAndBadges_data()
    {
        QTest::addColumn<PelkVirtualMemorySummary>("summary");
        QTest::addColumn<QColor>("status");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("effective");
        QTest::newRow("all zero") << Summary().build() << PelkGlassTokens::success() << "STANDBY" << "";
        // The effective size adds whole capacities: 16 GB of memory plus 4 GB of swap gives 20.00
        // GB, whatever part of them is in use.
        QTest::newRow("swap in use") << Summary().physical(16 * GB, 8 * GB).swap(4 * GB, GB).build()
                                     << PelkGlassTokens::accentCyan() << "ACTIVE" << "Effective: 20.00 GB";
        // This row sets no physical memory or swap, so the pool's 64 GB total is the whole
        // effective size.
        QTest::newRow("pools, critical") << Summary().pools(1, 64 * GB, 5 * GB).pressure("critical").build()
                                         << PelkGlassTokens::danger() << "ACTIVE" << "Effective: 64.00 GB";
        // The pill has a colour of its own for "warning", while the card stays green and in
        // standby, so the two must not share one pressure rule.
        QTest::newRow("warning has no colour") << Summary().pressure("warning").build() << PelkGlassTokens::success()
                                               << "STANDBY" << "";
    }
    void cardStatusAndBadges()
    {
        QFETCH(PelkVirtualMemorySummary, summary);
        QFETCH(QColor, status);
        QFETCH(QString, badge);
        QFETCH(QString, effective);
        PelkVirtualMemoryGaugePresenter card;
        // Neither the tool nor the app is reachable through this runner, which keeps the colour
        // and badge checks apart from the buttons.
        card.setRunner(PelkSuiteActionRunner(nullptr, scripted(false, false)));
        card.setSummary(summary);
        QCOMPARE(card.statusColor(), status);
        QCOMPARE(card.stateBadge(), badge);
        QCOMPARE(card.effectiveBadge(), effective);
        QCOMPARE(card.showsLiveBadge(), false);
        // The virtual memory gauge at index 1 takes its tint from the status colour, so a change
        // to one has to reach the other.
        QCOMPARE(at(card.gauges(), 1).value("tint").value<QColor>(), status);
    }

    // Entries are found by position: gauges hold physical then virtual memory, and stat pills hold
    // swap, pool, sparse disk and frozen apps. Reordering either list breaks these checks. One
    // card is reused throughout, so each new summary must fully replace the figures of the last.
    void cardGaugesAndPills()
    {
        PelkVirtualMemoryGaugePresenter card;
        card.setRunner(PelkSuiteActionRunner(nullptr, scripted(false, false)));
        card.setAccentColor(QColor(0x4D, 0x8D, 0xFF));
        card.setSummary(Summary().build());
        // An idle machine.
        QCOMPARE(at(card.gauges(), 0).value("valueText").toString(), QStringLiteral("0 B / 0 B (0%)"));
        // Both amounts are zero here, so the fraction must be a real 0 and not the NaN that 0 / 0
        // would give.
        QCOMPARE(at(card.gauges(), 0).value("fraction").toDouble(), 0.0);
        QCOMPARE(at(card.gauges(), 1).value("valueText").toString(), QStringLiteral("0 B (Standby)"));
        QCOMPARE(at(card.statPills(), 0).value("detail").toString(), QString());
        QCOMPARE(at(card.statPills(), 1).value("value").toString(), QStringLiteral("Off"));
        QCOMPARE(at(card.statPills(), 2).value("value").toString(), QStringLiteral("Off"));
        QCOMPARE(at(card.statPills(), 3).value("value").toString(), QStringLiteral("0 frozen"));
        // With nothing frozen the pill is muted; the later record with three frozen apps turns it
        // to the warning colour.
        QCOMPARE(at(card.statPills(), 3).value("tint").value<QColor>(), PelkGlassTokens::textMuted());
        card.setLanguage(PelkLanguage::tr);
        QCOMPARE(at(card.gauges(), 1).value("valueText").toString(), QStringLiteral("0 B (Boşta)"));
        QCOMPARE(at(card.statPills(), 2).value("label").toString(), QStringLiteral("Sanal Seyrek Disk"));
        QCOMPARE(at(card.statPills(), 3).value("value").toString(), QStringLiteral("0 donuk"));
        // The comparisons below expect English texts again, and the language stays set on the card
        // until it is changed.
        card.setLanguage(PelkLanguage::en);

        // Swap used beyond its total: the virtual share stays within 100, the swap pill too.
        card.setSummary(Summary().physical(16 * GB, 12 * GB).swap(2 * GB, 3 * GB, 2, true).build());
        // 12 of 16 GB is 75%. The text puts used before total, while the builder takes total
        // before used.
        QCOMPARE(at(card.gauges(), 0).value("valueText").toString(), QStringLiteral("12.00 GB / 16.00 GB (75%)"));
        // 3 GB used of a 2 GB total would read 150%. The displayed total is raised to the used
        // amount instead, giving 3.00 of 3.00 GB.
        QCOMPARE(at(card.gauges(), 1).value("valueText").toString(), QStringLiteral("3.00 GB / 3.00 GB (100%)"));
        // The third swap argument, 2, appears as the count in the label.
        QCOMPARE(at(card.statPills(), 0).value("label").toString(), QStringLiteral("Linux Swap (2)"));
        QCOMPARE(at(card.statPills(), 0).value("detail").toString(), QStringLiteral("100% • AES-XTS"));
        QCOMPARE(at(card.statPills(), 0).value("tint").value<QColor>(), PelkViewColors::cyan());

        // Frozen apps without a RAM disk, reclaimed bytes winning over names.
        card.setSummary(Summary().frozen(3, 700'000'000).ramDisks(0, 0, {QStringLiteral("Scratch")}).build());
        QCOMPARE(at(card.statPills(), 3).value("value").toString(), QStringLiteral("3 frozen"));
        // Megabytes are printed with one decimal, where the gigabyte texts have two.
        QCOMPARE(at(card.statPills(), 3).value("detail").toString(), QStringLiteral("↓ 700.0 MB"));
        QCOMPARE(at(card.statPills(), 3).value("tint").value<QColor>(), PelkGlassTokens::warning());
        card.setSummary(Summary().pools(2, 64 * GB, 5 * GB, {"Main", "Media"}).sparse(1, 20 * GB, 2 * GB, {"Scratch"}).build());
        // The pool pill puts the used 5 GB before the total 64 GB, the reverse of the builder's
        // argument order.
        QCOMPARE(at(card.statPills(), 1).value("value").toString(), QStringLiteral("5.00 GB / 64.00 GB"));
        QCOMPARE(at(card.statPills(), 1).value("detail").toString(), QStringLiteral("Main, Media"));
        QCOMPARE(at(card.statPills(), 2).value("tint").value<QColor>(), PelkViewColors::mint());
        // This summary has no swap, so the "(2)" of the earlier record must be gone from the
        // label.
        QCOMPARE(at(card.statPills(), 0).value("label").toString(), QStringLiteral("Linux Swap"));
    }

    // Widths are for a track of 200: 0.5 gives 100, and 1.7 would give 340 but is cut to 200.
    void gaugeFill_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("width");
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("negative") << -0.2 << 0.0;
        // NaN compares false with both bounds, so std::clamp would hand it on as a width; it has
        // to end up as 0.
        QTest::newRow("not a number") << qQNaN() << 0.0;
        // 0.0001 * 200 is only 0.02, so the fill is raised to a minimum of 4 to stay visible.
        // Exactly zero gets no such minimum.
        QTest::newRow("just above 0") << 0.0001 << 4.0;
        QTest::newRow("half") << 0.5 << 100.0;
        QTest::newRow("above 1") << 1.7 << 200.0;
    }
    void gaugeFill()
    {
        QFETCH(double, fraction);
        QFETCH(double, width);
        QCOMPARE(PelkVirtualMemoryGaugePresenter::fillWidth(fraction, 200), width);
    }

    // Reach decides first: with neither tool nor app there are no buttons, even with three apps
    // frozen. The tool alone is enough for the offload button, and the row with the app installed
    // adds the disk button and a thaw button that carries the frozen count.
    void cardButtons_data()
    {
        QTest::addColumn<bool>("cli");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<qint64>("frozen");
        QTest::addColumn<QStringList>("titles");
        // The LL suffix matters, because a value streamed into a row must have exactly the
        // column's type, here qint64.
        QTest::newRow("out of reach") << false << false << 3LL << QStringList{};
        QTest::newRow("tool only") << true << false << 0LL << QStringList{"Smart Offload"};
        QTest::newRow("installed, 3 frozen") << false << true << 3LL << QStringList{"Smart Offload", "Thaw (3)", "Disk Lab"};
    }
    void cardButtons()
    {
        QFETCH(bool, cli);
        QFETCH(bool, installed);
        QFETCH(qint64, frozen);
        QFETCH(QStringList, titles);
        PelkVirtualMemoryGaugePresenter card;
        card.setRunner(PelkSuiteActionRunner(nullptr, scripted(cli, installed)));
        card.setSummary(Summary().frozen(frozen).build());
        QStringList shown;
        for (const QVariant &b : card.buttons())
            shown << b.toMap().value("title").toString();
        QCOMPARE(shown, titles);
        // The first button is marked active whenever there is one; the empty row has no entry to
        // look at.
        if (!titles.isEmpty())
            QCOMPARE(at(card.buttons(), 0).value("isActive").toBool(), true);
    }

    // The action is stored as an int and cast back to the enum in the test. The tool's own summary
    // wins for success and failure alike; fixed sentences only fill in when it is empty, and for a
    // success they depend on the action.
    void cardOutcomeTexts_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("expected");
        const int offload = int(PelkVirtualMemoryGaugePresenter::Action::smartOffload);
        const int thaw = int(PelkVirtualMemoryGaugePresenter::Action::thaw);
        QTest::newRow("offload, tool summary") << offload << true << "Freed 2.1 GB" << "Freed 2.1 GB";
        QTest::newRow("offload, no summary") << offload << true << "" << "Completed PelkRAM Smart RAM Offload";
        QTest::newRow("thaw, no summary") << thaw << true << "" << "Thawed all frozen apps via PelkRAM CLI";
        QTest::newRow("failed with summary") << thaw << false << "pelkram: permission denied" << "pelkram: permission denied";
        // Never an empty toast: the strip's text for a failure that says nothing.
        QTest::newRow("failed, empty summary") << offload << false << "" << "PelkRAM CLI is unavailable";
    }
    void cardOutcomeTexts()
    {
        QFETCH(int, action);
        QFETCH(bool, succeeded);
        QFETCH(QString, summary);
        QFETCH(QString, expected);
        // The exit code is derived from the flag, 0 for success and 1 for failure, so the two
        // never contradict each other in a row.
        const PelkSuiteCommandResult result(succeeded, succeeded ? 0 : 1, {}, {}, PelkSuiteCommandTransport::viaCLI(QString()), summary);
        QCOMPARE(PelkVirtualMemoryGaugePresenter::feedbackText(PelkVirtualMemoryGaugePresenter::Action(action), result,
                                                               PelkLanguage::en),
                 expected);
        // Turkish is checked for the failure without a summary, where the text is the presenter's
        // own and so has to follow the language.
        if (!succeeded && summary.isEmpty())
            QCOMPARE(PelkVirtualMemoryGaugePresenter::feedbackText(PelkVirtualMemoryGaugePresenter::Action(action), result,
                                                                   PelkLanguage::tr),
                     QStringLiteral("PelkRAM CLI bulunamadı"));
    }

    // A bare Progress().build() means a running step 2 of 4 at 40% with 1.20 of 3.00 GB, as the
    // first row shows; the other rows state only what they change. The accent is green for a
    // completed run, and otherwise follows critical or warning pressure, with violet as the
    // default.
    void bannerRules_data()
    {
        QTest::addColumn<PelkRAMOffloadLiveProgress>("progress");
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<QString>("byteText");
        QTest::newRow("running step 2") << Progress().build() << PelkGlassTokens::accentViolet() << "STEP 2/4" << "40%"
                                        << QStringList{"done", "current", "pending", "pending"} << true
                                        << "1.20 GB / 3.00 GB";
        // 0.004 is 0.4%, which rounds down to 0%. Critical pressure changes the accent but not the
        // badge or the steps.
        QTest::newRow("0.004 reads 0%") << Progress().fraction(0.004).pressure("critical").build()
                                        << PelkGlassTokens::danger() << "STEP 2/4" << "0%"
                                        << QStringList{"done", "current", "pending", "pending"} << true
                                        << "1.20 GB / 3.00 GB";
        // 99.5% rounds up to 100% although the run is not completed, so the badge still shows the
        // step. Zero byte counts leave the byte text empty instead of printing zeros.
        QTest::newRow("0.995 reads 100%") << Progress().fraction(0.995).pressure("warning").bytes(0, 0).build()
                                          << PelkGlassTokens::warning() << "STEP 2/4" << "100%"
                                          << QStringList{"done", "current", "pending", "pending"} << true << "";
        // A peer's file may carry any finite number.
        QTest::newRow("1e300 reads 100%") << Progress().fraction(1e300).build() << PelkGlassTokens::accentViolet()
                                          << "STEP 2/4" << "100%" << QStringList{"done", "current", "pending", "pending"}
                                          << true << "1.20 GB / 3.00 GB";
        // Converting a double outside the int range is undefined in C++, so the fraction must be
        // bounded before the percentage becomes an integer.
        QTest::newRow("-1e300 reads 0%") << Progress().fraction(-1e300).build() << PelkGlassTokens::accentViolet()
                                         << "STEP 2/4" << "0%" << QStringList{"done", "current", "pending", "pending"}
                                         << true << "1.20 GB / 3.00 GB";
        // The badge prints the step number as received. Steps count from 1, so at 0 none is done
        // and none is current.
        QTest::newRow("step 0 while running") << Progress().step(0).build() << PelkGlassTokens::accentViolet() << "STEP 0/4"
                                              << "40%" << QStringList{"pending", "pending", "pending", "pending"} << true
                                              << "1.20 GB / 3.00 GB";
        // Steps below the reported number are done. With 5, all four are below it and there is no
        // current one, while the badge still reads 5/4.
        QTest::newRow("step 5 while running") << Progress().step(5).build() << PelkGlassTokens::accentViolet() << "STEP 5/4"
                                              << "40%" << QStringList{"done", "done", "done", "done"} << true
                                              << "1.20 GB / 3.00 GB";
        // Completion takes over the badge, the accent and the step states, but spinner and byte
        // text depend on the running flag and therefore stay. The percentage also keeps the
        // reported 40%.
        QTest::newRow("finished while running") << Progress().completed(true).step(3).build() << PelkGlassTokens::success()
                                                << "DONE" << "40%" << QStringList{"done", "done", "done", "done"} << true
                                                << "1.20 GB / 3.00 GB";
        // Once the running flag is off, the spinner goes and the byte text is empty, even though
        // this row does not clear the byte counts.
        QTest::newRow("finished") << Progress().completed(true).running(false).step(4).fraction(1).build()
                                  << PelkGlassTokens::success() << "DONE" << "100%"
                                  << QStringList{"done", "done", "done", "done"} << false << "";
        // A current step exists only during a run: stopped at 3, steps 1 and 2 stay done and step
        // 3 falls back to pending.
        QTest::newRow("stopped early") << Progress().running(false).step(3).build() << PelkGlassTokens::accentViolet()
                                       << "STEP 3/4" << "40%" << QStringList{"done", "done", "pending", "pending"} << false
                                       << "";
    }
    // Applies each row to a new banner. The additional fill check picks its row by name, so
    // renaming "finished while running" in the table would drop that check without any failure.
    void bannerRules()
    {
        QFETCH(PelkRAMOffloadLiveProgress, progress);
        QFETCH(QColor, accent);
        QFETCH(QString, badge);
        QFETCH(QString, percent);
        QFETCH(QStringList, steps);
        QFETCH(bool, spinner);
        QFETCH(QString, byteText);
        PelkOffloadBannerPresenter banner;
        banner.setProgress(progress);
        QCOMPARE(banner.accent(), accent);
        QCOMPARE(banner.stepBadge(), badge);
        QCOMPARE(banner.percentText(), percent);
        QCOMPARE(banner.showsSpinner(), spinner);
        QCOMPARE(banner.byteText(), byteText);
        QStringList states;
        for (const QVariant &step : banner.steps())
            states << step.toMap().value("state").toString();
        QCOMPARE(states, steps);
        // The stronger fill marks the finished run's current step while it still runs.
        if (QTest::currentDataTag() == QLatin1String("finished while running"))
            QCOMPARE(at(banner.steps(), 2).value("fill").value<QColor>(), PelkViewColors::withOpacity(PelkGlassTokens::success(), 0.22));
    }

    void bannerSizesAndButtons()
    {
        PelkOffloadBannerPresenter banner;
        banner.setProgress(Progress().detail(QString(), QString()).build());
        // The run is active but no callback is set yet, so there is no button to offer.
        QCOMPARE(banner.action(), QString());
        int cancelled = 0;
        int dismissed = 0;
        banner.setOnCancel([&] { ++cancelled; });
        banner.setOnDismiss([&] { ++dismissed; });
        // With both callbacks set, the running state picks cancel over dismiss.
        QCOMPARE(banner.action(), QStringLiteral("cancel"));
        banner.dismiss(); // no close button while running
        banner.cancel();
        QCOMPARE(cancelled, 1);
        QCOMPARE(dismissed, 0);
        banner.setLanguage(PelkLanguage::tr);
        QCOMPARE(banner.detail(), QString()); // no detail line
        QCOMPARE(banner.cancelTitle(), QStringLiteral("İptal"));
        QCOMPARE(banner.stepBadge(), QStringLiteral("ADIM 2/4"));
        // List index 3 is the fourth step, whose title carries its own number counted from 1.
        QCOMPARE(at(banner.steps(), 3).value("title").toString(), QStringLiteral("4. İade & Sonuç"));
        QVERIFY(banner.showsStepGrid());
        QCOMPARE(banner.metrics().value("barHeight").toInt(), 7);
        // Compact mode hides the step grid and thins the bar from 7 to 5; the same banner is
        // switched so that both sets of values are seen.
        banner.setCompact(true);
        QVERIFY(!banner.showsStepGrid());
        QCOMPARE(banner.metrics().value("barHeight").toInt(), 5);
        QCOMPARE(banner.metrics().value("detailLines").toInt(), 2);
        // A new record replaces the progress but keeps the callbacks, so the stopped run now
        // offers dismiss and the next call gets through.
        banner.setProgress(Progress().running(false).build());
        QCOMPARE(banner.action(), QStringLiteral("dismiss"));
        banner.dismiss();
        QCOMPARE(dismissed, 1);
        // 0.004 * 300 is 1.2, raised to this bar's minimum of 6, which is larger than the gauge's
        // 4. Zero stays empty, and 1.4 is cut to the full 300.
        QCOMPARE(PelkOffloadBannerPresenter::fillWidth(0.004, 300), 6.0);
        QCOMPARE(PelkOffloadBannerPresenter::fillWidth(0.0, 300), 0.0);
        QCOMPARE(PelkOffloadBannerPresenter::fillWidth(1.4, 300), 300.0);
        // Half a percent rounds up to 1%, while 0.004 in the table above stays at 0%.
        QCOMPARE(PelkOffloadBannerPresenter::percentFor(0.005), QStringLiteral("1%"));
    }

    void pillsOnScreen()
    {
        struct Case {
            QString name;
            PelkVirtualMemorySummary summary;
        };
        const QList<Case> cases = {
            {QStringLiteral("memory-pill-normal"), Summary().physical(16 * GB, 9 * GB).swap(4 * GB, 1'250'000'000).build()},
            {QStringLiteral("memory-pill-expanded"),
             Summary().pools(1, 64 * GB, 5 * GB).swap(4 * GB, 2 * GB).pressure("warning").build()},
            {QStringLiteral("memory-pill-critical"),
             Summary().pools(1, 64 * GB, 12 * GB).ramDisks(1, 4 * GB).pressure("critical").build()},
        };
        for (const Case &c : cases) {
            for (PelkLanguage language : {PelkLanguage::en, PelkLanguage::tr}) {
                // The view receives a bare pointer to this stack object, so the presenter must
                // outlive the check and a new one is made for each picture.
                PelkVirtualMemoryPillPresenter pill;
                pill.setSummary(c.summary);
                pill.setLanguage(language);
                // The extra parentheses are required: the preprocessor does not treat braces as
                // grouping, so the commas inside the request would otherwise split it into several
                // macro arguments.
                PELK_VERIFY_VIEW((PelkTest::ViewRequest{QUrl(QStringLiteral("qrc:/PelkKit/UI/PelkVirtualMemoryHeaderPill.qml")),
                                                        c.name,
                                                        {{QStringLiteral("presenter"), QVariant::fromValue<QObject *>(&pill)}},
                                                        QSize(),
                                                        {language.rawValue()},
                                                        {}}));
            }
        }
    }

    void gaugeCardOnScreen()
    {
        // The zswap machine's kernel figures with a fresh memory-manager record.
        QTemporaryDir dir;
        // Kernel files come from the fixture tree and the cache goes to the temporary directory,
        // so the reading does not depend on the machine running the test.
        PelkMemorySources sources;
        sources.procRoot = PelkTest::testFixture(QStringLiteral("memory/zswap-crypt/proc"));
        sources.sysRoot = PelkTest::testFixture(QStringLiteral("memory/zswap-crypt/sys"));
        sources.cachesDirectory = dir.filePath(QStringLiteral("cache"));
        // Cut to whole seconds and used both as the record's time and as the reader's clock, so
        // the record counts as fresh however slowly the test runs.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
        const PelkSuiteTelemetryBus bus(dir.filePath(QStringLiteral("Telemetry")));
        // The process id is this test's own, so it belongs to a live process when the record is
        // read back. The figures agree with one another: 29 + 3 = 32 GB, 29 / 32 is 90.6%, and
        // four ids go with the frozen count of 4.
        bus.publishRAMStatus(PelkRAMLiveStatus(now, qint32(::getpid()), 32 * GB, 29 * GB, 3 * GB, 90.6, 8 * GB, 6 * GB, 2,
                                               true, QStringLiteral("critical"), 31,
                                               PelkRAMExpansion{2, 64 * GB, 9 * GB,
                                                                {QStringLiteral("Main Pool"), QStringLiteral("Media Pool")},
                                                                0, 0, 0, {}, 0, 0, {}, 4, {811, 812, 813, 814},
                                                                1'400'000'000},
                                               std::nullopt),
                             false);
        const PelkVirtualMemorySummary critical = bus.readVirtualMemorySummary(now, sources);
        // Confirms that the published record reached the summary before it is drawn; otherwise a
        // picture named critical could show some other state.
        QVERIFY(critical.isPelkRAMRunning);
        QCOMPARE(critical.pressureLevel, QStringLiteral("critical"));

        for (const auto &[name, summary] : QList<std::pair<QString, PelkVirtualMemorySummary>>{
                 {QStringLiteral("memory-gauge-critical"), critical},
                 {QStringLiteral("memory-gauge-standby"), Summary().physical(16 * GB, 6 * GB).build()}}) {
            for (PelkLanguage language : {PelkLanguage::en, PelkLanguage::tr}) {
                PelkVirtualMemoryGaugePresenter card;
                // Both flags are true so that the card draws its buttons; with both false the row
                // would be empty, as cardButtons checks.
                card.setRunner(PelkSuiteActionRunner(nullptr, scripted(true, true)));
                card.setAccentColor(PelkProductPalette(PelkProductPalette::deepCobalt).accentColor());
                card.setSummary(summary);
                card.setLanguage(language);
                PELK_VERIFY_VIEW((PelkTest::ViewRequest{QUrl(QStringLiteral("qrc:/PelkKit/UI/PelkVirtualMemoryGaugeCard.qml")),
                                                        name,
                                                        {{QStringLiteral("presenter"), QVariant::fromValue<QObject *>(&card)}},
                                                        QSize(),
                                                        {language.rawValue()},
                                                        {}}));
            }
        }
    }

    void bannersOnScreen()
    {
        struct Case {
            QString name;
            QString fixture;
            bool compact;
        };
        // The element type is spelled out because a range-for over a braced list has to deduce it,
        // which nested plain braces would not allow.
        for (const Case &c : {Case{QStringLiteral("offload-banner-running"), QStringLiteral("offload-running.json"), false},
                              Case{QStringLiteral("offload-banner-done-compact"), QStringLiteral("offload-done.json"), true}}) {
            for (PelkLanguage language : {PelkLanguage::en, PelkLanguage::tr}) {
                PelkOffloadBannerPresenter banner;
                banner.setProgress(decodedProgress(c.fixture));
                banner.setCompact(c.compact);
                // Both callbacks are set, though they do nothing, because the banner offers no
                // button without them. The record's state then decides between cancel and dismiss.
                banner.setOnCancel([] {});
                banner.setOnDismiss([] {});
                banner.setLanguage(language);
                PELK_VERIFY_VIEW((PelkTest::ViewRequest{QUrl(QStringLiteral("qrc:/PelkKit/UI/PelkOffloadProgressBanner.qml")),
                                                        c.name,
                                                        {{QStringLiteral("presenter"), QVariant::fromValue<QObject *>(&banner)}},
                                                        QSize(),
                                                        {language.rawValue()},
                                                        {}}));
            }
        }
    }
};

// Supplies main with the application object. The generated moc file has to be included below
// because the Q_OBJECT class is defined in a .cpp file and not in a header.
QTEST_MAIN(MemoryViewsTest)
#include "tst_memory_views.moc"
