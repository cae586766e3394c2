/*
 * Turns a fixed table of chip definitions into the strip's visible chips and runs the one that is
 * clicked. The host, the memory summary, the kill status and the runner are stored, then the
 * siblings are looked up and the chips rebuilt from the table; language and layout changes rebuild
 * without that lookup. A click finds its number in the same table, leaves by the runner's headless
 * or file route, and comes back as one line of feedback to the callback and the signal.
 */
#include "views/PelkSuiteQuickActionsPresenter.h"

#include "design/PelkGlassTokens.h"
#include "localization/PelkLocalizationStore.h"
#include "views/PelkViewColors.h"

#include <QPointer>

namespace {
using Kind = PelkSuiteCommandKind;

// One row of the strip. The number is the chip's identity: clicks, tints and the special titles of
// chips 2 and 4 all go by it, so renumbering a row means changing those places too. `bringToFront`
// is read only on the file route, and `fullLayoutOnly` drops the chip from the compact strip.
struct ChipDef {
    int number;
    PelkSuiteApp::Case sibling;
    const char *titleEN;
    const char *titleTR;
    const char *symbol;
    Kind::Case kind;
    bool headless;
    bool bringToFront;
    bool fullLayoutOnly;
    const char *tooltipEN;
    const char *tooltipTR;
    const char *confirmEN;
    const char *confirmTR;
};

// The table's order is the strip's order.
constexpr ChipDef kChips[] = {
    {1, PelkSuiteApp::pelkRAM, "Smart RAM Offload", "Akıllı RAM Aç", "bolt.fill", Kind::ramSmartOffload, true, false, false,
     "Trigger PelkRAM smart memory offload in the background", "Arka planda PelkRAM akıllı bellek rahatlatmayı çalıştır",
     "Sent Smart RAM Offload to PelkRAM", "PelkRAM Akıllı RAM Açma tetiklendi"},
    {2, PelkSuiteApp::pelkRAM, "Thaw Apps (", "Donukları Uyandır (", "sun.max.fill", Kind::ramThawAll, true, false, false,
     "Resume all apps frozen by PelkRAM", "PelkRAM tarafından dondurulan tüm uygulamaları uyandır",
     "Sent Thaw All command to PelkRAM", "PelkRAM tüm donukları uyandırma komutu gönderildi"},
    {3, PelkSuiteApp::pelkRAM, "Virtual Disk Lab", "Sanal Disk Lab", "externaldrive.badge.timemachine", Kind::ramOpenDiskLab,
     false, true, true, "Open PelkRAM Virtual Disk & mmap Pool Lab", "PelkRAM Sanal Disk ve Bellek Havuzu Laboratuvarını aç",
     "Opening PelkRAM Virtual Disk Lab", "PelkRAM Sanal Disk Laboratuvarı açılıyor"},
    {4, PelkSuiteApp::pelkKill, "Kill Frozen", "Donmuşları Öldür", "xmark.octagon.fill", Kind::killAllFrozen, true, false,
     false, "Terminate unresponsive or frozen apps via PelkKill", "Yanıt vermeyen/donmuş uygulamaları PelkKill ile sonlandır",
     "Sent Kill All Frozen command to PelkKill", "PelkKill'e donmuş uygulamaları öldürme komutu gönderildi"},
    {5, PelkSuiteApp::pelkKill, "Target Window", "Pencere Hedefle", "scope", Kind::killOpenCrosshair, false, false, false,
     "Activate PelkKill crosshair to click-kill any frozen window",
     "Herhangi bir donmuş pencereyi tıklayıp öldürmek için PelkKill nişangahını aç", "PelkKill window targeter activated",
     "PelkKill pencere hedefleme nişangahı açıldı"},
    {6, PelkSuiteApp::pelkKill, "Quick Kill HUD", "Hızlı Öldür HUD", "bolt.circle.fill", Kind::killToggleQuickHUD, false,
     false, false, "Toggle PelkKill floating Quick Kill HUD", "PelkKill yüzen Hızlı Öldürme panelini aç/kapat",
     "Toggled PelkKill Quick HUD", "PelkKill Hızlı Öldür HUD açıldı/kapatıldı"},
    {7, PelkSuiteApp::pelkKill, "24h Usage", "24s Analiz", "chart.bar.xaxis", Kind::killOpenAnalytics24h, false, true, true,
     "Open PelkKill 24h CPU / RAM / Disk analytics", "PelkKill 24 saatlik CPU / RAM / Disk analizini aç",
     "Opening PelkKill 24h Analytics", "PelkKill 24 Saatlik Analiz açılıyor"},
    {8, PelkSuiteApp::pelkPulse, "Pulse HUD", "Pulse HUD", "rectangle.inset.topright.filled", Kind::pulseToggleHUD, false,
     false, false, "Show or hide the PelkPulse floating desktop telemetry HUD",
     "PelkPulse masaüstü yüzen sensör HUD'unu aç/kapat", "Toggled PelkPulse Floating HUD",
     "PelkPulse Masaüstü HUD açıldı/kapatıldı"},
    {9, PelkSuiteApp::pelkPulse, "Thermals & Fan", "Sıcaklık & Fan", "thermometer.medium", Kind::pulseOpenThermalsPower,
     false, true, true, "Open PelkPulse live thermal sensors, fan RPM & power view",
     "PelkPulse canlı sıcaklık sensörleri, fan RPM ve güç ekranını aç", "Opening PelkPulse Thermals & Power",
     "PelkPulse Sıcaklık ve Fan ekranı açılıyor"},
};

// Null for a number that is not in the table. The pointer refers to a static row, so it stays
// valid and may be held.
const ChipDef *chipFor(int number)
{
    for (const ChipDef &def : kChips)
        if (def.number == number)
            return &def;
    return nullptr;
}

// The literals hold Turkish letters outside Latin-1, such as "ı" and "ş", so they have to be
// decoded as UTF-8.
QString text(const char *en, const char *tr, PelkLanguage language)
{
    return pelkText(QString::fromUtf8(en), QString::fromUtf8(tr), language);
}

// Maps a sibling to its index in `m_reachable`. rebuild() uses the result as an index without a
// check, so a table row for a fourth application needs a case here, a wider array and an entry in
// refreshReachability().
int siblingSlot(PelkSuiteApp app)
{
    switch (app) {
    case PelkSuiteApp::pelkRAM: return 0;
    case PelkSuiteApp::pelkKill: return 1;
    case PelkSuiteApp::pelkPulse: return 2;
    default: return -1;
    }
}

// Chips 8 and 9 take the default cyan, and so would a new number without a case of its own.
QColor tintFor(int number)
{
    switch (number) {
    case 1:
    case 3: return PelkViewColors::violet();
    case 2: return PelkGlassTokens::warning();
    case 4: return PelkGlassTokens::danger();
    case 5:
    case 6:
    case 7: return PelkViewColors::rose();
    default: return PelkViewColors::cyan();
    }
}
} // namespace

