#pragma once
// The caps editor: its header, the two cap fields with their labels, the
// message line and the save and clear buttons, over the editor's own state.
// Saving and clearing go through the account store; what they report comes
// back into the state only while it still exists.

#include "ai/PelkBudgetEditorUIState.h"
#include "ai/PelkCreditsPresenter.h"

class PelkAppBudgetEditorPresenter : public PelkCreditsPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PelkBudgetEditorUIState *uiState READ uiState WRITE setUiState NOTIFY uiStateChanged)
    Q_PROPERTY(QString chevronSymbol READ chevronSymbol NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString toggleText READ toggleText NOTIFY changed)
    Q_PROPERTY(bool isExpanded READ isExpanded NOTIFY changed)
    // Set by a host whose own disclosure row opens the editor (the AI
    // settings card): the block then opens at once and shows no header, so
    // one click shows the fields instead of a second row to open.
    Q_PROPERTY(bool openedByHost READ isOpenedByHost WRITE setOpenedByHost NOTIFY changed)
    Q_PROPERTY(bool showsHeader READ showsHeader NOTIFY changed)
    Q_PROPERTY(QString dailyLabel READ dailyLabel NOTIFY changed)
    Q_PROPERTY(QString monthlyLabel READ monthlyLabel NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    // The validation message, else the saved notice, else empty.
    Q_PROPERTY(QString messageText READ messageText NOTIFY changed)
    Q_PROPERTY(QString messageToken READ messageToken NOTIFY changed)
    Q_PROPERTY(QString saveText READ saveText NOTIFY changed)
    Q_PROPERTY(QString clearText READ clearText NOTIFY changed)
    Q_PROPERTY(bool showsClear READ showsClear NOTIFY changed)
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY changed)
    Q_PROPERTY(bool buttonsEnabled READ buttonsEnabled NOTIFY changed)
public:
    explicit PelkAppBudgetEditorPresenter(QObject *parent = nullptr);

    PelkBudgetEditorUIState *uiState() const { return m_uiState; }
    void setUiState(PelkBudgetEditorUIState *state);

    QString chevronSymbol() const;
    QString title() const;
    QString toggleText() const;
    bool isExpanded() const { return m_uiState && m_uiState->isExpanded(); }
    bool isOpenedByHost() const { return m_openedByHost; }
    void setOpenedByHost(bool value);
    bool showsHeader() const { return !m_openedByHost; }
    QString dailyLabel() const;
    QString monthlyLabel() const;
    QString placeholder() const;
    QString messageText() const;
    QString messageToken() const;
    QString saveText() const;
    QString clearText() const;
    bool showsClear() const;
    bool showsSpinner() const { return snapshot().isSavingBudget; }
    bool buttonsEnabled() const { return !snapshot().isSavingBudget; }

    // Opening fills the fields from the current budget and clears both messages.
    Q_INVOKABLE void toggle();
    // The fields are checked first: a rejected one shows the message and
    // nothing is sent. Returns the store's answer (false at once when refused).
    QFuture<bool> save();
    QFuture<bool> clear();
    // QML cannot hold futures; these start the same work.
    Q_INVOKABLE void requestSave() { save(); }
    Q_INVOKABLE void requestClear() { clear(); }

    QString validationMessage() const;
    QString savedMessage() const;
    QString removedMessage() const;

Q_SIGNALS:
    void uiStateChanged();

private:
    // Opens the panel, as the header would, once a host-opened block has
    // both its state and its store.
    void openForHost();

    QPointer<PelkBudgetEditorUIState> m_uiState;
    bool m_openedByHost = false;
};
