/*
 * Creates and edits lists of domain rules, treating two rules as the same site when their
 * normalised hosts are equal. Edits look a host up in a parallel list of normalised domains and
 * use the position found there to change the rule itself. Preset rules get ids computed from the
 * host, while domains added by hand get random ones.
 */
#include "FocusDomainShieldEngine.h"

#include "engine/FocusDomainMatcher.h"
#include "util/CoreFormat.h"

#include <QSet>

#include <array>

namespace {

// One entry per rule in the same order, with an empty text for a domain without a host; dropping
// those would shift the positions callers use as rule indexes.
QStringList normalizedDomains(const QList<FocusDomainRule> &rules)
{
    QStringList out;
    out.reserve(rules.size());
    for (const FocusDomainRule &r : rules)
        out.append(FocusDomainMatcher::normalizeHost(r.domain));
    return out;
}

} // namespace

namespace FocusDomainShieldEngine {

// Two hashes run over the same bytes with different starting values and a different byte offset,
// giving 128 bits. Changing any constant here, or normalizeHost(), changes the ids of preset
// rules.
QUuid deterministicID(const QString &domain)
{
    constexpr quint64 prime = 0x100000001b3ULL;
    quint64 h = 0xcbf29ce484222325ULL;
    quint64 e = 0x84222325cbf29ce4ULL;
    const QByteArray bytes = FocusDomainMatcher::normalizeHost(domain).toUtf8();
    for (char c : bytes) {
        // Goes through quint8 because char may be signed, and a sign-extended byte would alter the
        // hash.
        const quint64 byte = quint8(c);
        h = (h ^ byte) * prime;
        e = (e ^ (byte + 158)) * prime;
    }
    // Each hash is laid out lowest byte first by shifts, so the result does not depend on the
    // machine's byte order.
    std::array<quint8, 16> b{};
    for (int i = 0; i < 8; ++i) {
        b[size_t(i)] = quint8(h >> (8 * i));
        b[size_t(8 + i)] = quint8(e >> (8 * i));
    }
    // Overwrites the high half of byte 6 with version 5, and the top two bits of byte 8 with the
    // variant; the other bits keep their hash values.
    b[6] = quint8(0x50 | ((h >> 48) & 0x0f));
    b[8] = quint8(0x80 | (e & 0x3f));
    return QUuid::fromRfc4122(QByteArrayView(b.data(), qsizetype(b.size())));
}

QList<FocusDomainRule> rules(FocusDomainPreset preset, bool enabled)
{
    QList<FocusDomainRule> out;
    for (const QString &domain : preset.domains())
        out.append(FocusDomainRule(deterministicID(domain), domain, preset.category(), enabled));
    return out;
}

QList<FocusDomainRule> builtInPresets(bool enabled)
{
    QList<FocusDomainRule> out;
    for (FocusDomainPreset preset : FocusDomainPreset::allCases())
        out.append(rules(preset, enabled));
    return out;
}

bool isPresetActive(FocusDomainPreset preset, const QList<FocusDomainRule> &rules)
{
    // Disabled rules do not count, and one enabled rule per host is enough even if others for it
    // are off.
    QSet<QString> enabled;
    for (const FocusDomainRule &r : rules)
        if (r.isEnabled)
            enabled.insert(FocusDomainMatcher::normalizeHost(r.domain));
    for (const QString &domain : preset.domains())
        if (!enabled.contains(FocusDomainMatcher::normalizeHost(domain)))
            return false;
    return true;
}

QList<FocusDomainRule> togglePreset(FocusDomainPreset preset, const QList<FocusDomainRule> &rules)
{
    // Decided once, before any edit. A preset with one of three hosts enabled counts as off, so
    // the toggle turns it fully on.
    const bool wasActive = isPresetActive(preset, rules);
    const bool newState = !wasActive;
    QList<FocusDomainRule> out = rules;
    QStringList hosts = normalizedDomains(out);
    for (const QString &domain : preset.domains()) {
        const QString d = FocusDomainMatcher::normalizeHost(domain);
        if (const qsizetype i = hosts.indexOf(d); i >= 0) {
            // Changes only the switch; the rule keeps its id, category and position.
            out[i].isEnabled = newState;
        } else if (!wasActive) {
            out.append(FocusDomainRule(deterministicID(d), d, preset.category(), true));
            // Keeps hosts aligned with out, so a preset host that normalises to the same name is
            // found instead of added twice.
            hosts.append(d);
        }
    }
    return out;
}

AddDomainResult addOrEnableDomain(const QString &domain, FocusDomainCategory category, const QList<FocusDomainRule> &rules)
{
    const QString d = FocusDomainMatcher::normalizeHost(domain);
    if (d.isEmpty() || !d.contains(u'.'))
        return {rules, std::nullopt};
    QList<FocusDomainRule> out = rules;
    // An existing rule keeps its own category; the one passed in is used only for a new rule.
    if (const qsizetype i = normalizedDomains(out).indexOf(d); i >= 0) {
        out[i].isEnabled = true;
        return {out, d};
    }
    out.prepend(FocusDomainRule(CoreFormat::newUuid(), d, category, true));
    return {out, d};
}

} // namespace FocusDomainShieldEngine
