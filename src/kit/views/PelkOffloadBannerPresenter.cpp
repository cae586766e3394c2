/*
 * Derives everything the offload banner shows from one progress record, a language and a size. The
 * setters store their input and emit the single changed signal, on which every property is
 * re-read; nothing derived is cached. Getters reach the record through progress(), which stands in
 * a fixed idle record until the host has set one. Button presses come back through cancel() and
 * dismiss(), which call the host's callbacks and leave the record as it is.
 */
#include "views/PelkOffloadBannerPresenter.h"

#include "design/PelkGlassTokens.h"
#include "foundation/PelkByteFormatter.h"
#include "localization/PelkLocalizationStore.h"
#include "util/CoreFormat.h"
#include "views/PelkViewColors.h"

#include <algorithm>

namespace {
// Built once on first use and shared by all presenters, so progress() can return a reference even
// when no record has been set.
const PelkRAMOffloadLiveProgress &idleProgress()
{
    static const PelkRAMOffloadLiveProgress progress(QDateTime(), false, false, 0, 4, 0, {}, {}, {}, {}, 0, 0, {},
                                                     QStringLiteral("normal"));
    return progress;
}
} // namespace

PelkOffloadBannerPresenter::PelkOffloadBannerPresenter(QObject *parent) : QObject(parent) {}

void PelkOffloadBannerPresenter::setProgress(const PelkRAMOffloadLiveProgress &progress)
{
    // m_progress is empty until the first call, so the first record is always stored and
    // announced, even one equal to the idle record.
    if (m_progress && *m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT changed();
}

void PelkOffloadBannerPresenter::setLanguage(PelkLanguage language)
{
    if (language == m_language)
        return;
    m_language = language;
    Q_EMIT changed();
}

void PelkOffloadBannerPresenter::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    Q_EMIT changed();
}

void PelkOffloadBannerPresenter::setOnCancel(std::function<void()> onCancel)
{
    // Two std::function values cannot be compared, so each call announces a change. The signal is
    // needed because action() depends on whether a callback is set.
    m_onCancel = std::move(onCancel);
    Q_EMIT changed();
}

void PelkOffloadBannerPresenter::setOnDismiss(std::function<void()> onDismiss)
{
    m_onDismiss = std::move(onDismiss);
    Q_EMIT changed();
}

// The reference points into m_progress or at the shared idle record. A later setProgress
// overwrites what it refers to, so use it within one getter and do not store it.
const PelkRAMOffloadLiveProgress &PelkOffloadBannerPresenter::progress() const
{
    return m_progress ? *m_progress : idleProgress();
}

// The order decides: a completed summary is shown as success even when its pressure reads
// "critical". Any pressure other than the two named ones gets violet.
QColor PelkOffloadBannerPresenter::accentFor(const PelkRAMOffloadLiveProgress &progress)
{
    if (progress.isCompletedSummary)
        return PelkGlassTokens::success();
    if (progress.livePressure == u"critical")
        return PelkGlassTokens::danger();
    if (progress.livePressure == u"warning")
        return PelkGlassTokens::warning();
    return PelkViewColors::violet();
}

QString PelkOffloadBannerPresenter::percentFor(double fractionCompleted)
{
    // The fraction comes from a peer's file: any value, even a huge or an
    // infinite one, reads as a percentage (NaN as 0%).
    return QString::number(CoreFormat::roundHalfAway(std::clamp(fractionCompleted * 100.0, 0.0, 100.0))) + u'%';
}

// Steps count from 1. While running with stepIndex 3, steps 1 and 2 are done, 3 is current and 4
// is pending. Once the run stops without a completed summary, step 3 falls back to pending, and a
// completed summary marks all steps done.
PelkOffloadBannerPresenter::StepState PelkOffloadBannerPresenter::stepState(const PelkRAMOffloadLiveProgress &progress,
                                                                            qint64 index)
{
    if (progress.isCompletedSummary || index < progress.stepIndex)
        return StepState::done;
    if (progress.isRunning && index == progress.stepIndex)
        return StepState::current;
    return StepState::pending;
}

