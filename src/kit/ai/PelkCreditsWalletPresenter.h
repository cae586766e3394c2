#pragma once
// The wallet: health dot and title, the balance card (credits, dollars,
// e-mail, held amount), the portal and account actions, the signed-out
// introduction and the store's last error. The embedded blocks get
// `effectiveLanguage`. Each appearance refreshes stale account data.

#include "ai/PelkCreditsPresenter.h"

class PelkCreditsWalletPresenter : public PelkCreditsPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString healthToken READ healthToken NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString refreshText READ refreshText NOTIFY changed)
    Q_PROPERTY(QString refreshSymbol READ refreshSymbol CONSTANT)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY changed)
    Q_PROPERTY(bool showsAccount READ showsAccount NOTIFY changed)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
    Q_PROPERTY(QString dollarText READ dollarText NOTIFY changed)
    // Empty when the profile has none.
    Q_PROPERTY(QString emailText READ emailText NOTIFY changed)
    // "· Held: 1.5"; empty with nothing held.
    Q_PROPERTY(QString heldText READ heldText NOTIFY changed)
    Q_PROPERTY(QString topUpText READ topUpText NOTIFY changed)
    Q_PROPERTY(QString manageText READ manageText NOTIFY changed)
    Q_PROPERTY(QString signOutText READ signOutText NOTIFY changed)
    Q_PROPERTY(QString introText READ introText NOTIFY changed)
    // Empty: no error box.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString errorSymbol READ errorSymbol CONSTANT)
public:
    explicit PelkCreditsWalletPresenter(QObject *parent = nullptr);

    static QString healthTokenFor(PelkCreditsHealthStatus status);

    QString healthToken() const { return healthTokenFor(snapshot().healthStatus); }
    QString title() const;
    QString refreshText() const;
    static QString refreshSymbol() { return QStringLiteral("arrow.clockwise"); }
    bool isRefreshing() const { return snapshot().isRefreshing; }
    bool showsAccount() const { return snapshot().hasAccount(); }
    QString balanceText() const;
    QString dollarText() const;
    QString emailText() const;
    QString heldText() const;
    QString topUpText() const;
    QString manageText() const;
    QString signOutText() const;
    QString introText() const;
    QString errorText() const;
    static QString errorSymbol() { return QStringLiteral("exclamationmark.triangle.fill"); }

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void openTopUpPage();
    Q_INVOKABLE void openBudgetsPage();
};
