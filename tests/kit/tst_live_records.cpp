/*
 * Checks the small JSON records in which the programs of the suite publish their live state. Most
 * tests build a record, write it with toJson(), change one key of the parsed object and decode it
 * again, to see what is accepted, clamped or rejected. The task and focus statuses are lenient and
 * fill in missing keys, while the other records need each key that is not optional. The last tests
 * cover isFresh(), which joins the age of the time stamp with whether the writing process still
 * exists. A fixed time stamp shared by the helpers keeps the results independent of the clock,
 * except in the final test.
 */
#include "TestSupport.h"
#include "suite/PelkFocusLiveStatus.h"
#include "suite/PelkKillLiveStatus.h"
#include "suite/PelkLiveActivityTile.h"
#include "suite/PelkMixerLiveStatus.h"
#include "suite/PelkMusicLiveStatus.h"
#include "suite/PelkPulseLiveStatus.h"
#include "suite/PelkRAMLiveStatus.h"
#include "suite/PelkSuiteTelemetryBus.h"
#include "suite/PelkTaskLiveStatus.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

#include <cmath>
#include <limits>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The same moment as the text in minimal(), so a decoded record can be compared with a constructed
// one. It has whole seconds because the writer drops fractions, and a finer stamp would not
// survive the round trip.
const QDateTime kStamp = QDateTime(QDate(2025, 3, 14), QTime(9, 30, 0), Qt::UTC);
const double kNaN = std::numeric_limits<double>::quiet_NaN();

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject parsed(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// The two keys that even the lenient statuses insist on. Everything else in them has a default.
QJsonObject minimal()
{
    return {{"timestamp", "2025-03-14T09:30:00Z"}, {"senderPID", 4242}};
}

// A value of another JSON type than the one given.
QJsonValue otherType(const QJsonValue &value)
{
    // A string becomes a number and anything else becomes a string, so the result never has the
    // type it replaces.
    return value.isString() ? QJsonValue(7) : QJsonValue(QStringLiteral("seven"));
}

// Takes the object by value, so the caller's sample stays intact and can be reused for the next
// change.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    object[key] = value;
    return object;
}

QJsonObject without(QJsonObject object, const QString &key)
{
    object.remove(key);
    return object;
}

// Round trip, then every key of the sample: absent and null are accepted
// exactly when the key is optional (or, for the lenient statuses, anything but
// the time stamp and process id); a value of the wrong type never is.
template <typename Record>
void checkEveryKey(const Record &sample, const QSet<QString> &optionalKeys, bool lenient)
{
    const auto bytes = sample.toJson();
    // A failing QVERIFY leaves this helper only, not the test that called it. The test is still
    // marked as failed, and its later calls go on.
    QVERIFY(bytes);
    const auto back = Record::fromJson(*bytes);
    QVERIFY(back);
    QVERIFY(*back == sample);

    const QJsonObject object = parsed(*bytes);
    // The loop visits the keys that were written, and an empty optional is not written at all. A
    // sample must therefore fill its optional fields, or their keys go unchecked.
    for (const QString &key : object.keys()) {
        // For a lenient record the set of optional keys plays no part: just the time stamp and the
        // process id are required.
        const bool required = key == u"timestamp" || key == u"senderPID" || (!lenient && !optionalKeys.contains(key));
        QVERIFY2(Record::fromJson(json(without(object, key))).has_value() == !required, qPrintable(key + u" absent"));
        QVERIFY2(Record::fromJson(json(with(object, key, QJsonValue::Null))).has_value() == !required,
                 qPrintable(key + u" null"));
        QVERIFY2(!Record::fromJson(json(with(object, key, otherType(object.value(key))))), qPrintable(key + u" mistyped"));
    }
}

// Every key of a nested object (the offload progress, a mixer channel) is
// required: without it the whole record is rejected.
template <typename Record>
void checkNestedKeys(const Record &sample, const QString &key, bool inArray)
{
    const QJsonObject object = parsed(*sample.toJson());
    // With inArray the first element is taken, so the sample needs at least one channel.
    const QJsonObject nested = inArray ? object.value(key).toArray().first().toObject() : object.value(key).toObject();
    QVERIFY(!nested.isEmpty());
    for (const QString &inner : nested.keys()) {
        // Undefined stands for a missing key here, next to null and a value of another type.
        for (const QJsonValue &replacement : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null),
                                              otherType(nested.value(inner))}) {
            QJsonObject broken = replacement.isUndefined() ? without(nested, inner) : with(nested, inner, replacement);
            QJsonValue value = broken;
            if (inArray) {
                QJsonArray list = object.value(key).toArray();
                list.append(list.first()); // a good channel beside does not save it
                // The broken channel goes first and the good copy stays second, so one bad element
                // must be enough to reject the whole record.
                list[0] = broken;
                value = list;
            }
            QVERIFY2(!Record::fromJson(json(with(object, key, value))), qPrintable(key + u'.' + inner));
        }
    }
}

