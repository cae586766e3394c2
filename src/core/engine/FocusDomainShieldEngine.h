#pragma once
// Builds and edits domain-shield rule lists: preset rules with ids that are
// the same on every machine, preset on/off state and toggles, custom domains.
// Every function returns a changed copy and leaves its input alone.

#include "models/FocusDomainCategory.h"
#include "models/FocusDomainPreset.h"
#include "models/FocusDomainRule.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace FocusDomainShieldEngine {

struct AddDomainResult {
    QList<FocusDomainRule> rules;
    std::optional<QString> normalizedDomain; // nothing when the text named no usable host
};

// A name-based identifier from two 64-bit FNV-1a style hashes of the
// normalised host's UTF-8 bytes, marked as version 5.
QUuid deterministicID(const QString &domain);

QList<FocusDomainRule> rules(FocusDomainPreset preset, bool enabled);
// socialMedia, videoStreaming, newsDistractions, concatenated.
QList<FocusDomainRule> builtInPresets(bool enabled);

// True when every host of the preset has an enabled rule.
bool isPresetActive(FocusDomainPreset preset, const QList<FocusDomainRule> &rules);
// Off: disables the first rule of each preset host (nothing is removed).
// On: enables them and appends the missing hosts with their fixed ids.
QList<FocusDomainRule> togglePreset(FocusDomainPreset preset, const QList<FocusDomainRule> &rules);
// Re-enables the first rule of the host, or puts a new enabled rule with a
// random id first. Text without a dotted host changes nothing.
AddDomainResult addOrEnableDomain(const QString &domain, FocusDomainCategory category, const QList<FocusDomainRule> &rules);

} // namespace FocusDomainShieldEngine
