#pragma once
// The header pill: health dot and border, the balance (or "Credits" while no
// account is connected), the warning triangle and the tooltip. A click opens
// or closes the wallet; each appearance refreshes stale account data.

#include "ai/PelkCreditsHeaderPillUIState.h"
#include "ai/PelkCreditsPresenter.h"

class PelkCreditsHeaderPillPresenter : public PelkCreditsPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PelkCreditsHeaderPillUIState *uiState READ uiState WRITE setUiState NOTIFY uiStateChanged)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
    Q_PROPERTY(QString dotToken READ dotToken NOTIFY changed)
    Q_PROPERTY(QString borderToken READ borderToken NOTIFY changed)
    Q_PROPERTY(double borderOpacity READ borderOpacity NOTIFY changed)
    Q_PROPERTY(bool showsTriangle READ showsTriangle NOTIFY changed)
    Q_PROPERTY(QString triangleToken READ triangleToken NOTIFY changed)
    Q_PROPERTY(QString triangleSymbol READ triangleSymbol CONSTANT)
public:
    explicit PelkCreditsHeaderPillPresenter(QObject *parent = nullptr);

    PelkCreditsHeaderPillUIState *uiState() const { return m_uiState; }
    void setUiState(PelkCreditsHeaderPillUIState *state);

    QString label() const;
    QString tooltip() const;
    QString dotToken() const;
    QString borderToken() const;
    double borderOpacity() const;
    bool showsTriangle() const;
    QString triangleToken() const;
    static QString triangleSymbol() { return QStringLiteral("exclamationmark.triangle.fill"); }

    Q_INVOKABLE void togglePopover();

Q_SIGNALS:
    void uiStateChanged();

private:
    QString balanceText() const;

    QPointer<PelkCreditsHeaderPillUIState> m_uiState;
};
