/*
 * Implements the setters of the sign-in block's state, each of which stores a value and emits
 * changed() only when it differs from the old one.
 */
#include "ai/PelkCreditsAuthUIState.h"

namespace {
// Returns whether the field was changed and leaves the signal to the caller, since a free function
// has no object to emit from.
template <typename T>
bool change(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

void PelkCreditsAuthUIState::setShowOtherOptions(bool value)
{
    if (change(m_showOtherOptions, value))
        Q_EMIT changed();
}

void PelkCreditsAuthUIState::setShowManualToken(bool value)
{
    if (change(m_showManualToken, value))
        Q_EMIT changed();
}

void PelkCreditsAuthUIState::setManualTokenInput(const QString &value)
{
    if (change(m_manualTokenInput, value))
        Q_EMIT changed();
}

void PelkCreditsAuthUIState::setShowReconnectOptions(bool value)
{
    if (change(m_showReconnectOptions, value))
        Q_EMIT changed();
}

void PelkCreditsAuthUIState::setCopiedCode(bool value)
{
    if (change(m_copiedCode, value))
        Q_EMIT changed();
}