PelkSuiteQuickActionsPresenter::PelkSuiteQuickActionsPresenter(QObject *parent) : QObject(parent)
{
    // `hasChips` is computed from the model's rows, so a model reset has to be announced as a
    // change of this object too.
    connect(&m_chips, &QAbstractItemModel::modelReset, this, &PelkSuiteQuickActionsPresenter::changed);
    refreshReachability();
}

void PelkSuiteQuickActionsPresenter::setCurrentApp(PelkSuiteApp app)
{
    // There is no test for an equal value: setting the same application again still repeats the
    // lookup.
    m_currentApp = app;
    refreshReachability();
}

void PelkSuiteQuickActionsPresenter::setVMSummary(const std::optional<PelkVirtualMemorySummary> &summary)
{
    m_summary = summary;
    refreshReachability();
}

void PelkSuiteQuickActionsPresenter::setKillStatus(const std::optional<PelkKillLiveStatus> &status)
{
    m_killStatus = status;
    refreshReachability();
}

void PelkSuiteQuickActionsPresenter::setLanguage(PelkLanguage language)
{
    m_language = language;
    rebuild();
    // The heading depends on the language but not on the chips, so the change is announced here
    // and not left to the model's reset.
    Q_EMIT changed();
}

void PelkSuiteQuickActionsPresenter::setCompact(bool compact)
{
    m_compact = compact;
    rebuild();
    Q_EMIT changed();
}

void PelkSuiteQuickActionsPresenter::setRunner(PelkSuiteActionRunner runner)
{
    m_runner = std::move(runner);
    refreshReachability();
}

void PelkSuiteQuickActionsPresenter::refreshReachability()
{
    // The order must match siblingSlot(): index 0, 1 and 2 here are the slots rebuild() reads.
    const PelkSuiteApp siblings[] = {PelkSuiteApp::pelkRAM, PelkSuiteApp::pelkKill, PelkSuiteApp::pelkPulse};
    // The host is ruled out before the lookup, so it is not searched for on disk. With PelkKill as
    // the host, slot 1 is false and chips 4 to 7 disappear.
    for (int i = 0; i < 3; ++i)
        m_reachable[i] = siblings[i] != m_currentApp && m_runner.siblings().isReachable(siblings[i]);
    rebuild();
}

