#pragma once
// The AI settings card's account section: the wallet's balance, e-mail,
// actions and error, with the section's own title, badge, pitch, spending
// link and the toggle of the caps editor. It never refreshes by itself; the
// card's appearance does that.

#include "ai/PelkCreditsWalletPresenter.h"

class PelkAISettingsCreditsPresenter : public PelkCreditsWalletPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY changed)
    // Signed in: the refresh button; else the "Not connected" badge.
    Q_PROPERTY(bool showsRefreshButton READ showsRefreshButton NOTIFY changed)
    Q_PROPERTY(QString notConnectedText READ notConnectedText NOTIFY changed)
    Q_PROPERTY(QString spendingText READ spendingText NOTIFY changed)
    Q_PROPERTY(QString pitchText READ pitchText NOTIFY changed)
    // The divider and the spending summary.
    Q_PROPERTY(bool showsSummary READ showsSummary NOTIFY changed)
    Q_PROPERTY(QString editorToggleText READ editorToggleText NOTIFY changed)
public:
    explicit PelkAISettingsCreditsPresenter(QObject *parent = nullptr);

    QString sectionTitle() const;
    bool showsRefreshButton() const { return snapshot().isSignedIn; }
    QString notConnectedText() const;
    QString spendingText() const;
    QString pitchText() const;
    bool showsSummary() const;
    QString editorToggleText() const;
};
