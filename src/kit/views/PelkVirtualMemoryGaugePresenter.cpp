/*
 * Turns a virtual-memory summary into display-ready values for a card and passes the card's clicks
 * to the suite runner. The setters in this source store an input and emit changed(), and the
 * getters then build texts, colours and maps afresh from what is stored. Reachability of the
 * memory manager is cached instead: the summary, source and runner setters look it up, and
 * buttons() reads the two flags. A click carries an action name from buttons(), becomes an Action,
 * and leaves through a command file or as a headless run whose result returns as feedback text.
 */
#include "views/PelkVirtualMemoryGaugePresenter.h"

#include "design/PelkGlassTokens.h"
#include "foundation/PelkByteFormatter.h"
#include "localization/PelkLocalizationStore.h"
#include "views/PelkViewColors.h"

#include <QPointer>

#include <cmath>

namespace {
QString bytes(qint64 value)
{
    return PelkByteFormatter::format(value);
}

// Rounds to a whole percent with halves away from zero, so 62.5 reads "63%".
QString percent(double value)
{
    return QString::number(qint64(std::round(value))) + u'%';
}

// The fraction is on a 0 to 1 scale, not a percentage. tintEnd is the tint at 55 % of its own
// alpha, so an opaque tint ends at 0.55.
QVariantMap gauge(const QString &title, const QString &valueText, double fraction, const QColor &tint)
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("valueText"), valueText},
            {QStringLiteral("fraction"), fraction},
            {QStringLiteral("tint"), tint},
            {QStringLiteral("tintEnd"), PelkViewColors::withOpacity(tint, 0.55)}};
}

QVariantMap pill(const QString &label, const QString &value, const QString &detail, const QColor &tint)
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("value"), value},
            {QStringLiteral("detail"), detail},
            {QStringLiteral("tint"), tint}};
}

// The action text must be one that trigger(const QString &) recognises, otherwise a click on the
// button does nothing.
QVariantMap button(const QString &action, const QString &title, const QString &symbol, bool isActive)
{
    return {{QStringLiteral("action"), action},
            {QStringLiteral("title"), title},
            {QStringLiteral("symbol"), symbol},
            {QStringLiteral("isActive"), isActive}};
}

// Stands in until the host hands over a summary. It is static because summary() returns a
// reference, which must outlive the call.
const PelkVirtualMemorySummary &emptySummary()
{
    static const PelkVirtualMemorySummary summary(0, 0, 0, 0, 0, 0, false, QStringLiteral("normal"), false,
                                                  PelkRAMExpansion{});
    return summary;
}
} // namespace

// Both reach flags start false, so buttons() stays empty until a setter that calls refreshReach()
// has run.
PelkVirtualMemoryGaugePresenter::PelkVirtualMemoryGaugePresenter(QObject *parent)
    : QObject(parent), m_accent(PelkGlassTokens::accentCyan())
{
}

// There is no equality check: handing over the same summary again still repeats the lookup. The
// flags are refreshed before changed() because listeners may read buttons() during the signal.
void PelkVirtualMemoryGaugePresenter::setSummary(const PelkVirtualMemorySummary &summary)
{
    m_summary = summary;
    refreshReach();
    Q_EMIT changed();
}

// Language affects only texts, so an unchanged value is dropped and no reach lookup is needed.
void PelkVirtualMemoryGaugePresenter::setLanguage(PelkLanguage language)
{
    if (language == m_language)
        return;
    m_language = language;
    Q_EMIT changed();
}

void PelkVirtualMemoryGaugePresenter::setAccentColor(const QColor &color)
{
    if (color == m_accent)
        return;
    m_accent = color;
    Q_EMIT changed();
}

void PelkVirtualMemoryGaugePresenter::setSourceApp(PelkSuiteApp app)
{
    m_sourceApp = app;
    refreshReach();
    Q_EMIT changed();
}

// The lookup goes through the runner's own siblings, so flags obtained from the previous runner no
// longer count and are replaced before the signal.
void PelkVirtualMemoryGaugePresenter::setRunner(PelkSuiteActionRunner runner)
{
    m_runner = std::move(runner);
    refreshReach();
    Q_EMIT changed();
}