QString PelkSuiteQuickActionsPresenter::heading() const
{
    return pelkText(QStringLiteral("Suite Actions"), QStringLiteral("Suite Hızlı İşlemler"), m_language);
}

// Builds the whole list anew from the table and the stored inputs, without asking the disk, so it
// relies on `m_reachable` being filled already.
void PelkSuiteQuickActionsPresenter::rebuild()
{
    QList<PelkQuickActionChip> chips;
    for (const ChipDef &def : kChips) {
        // In the compact layout chips 3, 7 and 9 go, which leaves at most 1, 2, 4, 5, 6 and 8.
        if (!m_reachable[siblingSlot(def.sibling)] || (m_compact && def.fullLayoutOnly))
            continue;
        PelkQuickActionChip chip{def.number, text(def.titleEN, def.titleTR, m_language),
                                 QString::fromLatin1(def.symbol), tintFor(def.number), false,
                                 text(def.tooltipEN, def.tooltipTR, m_language)};
        // The table's title for this chip ends in an open bracket that is closed here: three
        // frozen apps give "Thaw Apps (3)". Without a summary the count is 0, and the chip is left
        // out, as there is nothing to thaw.
        if (def.number == 2) {
            const qint64 frozen = m_summary ? m_summary->frozenAppCount : 0;
            if (frozen < 1)
                continue;
            chip.title += QString::number(frozen) + u')';
        }
        // Unlike chip 2, this one stays without a count: no status or a count of 0 shows plain
        // "Kill Frozen", while 2 gives "Kill Frozen (2)" and emphasis.
        if (def.number == 4 && m_killStatus && m_killStatus->problematicCount >= 1) {
            chip.title += u" (" + QString::number(m_killStatus->problematicCount) + u')';
            chip.emphasized = true;
        }
        chips.append(chip);
    }
    m_chips.setChips(std::move(chips));
}

QString PelkSuiteQuickActionsPresenter::notInstalledText(PelkSuiteApp sibling, PelkLanguage language)
{
    return pelkText(sibling.rawValue() + u" is not installed", sibling.rawValue() + u" kurulu değil", language);
}

QString PelkSuiteQuickActionsPresenter::confirmation(int number, PelkLanguage language)
{
    const ChipDef *def = chipFor(number);
    return def ? text(def->confirmEN, def->confirmTR, language) : QString();
}

QString PelkSuiteQuickActionsPresenter::headlessFeedback(int number, const PelkSuiteCommandResult &result,
                                                         PelkLanguage language)
{
    // The command's own summary wins, for failures as well as successes. Only an empty one falls
    // back to the chip's confirmation or, on failure, to the line about the tool.
    if (!result.summary.isEmpty())
        return result.summary;
    if (result.succeeded)
        return confirmation(number, language);
    const ChipDef *def = chipFor(number);
    const QString name = def ? PelkSuiteApp(def->sibling).rawValue() : QString();
    return pelkText(name + u" CLI is unavailable", name + u" CLI bulunamadı", language);
}

void PelkSuiteQuickActionsPresenter::trigger(int number)
{
    const ChipDef *def = chipFor(number);
    if (!def)
        return;
    bool shown = false;
    // The table knows chips that are not on the strip now, for example chip 2 once nothing is
    // frozen, so the number is checked against the visible list before anything is sent.
    for (const PelkQuickActionChip &chip : m_chips.chips())
        shown = shown || chip.number == number;
    if (!shown)
        return;

    const PelkSuiteApp sibling = def->sibling;
    if (def->headless) {
        // The result may arrive after the language, the callback or the presenter itself has
        // changed or gone, so the first two are copied at the click and the presenter is held
        // through a QPointer.
        m_runner.runHeadless(def->kind, m_currentApp, sibling,
                             [onFeedback = m_onFeedback, language = m_language, number,
                              self = QPointer(this)](const PelkSuiteCommandResult &result) {
                                 const QString outcome = headlessFeedback(number, result, language);
                                 if (onFeedback)
                                     onFeedback(outcome);
                                 // Tested after the callback has run, because the callback may
                                 // itself destroy the presenter.
                                 if (self)
                                     Q_EMIT self->feedback(outcome);
                             });
        return;
    }
    // This route gives its answer at once, so the feedback is reported before trigger() returns,
    // in the current language.
    const bool delivered = m_runner.sendThroughFile(def->kind, m_currentApp, sibling, def->bringToFront);
    report(delivered ? confirmation(number, m_language) : notInstalledText(sibling, m_language));
}

void PelkSuiteQuickActionsPresenter::report(const QString &text)
{
    if (m_onFeedback)
        m_onFeedback(text);
    Q_EMIT feedback(text);
}
