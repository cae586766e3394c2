/*
 * Turns a preset into its list of hosts and borrows its labels from the matching category. A new
 * preset needs a name in the table and a branch in both switches.
 */
#include "FocusDomainPreset.h"

#include "models/FocusBuiltInLists.h"

#include <iterator>

namespace {
const char *const kPresetNames[] = {"socialMedia", "videoStreaming", "newsDistractions"};

// A template because arrays of different lengths are different types; the order of the hosts is
// kept.
template <typename List>
QStringList toList(const List &hosts)
{
    QStringList out;
    out.reserve(qsizetype(hosts.size()));
    for (const char *host : hosts)
        out.append(QLatin1String(host));
    return out;
}
} // namespace

PELK_ENUM_RAW_IMPL(FocusDomainPreset, kPresetNames)
QString FocusDomainPreset::labelEN() const { return category().labelEN(); }
QString FocusDomainPreset::labelTR() const { return category().labelTR(); }

FocusDomainCategory FocusDomainPreset::category() const
{
    switch (value) {
    case socialMedia:
        return FocusDomainCategory::socialMedia;
    case videoStreaming:
        return FocusDomainCategory::videoStreaming;
    case newsDistractions:
        return FocusDomainCategory::newsDistractions;
    }
    // Reached only when the value is none of the listed cases. Without a default branch in the
    // switch, compilers can warn about a case that was forgotten.
    return FocusDomainCategory::custom;
}

QStringList FocusDomainPreset::domains() const
{
    switch (value) {
    case socialMedia:
        return toList(FocusBuiltInLists::socialMediaDomains);
    case videoStreaming:
        return toList(FocusBuiltInLists::videoStreamingDomains);
    case newsDistractions:
        return toList(FocusBuiltInLists::newsDistractionDomains);
    }
    return {};
}