double PelkOffloadBannerPresenter::fillWidth(double fraction, double trackWidth)
{
    // Written as negated comparisons so that NaN, for which every comparison is false, also ends
    // here with an empty bar.
    if (!(fraction > 0) || !(trackWidth > 0))
        return 0;
    // The track limit is applied last and so wins over the minimum of 6. On a track of 200, a
    // fraction of 0.01 gives 2 and is raised to 6, and 1.5 gives 300 and is cut to 200; on a track
    // of 4 the bar is 4 wide, not 6.
    return std::min(trackWidth, std::max(6.0, fraction * trackWidth));
}

double PelkOffloadBannerPresenter::fillWidth(double trackWidth) const
{
    return fillWidth(progress().fractionCompleted, trackWidth);
}

QColor PelkOffloadBannerPresenter::accent() const
{
    return accentFor(progress());
}

// Fill, border, bar start and badge fill all start from accent(), so a change of pressure or
// outcome recolours the whole banner together.
QColor PelkOffloadBannerPresenter::fill() const
{
    return PelkViewColors::withOpacity(accent(), 0.12);
}

QColor PelkOffloadBannerPresenter::border() const
{
    return PelkViewColors::withOpacity(accent(), 0.40);
}

QColor PelkOffloadBannerPresenter::barStart() const
{
    return PelkViewColors::withOpacity(accent(), 0.75);
}

// The compact size lowers every value except detailLines, which goes from 1 to 2. The keys are
// looked up by name, so renaming one means changing its readers as well.
QVariantMap PelkOffloadBannerPresenter::metrics() const
{
    const bool c = m_compact;
    return {
        {QStringLiteral("spacing"), c ? 6 : 8},
        {QStringLiteral("horizontalPadding"), c ? 10 : 14},
        {QStringLiteral("verticalPadding"), c ? 8 : 10},
        {QStringLiteral("cornerRadius"), c ? 10 : 11},
        {QStringLiteral("sealSize"), c ? 12 : 14},
        {QStringLiteral("badgeFont"), c ? 9.0 : 9.5},
        {QStringLiteral("titleFont"), c ? 11.0 : 12.5},
        {QStringLiteral("byteFont"), c ? 9.5 : 10.5},
        {QStringLiteral("percentFont"), c ? 10.5 : 11.5},
        {QStringLiteral("cancelFont"), c ? 9.5 : 10.5},
        {QStringLiteral("barHeight"), c ? 5 : 7},
        {QStringLiteral("detailFont"), c ? 9.5 : 10.5},
        {QStringLiteral("detailLines"), c ? 2 : 1},
    };
}

bool PelkOffloadBannerPresenter::showsSpinner() const
{
    return progress().isRunning;
}

QString PelkOffloadBannerPresenter::stepBadge() const
{
    const PelkRAMOffloadLiveProgress &p = progress();
    // Tested first, so a completed summary shows no step count. Otherwise step 2 of 4 gives "STEP
    // 2/4" and "ADIM 2/4" as the two texts to choose from.
    if (p.isCompletedSummary)
        return pelkText(QStringLiteral("DONE"), QStringLiteral("TAMAMLANDI"), m_language);
    const QString steps = QString::number(p.stepIndex) + u'/' + QString::number(p.totalSteps);
    return pelkText(u"STEP " + steps, u"ADIM " + steps, m_language);
}

QColor PelkOffloadBannerPresenter::stepBadgeFill() const
{
    return PelkViewColors::withOpacity(accent(), 0.24);
}

QString PelkOffloadBannerPresenter::phaseTitle() const
{
    return pelkText(progress().phaseTitleEN, progress().phaseTitleTR, m_language);
}