PelkRAMOffloadLiveProgress offload()
{
    // The values lie inside the limits, 2 of 5 steps and 0.4 done, so the constructor leaves them
    // alone.
    return PelkRAMOffloadLiveProgress(kStamp, true, false, 2, 5, 0.4, QStringLiteral("Freezing"), QStringLiteral("Donduruluyor"),
                                      QStringLiteral("3 apps"), QStringLiteral("3 uygulama"), 1024, 4096,
                                      {QStringLiteral("Editor")}, QStringLiteral("warning"));
}

PelkRAMLiveStatus ram(std::optional<PelkRAMOffloadLiveProgress> progress = offload())
{
    // The LL suffix matters: 16 << 30 does not fit in a 32-bit int. The fields differ from one
    // another where they can, so most mix-ups of two keys would show in the round trip.
    return PelkRAMLiveStatus(kStamp, 4242, 16LL << 30, 9LL << 30, 1LL << 30, 56.25, 2LL << 30, 1LL << 29, 2, true,
                             QStringLiteral("normal"), 88,
                             PelkRAMExpansion{1, 8LL << 30, 1LL << 30, {QStringLiteral("pool-a")}, 1, 4LL << 30, 1LL << 28,
                                              {QStringLiteral("sparse-a")}, 1, 1LL << 30, {QStringLiteral("ram-a")}, 2,
                                              {501, 502}, 1LL << 27},
                             std::move(progress));
}

PelkMixerAudioAppItem channel(bool playing, bool muted)
{
    // 0.75 and 0.125 are exact in binary, so they come back from JSON unchanged.
    return PelkMixerAudioAppItem(QStringLiteral("id"), QStringLiteral("org.example.player"), QStringLiteral("Player"),
                                 playing, muted, 0.75, 0.125f);
}

// Gives the id of a process that has certainly ended. The child leaves through _exit(), so it runs
// none of the test program's exit handlers and flushes none of its buffers. waitpid() is needed
// because an ended child that nobody has collected still exists as a zombie and keeps its id.
pid_t exitedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// For tests where just the time stamp and process id matter. The other values are the defaults
// that decoding uses for missing keys.
PelkTaskLiveStatus taskStatus(QDateTime stamp, qint32 pid)
{
    return PelkTaskLiveStatus(std::move(stamp), pid, 0, 0, 0, 0, 0, 360, std::nullopt, std::nullopt, 25, std::nullopt,
                              std::nullopt, false);
}

} // namespace

class LiveRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void taskStatusDefaultsAndClamps();
    void taskStatusFrames();
    void focusStatusDefaultsClampsAndProgress();
    void screenRectClampsOnlyOnConstruction();
    void tileClampsSymbolAndStrictness();
    void everyKeyOfEveryRecord();
    void nestedRecordsAreStrictToo();
    void ramDerivedValuesAndClamps();
    void pulseHeadlineTemperature();
    void mixerCountsAndClamps();
    void musicProgressAndClamps();
    void datesAndProcessIdsAreExact();
    void freshness_data();
    void freshness();
    void freshnessOfTheWritersProcess();
};