// Keeps the two answers apart because they unlock different buttons: either one allows Smart
// Offload and Thaw, while Disk Lab needs the installed application. Storing them spares a lookup
// on every property read.
void PelkVirtualMemoryGaugePresenter::refreshReach()
{
    const PelkSuiteApp ram = PelkSuiteApp::pelkRAM;
    m_cliAvailable = m_runner.siblings().isCLIAvailable(ram);
    m_installed = m_runner.siblings().isInstalled(ram);
}

// The reference points into m_summary once one is set, so its contents change with the next
// setSummary(). Callers here use it only within one call.
const PelkVirtualMemorySummary &PelkVirtualMemoryGaugePresenter::summary() const
{
    return m_summary ? *m_summary : emptySummary();
}

// The order is the priority: critical pressure hides an active expansion, and an expansion hides
// plain swap use. A critical summary with swap in use is therefore shown in the danger colour, not
// cyan.
QColor PelkVirtualMemoryGaugePresenter::statusColorFor(const PelkVirtualMemorySummary &summary)
{
    if (summary.pressureLevel == u"critical")
        return PelkGlassTokens::danger();
    if (summary.isPelkRAMVirtualExpansionActive())
        return PelkViewColors::violet();
    if (summary.swapUsedBytes > 0)
        return PelkViewColors::cyan();
    return PelkGlassTokens::success();
}

double PelkVirtualMemoryGaugePresenter::fillWidth(double fraction, double trackWidth)
{
    // The negated comparisons also catch NaN, for which every ordered comparison is false.
    if (!(fraction > 0) || !(trackWidth > 0))
        return 0;
    // The fraction is capped before scaling and the minimum applied after it. On a track of 100,
    // 0.01 gives 1 and is raised to 4, 0.5 gives 50, and 1.5 gives 100.
    return std::max(4.0, std::min(fraction, 1.0) * trackWidth);
}

QString PelkVirtualMemoryGaugePresenter::feedbackText(Action action, const PelkSuiteCommandResult &result,
                                                      PelkLanguage language)
{
    // A summary supplied with the result wins on success and failure alike; the fixed texts below
    // only fill in when it is empty.
    if (!result.summary.isEmpty())
        return result.summary;
    if (!result.succeeded)
        return pelkText(QStringLiteral("PelkRAM CLI is unavailable"), QStringLiteral("PelkRAM CLI bulunamadı"), language);
    if (action == Action::thaw)
        return pelkText(QStringLiteral("Thawed all frozen apps via PelkRAM CLI"),
                        QStringLiteral("PelkRAM CLI ile donuk uygulamalar uyandırıldı"), language);
    // Reached by every successful action other than thaw. Disk Lab does not come this way, since
    // trigger() returns before a result exists for it.
    return pelkText(QStringLiteral("Completed PelkRAM Smart RAM Offload"),
                    QStringLiteral("PelkRAM Akıllı RAM Açma tamamlandı"), language);
}

QColor PelkVirtualMemoryGaugePresenter::statusColor() const
{
    return statusColorFor(summary());
}

QString PelkVirtualMemoryGaugePresenter::title() const
{
    return pelkText(QStringLiteral("Virtual Memory & PelkRAM Pools"), QStringLiteral("Sanal Bellek & PelkRAM Havuzları"),
                    m_language);
}

QString PelkVirtualMemoryGaugePresenter::stateBadge() const
{
    return summary().isAnyVirtualMemoryActive() ? pelkText(QStringLiteral("ACTIVE"), QStringLiteral("AÇIK"), m_language)
                                                : pelkText(QStringLiteral("STANDBY"), QStringLiteral("HAZIR"), m_language);
}

// Derived from statusColor(), so the badge's background follows the same priority as the status
// colour.
QColor PelkVirtualMemoryGaugePresenter::stateBadgeFill() const
{
    return PelkViewColors::withOpacity(statusColor(), 0.22);
}

bool PelkVirtualMemoryGaugePresenter::showsLiveBadge() const
{
    return summary().isPelkRAMRunning;
}

QColor PelkVirtualMemoryGaugePresenter::liveBadgeFill()
{
    return PelkViewColors::withOpacity(PelkGlassTokens::success(), 0.18);
}

