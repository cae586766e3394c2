/*
 * Copies the account store's state into a plain value field by field, and derives the credit
 * balance from it. A field added to the struct keeps its default until of() copies it too.
 */
#include "ai/PelkCreditsAccountSnapshot.h"

#include "cloud/PelkCreditsAccountStore.h"

PelkCreditsAccountSnapshot PelkCreditsAccountSnapshot::of(const PelkCreditsAccountStore &store)
{
    PelkCreditsAccountSnapshot s;
    s.isSignedIn = store.isSignedIn();
    s.profile = store.profile();
    s.healthStatus = store.healthStatus();
    s.currentAppName = store.currentAppName();
    s.currentAppBudget = store.currentAppBudget();
    s.budgetWarnings = store.budgetWarnings();
    s.isRefreshing = store.isRefreshing();
    s.isSigningIn = store.isSigningIn();
    s.isSavingBudget = store.isSavingBudget();
    s.pendingConnectURL = store.pendingConnectURL();
    s.pendingDeviceSignIn = store.pendingDeviceSignIn();
    s.lastError = store.lastError();
    return s;
}

double PelkCreditsAccountSnapshot::availableCredits() const
{
    if (!profile)
        return 0;
    // Both operands become double, so fractions survive: 2500000 micros at a unit of 1000000 give
    // 2.5.
    const double unit = profile->creditUnitMicros > 1 ? double(profile->creditUnitMicros) : 1.0;
    return double(profile->availableMicros) / unit;
}