void LiveRecordsTest::taskStatusDefaultsAndClamps()
{
    const auto bare = PelkTaskLiveStatus::fromJson(json(minimal()));
    QVERIFY(bare);
    // Spells out the defaults: counts of 0, a daily capacity of 360 minutes and 25 minutes for the
    // next task.
    QVERIFY(*bare == PelkTaskLiveStatus(kStamp, 4242, 0, 0, 0, 0, 0, 360, std::nullopt, std::nullopt, 25, std::nullopt,
                                        std::nullopt, false));

    // Decoding clamps exactly as the constructor does.
    QJsonObject low = minimal();
    // Each value lies below its lower limit: a capacity of 10 is raised to 30, 3 minutes to 5, and
    // the negative counts become 0. The constructor gets the same raw numbers below, so both ways
    // must end in the same record.
    low["dailyCapacityMinutes"] = 10;
    low["nextBestTaskMinutes"] = 3;
    low["overdueCount"] = -4;
    low["openTodayCount"] = -1;
    low["plannedMinutesToday"] = -30;
    const auto decoded = PelkTaskLiveStatus::fromJson(json(low));
    QVERIFY(decoded);
    const PelkTaskLiveStatus constructed(kStamp, 4242, -1, 0, -4, 0, -30, 10, std::nullopt, std::nullopt, 3, std::nullopt,
                                         std::nullopt, false);
    QVERIFY(*decoded == constructed);
    QCOMPARE(constructed.dailyCapacityMinutes, 30);
    QCOMPARE(constructed.nextBestTaskMinutes, 5);
    QCOMPARE(constructed.overdueCount, 0);
    QCOMPARE(constructed.openTodayCount, 0);
    QCOMPARE(constructed.plannedMinutesToday, 0);

    QVERIFY(!PelkTaskLiveStatus::fromJson(json(without(minimal(), QStringLiteral("senderPID")))));
    // A fraction in an integer field rejects the record and is not rounded.
    QVERIFY(!PelkTaskLiveStatus::fromJson(json(with(minimal(), QStringLiteral("openTodayCount"), 2.5))));
    // The top level has to be an object, and text that breaks off halfway is rejected as well.
    QVERIFY(!PelkTaskLiveStatus::fromJson("[]"));
    QVERIFY(!PelkTaskLiveStatus::fromJson("{\"timestamp\":"));
    // Keys it does not know are ignored.
    QVERIFY(PelkTaskLiveStatus::fromJson(json(with(minimal(), QStringLiteral("version"), 9))));
}

void LiveRecordsTest::taskStatusFrames()
{
    // A negative origin is valid, since a screen can lie to the left of or above the main one.
    const QJsonObject frame{{"x", -1200.5}, {"y", 40}, {"width", 320}, {"height", 480}};
    const auto withFrame = PelkTaskLiveStatus::fromJson(json(with(minimal(), QStringLiteral("miniPanelFrame"), frame)));
    QVERIFY(withFrame);
    QCOMPARE(withFrame->miniPanelFrame, PelkScreenRect(-1200.5, 40, 320, 480));
    QVERIFY(!withFrame->studioWindowFrame);

    // The frame as a whole is optional, but one that is present must be complete. A missing height
    // or a null y rejects the whole status, while a null frame below merely counts as absent.
    QVERIFY(!PelkTaskLiveStatus::fromJson(
        json(with(minimal(), QStringLiteral("miniPanelFrame"), without(frame, QStringLiteral("height"))))));
    QVERIFY(!PelkTaskLiveStatus::fromJson(
        json(with(minimal(), QStringLiteral("studioWindowFrame"), with(frame, QStringLiteral("y"), QJsonValue::Null)))));
    const auto nullFrame = PelkTaskLiveStatus::fromJson(json(with(minimal(), QStringLiteral("miniPanelFrame"), QJsonValue::Null)));
    QVERIFY(nullFrame);
    QVERIFY(!nullFrame->miniPanelFrame);
}