QString PelkVirtualMemoryGaugePresenter::effectiveBadge() const
{
    const PelkVirtualMemorySummary &s = summary();
    // Without allocated virtual memory there is no effective capacity to announce, and the empty
    // text hides the badge.
    if (s.totalVirtualAllocatedBytes() < 1)
        return {};
    return pelkText(QStringLiteral("Effective: "), QStringLiteral("Efektif: "), m_language)
           + bytes(s.totalEffectiveMemoryCapacityBytes());
}

// Percentages from the summary are divided by 100 for the bar, while the text keeps the rounded
// percent: 62.5 draws at 0.625 and reads "63%". The physical gauge uses the host's accent, the
// virtual one the status colour.
QVariantList PelkVirtualMemoryGaugePresenter::gauges() const
{
    const PelkVirtualMemorySummary &s = summary();
    const double physical = s.physicalUsedPercent();
    const double virtualPercent = s.virtualUsedPercent();
    const qint64 capacity = s.totalVirtualAllocatedBytes();
    // With no capacity the text is a fixed standby label, so no "0 B / 0 B" pair appears.
    const QString virtualValue =
        capacity < 1 ? pelkText(QStringLiteral("0 B (Standby)"), QStringLiteral("0 B (Boşta)"), m_language)
                     : QString(bytes(s.totalVirtualUsedBytes()) + u" / " + bytes(capacity) + u" (" + percent(virtualPercent) + u')');
    return {
        gauge(pelkText(QStringLiteral("Physical RAM"), QStringLiteral("Fiziksel RAM"), m_language),
              bytes(s.physicalUsedBytes) + u" / " + bytes(s.physicalTotalBytes) + u" (" + percent(physical) + u')',
              physical / 100.0, m_accent),
        gauge(pelkText(QStringLiteral("Virtual RAM Area (Swap + PelkRAM)"), QStringLiteral("Sanal RAM Alanı (Swap + PelkRAM)"),
                       m_language),
              virtualValue, virtualPercent / 100.0, statusColor()),
    };
}

QVariantList PelkVirtualMemoryGaugePresenter::statPills() const
{
    const PelkVirtualMemorySummary &s = summary();
    const QString off = pelkText(QStringLiteral("Off"), QStringLiteral("Kapalı"), m_language);
    const QString joined = QStringLiteral(", ");

    QString swapLabel = QStringLiteral("Linux Swap");
    // The file count is appended only when there is one: two files give "Linux Swap (2)", none
    // leaves the bare label.
    if (s.swapFileCount >= 1)
        swapLabel += u" (" + QString::number(s.swapFileCount) + u')';
    // The detail depends on swap being configured, not used: idle swap still shows its percentage
    // and encryption, while a total of 0 leaves it empty.
    const QString swapDetail = s.swapTotalBytes >= 1
                                   ? QString(percent(s.swapUsedPercent()) + u" • "
                                             + (s.swapEncrypted ? QStringLiteral("AES-XTS") : QStringLiteral("Plain")))
                                   : QString();

    // One line serves two facts. Memory reclaimed from frozen applications takes precedence, and
    // RAM disk names appear only when nothing was reclaimed.
    QString ramDetail;
    if (s.reclaimedFromFrozenBytes >= 1)
        ramDetail = u"↓ " + bytes(s.reclaimedFromFrozenBytes);
    else
        ramDetail = s.ramDiskNames.join(joined);

    // The order is fixed. In the last pill a mounted RAM disk's size replaces the frozen count;
    // without one the count is shown even at zero, as "0 frozen" in the muted colour. Either a
    // disk or a frozen application is enough for the warning colour.
    return {
        pill(swapLabel, bytes(s.swapUsedBytes) + u" / " + bytes(s.swapTotalBytes), swapDetail,
             s.swapUsedBytes >= 1 ? PelkViewColors::cyan() : PelkGlassTokens::textSecondary()),
        pill(pelkText(QStringLiteral("mmap Disk Pools"), QStringLiteral("Disk Bellek Havuzu"), m_language),
             s.activeDiskPoolCount >= 1 ? QString(bytes(s.diskPoolActualDiskBytes) + u" / " + bytes(s.diskPoolVirtualBytes)) : off,
             s.diskPoolNames.join(joined),
             s.activeDiskPoolCount >= 1 ? PelkViewColors::violet() : PelkGlassTokens::textMuted()),
        pill(pelkText(QStringLiteral("Virtual Sparse Disk"), QStringLiteral("Sanal Seyrek Disk"), m_language),
             s.mountedSparseDiskCount >= 1 ? QString(bytes(s.sparseDiskActualBytes) + u" / " + bytes(s.sparseDiskVirtualBytes))
                                           : off,
             s.sparseDiskNames.join(joined),
             s.mountedSparseDiskCount >= 1 ? PelkViewColors::mint() : PelkGlassTokens::textMuted()),
        pill(pelkText(QStringLiteral("RAM-Disk / Frozen"), QStringLiteral("RAM-Disk / Donuk"), m_language),
             s.mountedRAMDiskCount >= 1
                 ? bytes(s.ramDiskTotalBytes)
                 : QString(QString::number(s.frozenAppCount) + u' ' + pelkText(QStringLiteral("frozen"), QStringLiteral("donuk"), m_language)),
             ramDetail,
             s.mountedRAMDiskCount >= 1 || s.frozenAppCount >= 1 ? PelkGlassTokens::warning() : PelkGlassTokens::textMuted()),
    };
}