QString PelkOffloadBannerPresenter::byteText() const
{
    const PelkRAMOffloadLiveProgress &p = progress();
    // Without a positive target there is no total to show, and the byte text also goes away as
    // soon as the run stops.
    if (p.targetBytes <= 0 || !p.isRunning)
        return {};
    return PelkByteFormatter::format(p.allocatedBytes) + u" / " + PelkByteFormatter::format(p.targetBytes);
}

QString PelkOffloadBannerPresenter::percentText() const
{
    return percentFor(progress().fractionCompleted);
}

// Uses the same conditions as cancel() and dismiss(), so a button that shows also has an effect;
// change them together. A running record without a cancel callback gives no button, even when a
// dismiss callback is set.
QString PelkOffloadBannerPresenter::action() const
{
    if (progress().isRunning)
        return m_onCancel ? QStringLiteral("cancel") : QString();
    return m_onDismiss ? QStringLiteral("dismiss") : QString();
}

QString PelkOffloadBannerPresenter::cancelTitle() const
{
    return pelkText(QStringLiteral("Cancel"), QStringLiteral("İptal"), m_language);
}

QString PelkOffloadBannerPresenter::detail() const
{
    return pelkText(progress().detailEN, progress().detailTR, m_language);
}

QVariantList PelkOffloadBannerPresenter::steps() const
{
    const PelkRAMOffloadLiveProgress &p = progress();
    // The pills are always these four, whatever totalSteps says. Another step needs a row here,
    // the array size and the loop bound changed together.
    const QString titles[4][2] = {
        {QStringLiteral("1. Measure RAM"), QStringLiteral("1. Bellek Ölçümü")},
        {QStringLiteral("2. Freeze Idle Apps"), QStringLiteral("2. Pasifleri Dondur")},
        {QStringLiteral("3. Swap Wave"), QStringLiteral("3. Swap Dalgası")},
        {QStringLiteral("4. Release & Verify"), QStringLiteral("4. İade & Sonuç")},
    };
    QVariantList list;
    // Counts from 1 to match stepIndex, hence titles[i - 1] below.
    for (qint64 i = 1; i <= 4; ++i) {
        const StepState state = stepState(p, i);
        QString symbol;
        QColor tint;
        // The faint value for pending steps; the other two states replace it.
        double opacity = 0.06;
        switch (state) {
        case StepState::done:
            symbol = QStringLiteral("checkmark.circle.fill");
            tint = PelkGlassTokens::success();
            // A completed summary turns every step into done, so the current case is not reached.
            // If the record still says it is running, the step at stepIndex keeps the stronger
            // 0.22 fill that a current step has.
            opacity = p.isCompletedSummary && p.isRunning && i == p.stepIndex ? 0.22 : 0.14;
            break;
        case StepState::current:
            symbol = QStringLiteral("bolt.circle.fill");
            tint = accent();
            opacity = 0.22;
            break;
        case StepState::pending:
            symbol = QStringLiteral("circle");
            tint = PelkGlassTokens::textMuted();
            break;
        }
        list.append(QVariantMap{
            {QStringLiteral("title"), pelkText(titles[i - 1][0], titles[i - 1][1], m_language)},
            {QStringLiteral("symbol"), symbol},
            {QStringLiteral("semibold"), state != StepState::pending},
            {QStringLiteral("state"), state == StepState::done ? QStringLiteral("done")
                                      : state == StepState::current ? QStringLiteral("current")
                                                                    : QStringLiteral("pending")},
            {QStringLiteral("tint"), tint},
            {QStringLiteral("fill"), PelkViewColors::withOpacity(tint, opacity)},
        });
    }
    return list;
}

// The state is tested again at the moment of the call, because the run may have ended since the
// button was drawn; the call then does nothing.
void PelkOffloadBannerPresenter::cancel()
{
    if (progress().isRunning && m_onCancel)
        m_onCancel();
}

// The opposite test to cancel(), so for any one record at most one of the two reaches its
// callback.
void PelkOffloadBannerPresenter::dismiss()
{
    if (!progress().isRunning && m_onDismiss)
        m_onDismiss();
}