void LiveRecordsTest::focusStatusDefaultsClampsAndProgress()
{
    const auto bare = PelkFocusLiveStatus::fromJson(json(minimal()));
    QVERIFY(bare);
    QVERIFY(*bare == PelkFocusLiveStatus(kStamp, 4242, false, false, QStringLiteral("pomodoro25"), 1500, 1500, QString(),
                                         std::nullopt, std::nullopt, std::nullopt, false, 0, 0, false, false, 0, 0, 0, 0,
                                         false));
    // Progress is the part already used up: 1500 of 1500 seconds remaining gives 0.
    QCOMPARE(bare->progress(), 0.0);

    QJsonObject odd = minimal();
    // The remaining time is raised to 0 and the total to 1, so the progress below is 1 - 0/1 = 1.
    // The lower limit of 1 for the total also keeps the division away from zero.
    odd["remainingSeconds"] = -5;
    odd["totalSeconds"] = 0;
    odd["focusScorePercent"] = 140;
    odd["todayProductiveSeconds"] = -10;
    odd["lockedAppsCount"] = -2;
    odd["sessionModeRaw"] = "somethingNew";
    const auto decoded = PelkFocusLiveStatus::fromJson(json(odd));
    QVERIFY(decoded);
    QCOMPARE(decoded->remainingSeconds, 0);
    QCOMPARE(decoded->totalSeconds, 1);
    QCOMPARE(decoded->progress(), 1.0);
    QCOMPARE(decoded->focusScorePercent, 100);
    QCOMPARE(decoded->todayProductiveSeconds, 0.0);
    QCOMPARE(decoded->lockedAppsCount, 0);
    // A session mode nobody knows is kept as text and does not reject the status.
    QCOMPARE(decoded->sessionModeRaw, QStringLiteral("somethingNew"));
    QCOMPARE(PelkFocusLiveStatus::fromJson(json(with(minimal(), QStringLiteral("focusScorePercent"), -3)))->focusScorePercent, 0);

    auto session = [](qint64 remaining, qint64 total, double productive) {
        return PelkFocusLiveStatus(kStamp, 1, true, false, QStringLiteral("pomodoro25"), remaining, total, QString(),
                                   std::nullopt, std::nullopt, std::nullopt, false, 0, 0, false, false, 0, 0, 0, productive,
                                   false);
    };
    QCOMPARE(session(600, 1500, 0).progress(), 0.6);
    QCOMPARE(session(2000, 1500, 0).progress(), 0.0);
    // NaN passes through simple comparisons unnoticed, so the clamp has to turn it into 0
    // explicitly or by the order of its operands.
    QCOMPARE(session(0, 1500, kNaN).todayProductiveSeconds, 0.0);

    // Lenient means that a key may be missing, not that it may have the wrong type.
    QVERIFY(!PelkFocusLiveStatus::fromJson(json(with(minimal(), QStringLiteral("isRunning"), "yes"))));
    QVERIFY(!PelkFocusLiveStatus::fromJson(json(without(minimal(), QStringLiteral("senderPID")))));
}

void LiveRecordsTest::screenRectClampsOnlyOnConstruction()
{
    // A negative size and one that is not a number both become 0, while the origin is left as
    // given.
    const PelkScreenRect constructed(10, 20, -30, kNaN);
    QCOMPARE(constructed.width, 0.0);
    QCOMPARE(constructed.height, 0.0);
    QCOMPARE(PelkScreenRect(QRectF(5, 6, 7, 8)).toRectF(), QRectF(5, 6, 7, 8));

    QJsonObject frame{{"x", 1}, {"y", 2}, {"width", -30}, {"height", 4}};
    const auto status = PelkTaskLiveStatus::fromJson(json(with(minimal(), QStringLiteral("studioWindowFrame"), frame)));
    QVERIFY(status);
    // A decoded frame keeps its negative width, unlike the counts of the same status, which are
    // clamped on decoding. Code that uses a received frame cannot rely on a size of at least 0.
    QCOMPARE(status->studioWindowFrame->width, -30.0);
}

void LiveRecordsTest::tileClampsSymbolAndStrictness()
{
    // Builds a tile that varies just in progress and symbol, the two values the constructor may
    // change.
    auto tile = [](std::optional<double> progress, std::optional<QString> symbol = std::nullopt) {
        return PelkLiveActivityTile(PelkSuiteApp::pelkTask, kStamp, 4242, QStringLiteral("3 open"), QStringLiteral("3 açık"),
                                    QStringLiteral("3"), std::nullopt, progress, std::move(symbol),
                                    PelkLiveActivityTile::Tone::active, PelkLiveActivityTile::pelkTaskPriority);
    };
    QCOMPARE(tile(1.7).progress, std::optional<double>(1.0));
    QCOMPARE(tile(-0.2).progress, std::optional<double>(0.0));
    // A progress that is not a number becomes 0, but an absent one stays absent: no progress and 0
    // are different things.
    QCOMPARE(tile(kNaN).progress, std::optional<double>(0.0));
    QCOMPARE(tile(std::nullopt).progress, std::nullopt);
    // Without a symbol the tile gets one that belongs to its app. A given symbol is kept as it is.
    QCOMPARE(tile(0.5).symbolName, QStringLiteral("checklist.checked"));
    QCOMPARE(tile(0.5, QStringLiteral("star")).symbolName, QStringLiteral("star"));
    QCOMPARE(tile(0.5).id(), QStringLiteral("PelkTask"));

    const QJsonObject written = parsed(*tile(0.5).toJson());
    // An empty optional is left out of the JSON and not written as null, though decoding accepts
    // both.
    QVERIFY(!written.contains(QStringLiteral("secondaryMetric")));
    QCOMPARE(written.value(QStringLiteral("tone")).toString(), QStringLiteral("active"));
    QCOMPARE(written.value(QStringLiteral("app")).toString(), QStringLiteral("PelkTask"));

    // Decoding keeps a progress outside 0...1 as written.
    const auto wide = PelkLiveActivityTile::fromJson(json(with(written, QStringLiteral("progress"), 1.7)));
    QVERIFY(wide);
    QCOMPARE(wide->progress, std::optional<double>(1.7));
    const auto plain = PelkLiveActivityTile::fromJson(json(without(written, QStringLiteral("progress"))));
    QVERIFY(plain);
    QVERIFY(!plain->progress && !plain->secondaryMetric);

    // Tone and app must match a known name exactly, including case. An unknown one rejects the
    // tile, unlike the free text of the focus session mode.
    QVERIFY(!PelkLiveActivityTile::fromJson(json(with(written, QStringLiteral("tone"), "critical"))));
    QVERIFY(!PelkLiveActivityTile::fromJson(json(with(written, QStringLiteral("tone"), "Active"))));
    QVERIFY(!PelkLiveActivityTile::fromJson(json(with(written, QStringLiteral("app"), "pelktask"))));
    QVERIFY(!PelkLiveActivityTile::fromJson(json(with(written, QStringLiteral("app"), "PelkUnknown"))));
}