// With only the CLI reachable and three applications frozen, the list is Smart Offload and "Thaw
// (3)"; an installed application adds Disk Lab at the end.
QVariantList PelkVirtualMemoryGaugePresenter::buttons() const
{
    if (!m_cliAvailable && !m_installed)
        return {};
    QVariantList list;
    list.append(button(QStringLiteral("smartOffload"),
                       pelkText(QStringLiteral("Smart Offload"), QStringLiteral("Akıllı RAM Aç"), m_language),
                       QStringLiteral("bolt.fill"), true));
    const qint64 frozen = summary().frozenAppCount;
    if (frozen >= 1)
        list.append(button(QStringLiteral("thaw"),
                           pelkText(QStringLiteral("Thaw ("), QStringLiteral("Uyandır ("), m_language)
                               + QString::number(frozen) + u')',
                           QStringLiteral("sun.max.fill"), false));
    if (m_installed)
        list.append(button(QStringLiteral("diskLab"), QStringLiteral("Disk Lab"),
                           QStringLiteral("externaldrive.badge.timemachine"), false));
    return list;
}

// Maps the names issued by buttons() to actions; an unknown name is ignored. Reach and frozen
// count are not checked again here, so a direct call runs even when no button is offered.
void PelkVirtualMemoryGaugePresenter::trigger(const QString &action)
{
    if (action == u"smartOffload")
        trigger(Action::smartOffload);
    else if (action == u"thaw")
        trigger(Action::thaw);
    else if (action == u"diskLab")
        trigger(Action::diskLab);
}

void PelkVirtualMemoryGaugePresenter::trigger(Action action)
{
    const PelkSuiteApp ram = PelkSuiteApp::pelkRAM;
    if (action == Action::diskLab) {
        // Silent on every path: the memory manager shows its own window.
        m_runner.sendThroughFile(PelkSuiteCommandKind::ramOpenDiskLab, m_sourceApp, ram, true);
        return;
    }
    const PelkSuiteCommandKind kind =
        action == Action::thaw ? PelkSuiteCommandKind::ramThawAll : PelkSuiteCommandKind::ramSmartOffload;
    // What the host asked for at the click, even if the card is rebuilt or gone by the answer.
    m_runner.runHeadless(kind, m_sourceApp, ram,
                         [onFeedback = m_onFeedback, language = m_language, self = QPointer(this),
                          action](const PelkSuiteCommandResult &result) {
                             // Uses the captured language, so switching it while the command runs
                             // does not change the language of this answer.
                             const QString text = feedbackText(action, result, language);
                             if (onFeedback)
                                 onFeedback(text);
                             // Tested after the callback rather than before, because the callback
                             // may itself destroy the presenter. The signal is emitted with or
                             // without a callback, as long as the presenter lives.
                             if (self)
                                 Q_EMIT self->feedback(text);
                         });
}
