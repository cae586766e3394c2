#pragma once
// What the credits views read of the account store at one moment. The views'
// presenters work on this value, so their rules run on any state a test
// writes down as well as on a live store.

#include "cloud/PelkAppBudgetStatus.h"
#include "cloud/PelkBudgetWarning.h"
#include "cloud/PelkCreditAccountProfile.h"
#include "cloud/PelkCreditsHealthStatus.h"
#include "cloud/PelkDeviceSignInStart.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class PelkCreditsAccountStore;

struct PelkCreditsAccountSnapshot {
    bool isSignedIn = false;
    std::optional<PelkCreditAccountProfile> profile;
    PelkCreditsHealthStatus healthStatus = PelkCreditsHealthStatus::disconnected;
    QString currentAppName = QStringLiteral("QuespoOn");
    std::optional<PelkAppBudgetStatus> currentAppBudget;
    QList<PelkBudgetWarning> budgetWarnings;
    bool isRefreshing = false;
    bool isSigningIn = false;
    bool isSavingBudget = false;
    std::optional<QUrl> pendingConnectURL;
    std::optional<PelkDeviceSignInStart> pendingDeviceSignIn;
    std::optional<QString> lastError;

    static PelkCreditsAccountSnapshot of(const PelkCreditsAccountStore &store);
    // Signed in with a profile: the state the balance views need.
    bool hasAccount() const { return isSignedIn && profile.has_value(); }
    // availableMicros over the credit unit (a unit of 1 or less counts as 1).
    double availableCredits() const;
};