void LiveRecordsTest::everyKeyOfEveryRecord()
{
    const PelkScreenRect frame(10, 20, 300, 200);
    // The true at the end of this call marks the record as lenient, so its set of optional keys
    // can stay empty. The time stamp and process id are still treated as required.
    checkEveryKey(PelkTaskLiveStatus(kStamp, 4242, 3, 2, 1, 1, 120, 420, QStringLiteral("6B0E3A55-8B0A-4F4C-9E61-0A1B2C3D4E5F"),
                                     QStringLiteral("Ship"), 45, frame, frame, true),
                  {}, true);
    checkEveryKey(PelkFocusLiveStatus(kStamp, 4242, true, true, QStringLiteral("deepWork50"), 600, 3000, QStringLiteral("Write"),
                                      QStringLiteral("ID"), QStringLiteral("Task"), QStringLiteral("Project"), true, 3, 12,
                                      true, true, 77, 4, 9, 5400.5, true),
                  {}, true);
    // The symbol is passed empty here, but the constructor fills it in, so it is not among the
    // optional keys.
    checkEveryKey(PelkLiveActivityTile(PelkSuiteApp::pelkFocus, kStamp, 4242, QStringLiteral("Focus"), QStringLiteral("Odak"),
                                       QStringLiteral("12:00"), QStringLiteral("2 done"), 0.25, std::nullopt,
                                       PelkLiveActivityTile::Tone::warning, 7),
                  {QStringLiteral("secondaryMetric"), QStringLiteral("progress")}, false);
    checkEveryKey(ram(), {QStringLiteral("offloadProgress")}, false);
    // The sensor readings may be missing because a machine may not have the sensor. Each has a
    // value in this sample, so that its key is written and gets checked.
    checkEveryKey(PelkPulseLiveStatus(kStamp, 4242, 31.5, 12.25, 64, 1 << 20, 61.5, 55, 52, 2400, 18.75, 90,
                                      QStringLiteral("nominal"), 97),
                  {QStringLiteral("cpuTempCelsius"), QStringLiteral("gpuTempCelsius"), QStringLiteral("socTempCelsius"),
                   QStringLiteral("fanMaxRPM"), QStringLiteral("systemWatts"), QStringLiteral("nvmeHealthPercent")},
                  false);
    checkEveryKey(PelkKillLiveStatus(kStamp, 4242, 512, 1, 3, {QStringLiteral("Frozen App")}, 2, {700, 701},
                                     QStringLiteral("Deep"), 1 << 24, 18),
                  {QStringLiteral("activeFocusProfileName")}, false);
    checkEveryKey(PelkMixerLiveStatus(kStamp, 4242, 0.5, QStringLiteral("Speakers"), {channel(true, false)}), {}, false);
    checkEveryKey(PelkMusicLiveStatus(kStamp, 4242, QStringLiteral("Song"), QStringLiteral("Artist"), QStringLiteral("Album"),
                                      QStringLiteral("Hi-Res"), true, 90, 180, 0.5),
                  {}, false);
}

