/*
 * Presents a virtual-memory summary as a small clickable pill with a tint, title, symbol and
 * tooltip. Setters emit changed() only when a value really differs, and the getters derive their
 * results on demand from the stored summary and language. Before a summary arrives they fall back
 * to neutral defaults. A click goes to the host's handler if there is one, otherwise to the
 * launcher.
 */
#include "views/PelkVirtualMemoryPillPresenter.h"

#include "design/PelkGlassTokens.h"
#include "localization/PelkLocalizationStore.h"
#include "suite/PelkSuiteApp.h"
#include "views/PelkViewColors.h"

// The default launcher starts PelkRAM and captures nothing, so it does not depend on this object's
// lifetime.
PelkVirtualMemoryPillPresenter::PelkVirtualMemoryPillPresenter(QObject *parent)
    : QObject(parent), m_launcher([] { PelkSuiteApp(PelkSuiteApp::pelkRAM).launch(); })
{
}

void PelkVirtualMemoryPillPresenter::setSummary(const PelkVirtualMemorySummary &summary)
{
    // The first summary always passes, since the optional is still empty; later equal ones cause
    // no signal.
    if (m_summary && *m_summary == summary)
        return;
    m_summary = summary;
    Q_EMIT changed();
}

void PelkVirtualMemoryPillPresenter::setLanguage(PelkLanguage language)
{
    if (language == m_language)
        return;
    m_language = language;
    Q_EMIT changed();
}

QColor PelkVirtualMemoryPillPresenter::tintFor(const PelkVirtualMemorySummary &summary)
{
    // Exact texts: the memory manager writes them in lower case.
    if (summary.pressureLevel == u"critical")
        return PelkGlassTokens::danger();
    // Tested before the warning level, so an active expansion keeps its violet under warning
    // pressure and only critical overrides it.
    if (summary.isPelkRAMVirtualExpansionActive())
        return PelkGlassTokens::accentViolet();
    if (summary.pressureLevel == u"warning")
        return PelkGlassTokens::warning();
    return PelkGlassTokens::accentCyan();
}

QString PelkVirtualMemoryPillPresenter::titleFor(const PelkVirtualMemorySummary &summary, PelkLanguage language)
{
    const QString prefix = pelkText(QStringLiteral("VM"), QStringLiteral("Sanal Bellek"), language);
    const QString badge = summary.compactBadgeText();
    // An empty badge gives "VM ON"; a badge "X" gives "VM: X".
    return badge.isEmpty() ? QString(prefix + u" ON") : QString(prefix + u": " + badge);
}

QString PelkVirtualMemoryPillPresenter::symbolFor(const PelkVirtualMemorySummary &summary)
{
    return summary.isPelkRAMVirtualExpansionActive() ? QStringLiteral("externaldrive.badge.timemachine")
                                                     : QStringLiteral("memorychip");
}

QColor PelkVirtualMemoryPillPresenter::tint() const
{
    return m_summary ? tintFor(*m_summary) : PelkGlassTokens::accentCyan();
}

// Fill and border scale the same tint, so an opaque tint yields alpha 0.20 inside and 0.45 at the
// edge.
QColor PelkVirtualMemoryPillPresenter::fill() const
{
    return PelkViewColors::withOpacity(tint(), 0.20);
}

QColor PelkVirtualMemoryPillPresenter::border() const
{
    return PelkViewColors::withOpacity(tint(), 0.45);
}

QString PelkVirtualMemoryPillPresenter::title() const
{
    // The fallback matches what titleFor() gives for an empty badge, so both must change together.
    return m_summary ? titleFor(*m_summary, m_language)
                     : QString(pelkText(QStringLiteral("VM"), QStringLiteral("Sanal Bellek"), m_language) + u" ON");
}

QString PelkVirtualMemoryPillPresenter::symbol() const
{
    return m_summary ? symbolFor(*m_summary) : QStringLiteral("memorychip");
}

QString PelkVirtualMemoryPillPresenter::tooltip() const
{
    return pelkText(QStringLiteral("Virtual Memory active — click to open PelkRAM"),
                    QStringLiteral("Sanal Bellek aktif — PelkRAM ile yönetmek için tıklayın"), m_language);
}

void PelkVirtualMemoryPillPresenter::activate()
{
    // The handler replaces the launch rather than preceding it: at most one of the two runs, and
    // with neither set the click does nothing.
    if (m_onTap) {
        m_onTap();
        return;
    }
    if (m_launcher)
        m_launcher();
}
