/*
 * Stores the popover flag and signals real changes only, never repeats.
 */
#include "ai/PelkCreditsHeaderPillUIState.h"

void PelkCreditsHeaderPillUIState::setIsPopoverPresented(bool value)
{
    if (value == m_isPopoverPresented)
        return;
    m_isPopoverPresented = value;
    Q_EMIT isPopoverPresentedChanged();
}