void LiveRecordsTest::nestedRecordsAreStrictToo()
{
    checkNestedKeys(ram(), QStringLiteral("offloadProgress"), false);
    checkNestedKeys(PelkMixerLiveStatus(kStamp, 4242, 0.5, QStringLiteral("Speakers"), {channel(true, false)}),
                    QStringLiteral("channels"), true);

    // Leaving out the whole progress is fine. It is a progress with a key missing that rejects the
    // record.
    const auto noProgress = PelkRAMLiveStatus::fromJson(*ram(std::nullopt).toJson());
    QVERIFY(noProgress);
    QVERIFY(!noProgress->offloadProgress);
    // A list element of the wrong type rejects the record.
    QJsonObject names = parsed(*ram().toJson());
    // Elements are checked one by one: the string "502" and, further down, the fraction 502.5 each
    // spoil a list whose first id is good.
    names["frozenPIDs"] = QJsonArray{501, "502"};
    QVERIFY(!PelkRAMLiveStatus::fromJson(json(names)));
    names["frozenPIDs"] = QJsonArray{501, 502.5};
    QVERIFY(!PelkRAMLiveStatus::fromJson(json(names)));
}

void LiveRecordsTest::ramDerivedValuesAndClamps()
{
    // Fields are set directly from here on, which bypasses the constructor. With pools and sparse
    // disks at zero, a single RAM disk must be enough to count as an expansion.
    PelkRAMLiveStatus only = ram(std::nullopt);
    only.activeDiskPoolCount = 0;
    only.mountedSparseDiskCount = 0;
    only.diskPoolVirtualBytes = 0;
    only.sparseDiskVirtualBytes = 0;
    only.diskPoolActualDiskBytes = 0;
    only.sparseDiskActualBytes = 0;
    only.mountedRAMDiskCount = 1;
    only.ramDiskTotalBytes = 4LL << 30;
    QVERIFY(only.hasVirtualDiskExpansion());
    // RAM disks do not count towards the pool capacity, so the 4 GiB set above still give 0.
    QCOMPARE(only.totalVirtualPoolCapacityBytes(), 0);
    only.mountedRAMDiskCount = 0;
    QVERIFY(!only.hasVirtualDiskExpansion());

    const PelkRAMLiveStatus full = ram();
    // 8 GiB of pools and 4 GiB of sparse disks make 12 GiB. The actual bytes below add up
    // likewise, 1 GiB and 256 MiB, again without the RAM disk.
    QCOMPARE(full.totalVirtualPoolCapacityBytes(), (8LL << 30) + (4LL << 30));
    QCOMPARE(full.totalVirtualDiskActualBytes(), (1LL << 30) + (1LL << 28));
    PelkRAMLiveStatus absurd = full;
    // Adding the 4 GiB of sparse disks to the largest qint64 would overflow, so the sum has to
    // stop at the maximum.
    absurd.diskPoolVirtualBytes = std::numeric_limits<qint64>::max();
    QCOMPARE(absurd.totalVirtualPoolCapacityBytes(), std::numeric_limits<qint64>::max());

    // Construction clamps the progress; decoding keeps what was written.
    const PelkRAMOffloadLiveProgress clamped(kStamp, true, false, 0, 0, 1.4, {}, {}, {}, {}, 0, 0, {}, QStringLiteral("normal"));
    // At least one step is assumed, so 0 becomes 1, and a fraction of 1.4 is cut to 1.
    QCOMPARE(clamped.totalSteps, 1);
    QCOMPARE(clamped.fractionCompleted, 1.0);
    QCOMPARE(PelkRAMOffloadLiveProgress(kStamp, true, false, 0, 3, kNaN, {}, {}, {}, {}, 0, 0, {}, {}).fractionCompleted, 0.0);
    QJsonObject raw = parsed(*ram().toJson());
    QJsonObject progress = raw.value(QStringLiteral("offloadProgress")).toObject();
    progress["totalSteps"] = 0;
    progress["fractionCompleted"] = 1.4;
    raw["offloadProgress"] = progress;
    const auto decoded = PelkRAMLiveStatus::fromJson(json(raw));
    QVERIFY(decoded);
    // Zero steps can arrive by decoding, so code that divides by the total must check it first.
    QCOMPARE(decoded->offloadProgress->totalSteps, 0);
    QCOMPARE(decoded->offloadProgress->fractionCompleted, 1.4);
}

void LiveRecordsTest::pulseHeadlineTemperature()
{
    auto pulse = [](std::optional<double> cpu, std::optional<double> gpu, std::optional<double> soc) {
        return PelkPulseLiveStatus(kStamp, 1, 0, 0, 0, 0, cpu, gpu, soc, std::nullopt, std::nullopt, 0, QString(), std::nullopt);
    };
    // Without a CPU reading the headline comes from the other two: 48 and 52 give 52, and 48 alone
    // gives 48. With no reading at all there is no value, which is not the same as 0 degrees.
    QCOMPARE(pulse(std::nullopt, 48, 52).headlineTempCelsius(), std::optional<double>(52));
    QCOMPARE(pulse(60, 48, 52).headlineTempCelsius(), std::optional<double>(60));
    QCOMPARE(pulse(std::nullopt, 48, std::nullopt).headlineTempCelsius(), std::optional<double>(48));
    QCOMPARE(pulse(std::nullopt, std::nullopt, std::nullopt).headlineTempCelsius(), std::nullopt);
}

void LiveRecordsTest::mixerCountsAndClamps()
{
    // One channel is playing and audible, one is playing but muted, and one is silent and muted.
    const PelkMixerLiveStatus mixer(kStamp, 1, 1.2, QStringLiteral("Speakers"),
                                    {channel(true, false), channel(true, true), channel(false, true)});
    // A muted channel does not count as actively playing even while it plays, so one of the two
    // playing channels remains. The muted count takes no notice of playing and gives 2.
    QCOMPARE(mixer.activePlayingCount(), 1);
    QCOMPARE(mixer.mutedCount(), 2);
    QCOMPARE(mixer.masterVolume, 1.0);
    // NaN ends at the upper limit here, 1, and likewise at 2 for a channel's volume below. The
    // music record turns it into 0 instead, so the clamps are not interchangeable.
    QCOMPARE(PelkMixerLiveStatus(kStamp, 1, kNaN, {}, {}).masterVolume, 1.0);
    QCOMPARE(PelkMixerLiveStatus(kStamp, 1, -0.5, {}, {}).masterVolume, 0.0);

    auto item = [](double volume, float rms) { return PelkMixerAudioAppItem({}, {}, {}, true, false, volume, rms); };
    // A channel may be amplified up to 2, twice the limit of the master volume.
    QCOMPARE(item(3.5, 0).volume, 2.0);
    QCOMPARE(item(-1, 0).volume, 0.0);
    QCOMPARE(item(kNaN, 0).volume, 2.0);
    QCOMPARE(item(1, -0.5f).rmsLevel, 0.0f);
    QCOMPARE(item(1, std::numeric_limits<float>::quiet_NaN()).rmsLevel, 0.0f);
    // The level has a lower limit but no upper one, so 7.5 stays.
    QCOMPARE(item(1, 7.5f).rmsLevel, 7.5f);

    // Decoding keeps the volumes as written.
    QJsonObject raw = parsed(*mixer.toJson());
    raw["masterVolume"] = 1.2;
    QJsonArray channels = raw.value(QStringLiteral("channels")).toArray();
    QJsonObject first = channels.first().toObject();
    first["volume"] = 3.5;
    // QJsonArray hands out copies, so the changed channel has to be put back into the list, and
    // the list into the record.
    channels[0] = first;
    raw["channels"] = channels;
    const auto decoded = PelkMixerLiveStatus::fromJson(json(raw));
    QVERIFY(decoded);
    QCOMPARE(decoded->masterVolume, 1.2);
    QCOMPARE(decoded->channels.first().volume, 3.5);
    QCOMPARE(decoded->channels.size(), 3);
}

void LiveRecordsTest::musicProgressAndClamps()
{
    auto music = [](double elapsed, double duration, double volume = 0.5) {
        return PelkMusicLiveStatus(kStamp, 1, {}, {}, {}, {}, true, elapsed, duration, volume);
    };
    // With no duration the progress is 0, and the division is avoided.
    QCOMPARE(music(50, 0).progress(), 0.0);
    QCOMPARE(music(90, 180).progress(), 0.5);
    // 200/180 is about 1.11 and is held at 1.
    QCOMPARE(music(200, 180).progress(), 1.0);
    QCOMPARE(music(-5, kNaN).elapsedSeconds, 0.0);
    QCOMPARE(music(-5, kNaN).durationSeconds, 0.0);
    QCOMPARE(music(0, 1, kNaN).volume, 0.0);
    QCOMPARE(music(0, 1, 1.5).volume, 1.0);
}

void LiveRecordsTest::datesAndProcessIdsAreExact()
{
    QJsonObject fractional = minimal();
    // The reader takes whole seconds only, the form the writer produces. A fraction, or a date
    // without a time, rejects the record.
    fractional["timestamp"] = "2025-03-14T09:30:00.250Z";
    QVERIFY(!PelkTaskLiveStatus::fromJson(json(fractional)));
    fractional["timestamp"] = "2025-03-14";
    QVERIFY(!PelkFocusLiveStatus::fromJson(json(fractional)));
    QJsonObject wide = minimal();
    // This is 2 to the power of 32, one more than 32 bits can hold. Cut down to 32 bits it would
    // turn into 0, so it has to be rejected and not converted.
    wide["senderPID"] = 4294967296.0;
    QVERIFY(!PelkTaskLiveStatus::fromJson(json(wide)));
    wide["senderPID"] = 42.5;
    QVERIFY(!PelkTaskLiveStatus::fromJson(json(wide)));

    // The writer's time stamp is whole seconds in UTC.
    const QDateTime precise = QDateTime(QDate(2025, 3, 14), QTime(12, 30, 0, 750), QTimeZone("Europe/Istanbul"));
    const QJsonObject written = parsed(*taskStatus(precise, 1).toJson());
    QCOMPARE(written.value(QStringLiteral("timestamp")).toString(), QStringLiteral("2025-03-14T09:30:00Z"));
}

void LiveRecordsTest::freshness_data()
{
    QTest::addColumn<int>("ageSeconds"); // negative: in the future
    QTest::addColumn<double>("maxAgeSeconds");
    QTest::addColumn<qint32>("pid");
    QTest::addColumn<bool>("fresh");
    const qint32 self = qint32(::getpid());

    // The limit itself still counts as fresh, and one second more does not.
    QTest::newRow("age equal to the limit") << 30 << 30.0 << self << true;
    QTest::newRow("one second past the limit") << 31 << 30.0 << self << false;
    QTest::newRow("25 s under the bridge's 30") << 25 << 30.0 << self << true;
    QTest::newRow("25 s under the command line's 24") << 25 << 24.0 << self << false;
    // A stamp in the future is measured by the same limit, so clocks that differ a little do no
    // harm: 10 seconds ahead pass and 31 do not.
    QTest::newRow("10 s in the future") << -10 << 30.0 << self << true;
    QTest::newRow("31 s in the future") << -31 << 30.0 << self << false;
    QTest::newRow("docked day limit") << 86400 << 86400.0 << self << true;
    // 0 and negative numbers address process groups in kill() and not a single process, so they
    // must never count as a living writer.
    QTest::newRow("pid 0") << 0 << 30.0 << 0 << false;
    QTest::newRow("pid -1") << 0 << 30.0 << -1 << false;
    // Process 1 always exists: alive, or refused for lack of permission.
    QTest::newRow("another user's process") << 0 << 30.0 << 1 << true;
    // Every ordering comparison with NaN is false, so the check has to be written so that this
    // means not fresh.
    QTest::newRow("limit not a number") << 0 << kNaN << self << false;
}

void LiveRecordsTest::freshness()
{
    QFETCH(int, ageSeconds);
    QFETCH(double, maxAgeSeconds);
    QFETCH(qint32, pid);
    QFETCH(bool, fresh);
    // The record keeps its fixed stamp and now is moved instead, so an age of 31 means 31 seconds
    // after kStamp.
    const QDateTime now = kStamp.addSecs(ageSeconds);

    QCOMPARE(taskStatus(kStamp, pid).isFresh(now, maxAgeSeconds), fresh);
    // Every record shares the one test.
    QCOMPARE(PelkMusicLiveStatus(kStamp, pid, {}, {}, {}, {}, false, 0, 0, 0).isFresh(now, maxAgeSeconds), fresh);
    QCOMPARE(PelkLiveActivityTile(PelkSuiteApp::pelkRAM, kStamp, pid, {}, {}, {}).isFresh(now, maxAgeSeconds), fresh);
}

void LiveRecordsTest::freshnessOfTheWritersProcess()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const pid_t gone = exitedProcess();
    QVERIFY(!PelkSuiteTelemetryBus::isPIDAlive(gone));
    // One second of age is well within the limit of 30, so the ended process alone makes the
    // status stale.
    QVERIFY(!taskStatus(now.addSecs(-1), gone).isFresh(now, 30));
    QVERIFY(PelkSuiteTelemetryBus::isPIDAlive(qint32(::getpid())));
    QVERIFY(!PelkSuiteTelemetryBus::isPIDAlive(0));
    // The smallest qint32 has no positive counterpart, so it must be refused without being
    // negated.
    QVERIFY(!PelkSuiteTelemetryBus::isPIDAlive(std::numeric_limits<qint32>::min()));
}

QTEST_GUILESS_MAIN(LiveRecordsTest)
#include "tst_live_records.moc"
