/*
 * Declares the QML face of the sign-in block: read-only properties computed on demand, a
 * replaceable uiState, and invokable actions. The small inline getters hold the basic conditions,
 * and the larger rules and the action guards build on them. The fold flags are written to uiState,
 * while sign-in progress is read from the snapshot, so this class keeps no copy of either.
 */
#pragma once
// The sign-in block: the browser sign-in, its progress with "Open Browser"
// and "Cancel", the device code with "Copy" and "Open", the other options
// (device code, pasted connection code) and, once signed in, the "Switch
// Account" disclosure over the same options. Pages open only when they are
// http(s) addresses; the clipboard is injected.

#include "ai/PelkCreditsAuthUIState.h"
#include "ai/PelkCreditsPresenter.h"

#include <optional>

// Nearly all properties notify through changed, including those computed from uiState's flags.
// uiStateChanged covers only the uiState property itself.
class PelkCreditsAuthBlockPresenter : public PelkCreditsPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PelkCreditsAuthUIState *uiState READ uiState WRITE setUiState NOTIFY uiStateChanged)
    Q_PROPERTY(bool showsSwitchAccount READ showsSwitchAccount NOTIFY changed)
    Q_PROPERTY(QString switchText READ switchText NOTIFY changed)
    Q_PROPERTY(QString switchChevron READ switchChevron NOTIFY changed)
    Q_PROPERTY(bool showsOptions READ showsOptions NOTIFY changed)
    Q_PROPERTY(QString browserText READ browserText NOTIFY changed)
    Q_PROPERTY(QString browserSymbol READ browserSymbol CONSTANT)
    Q_PROPERTY(bool browserEnabled READ browserEnabled NOTIFY changed)
    Q_PROPERTY(bool browserShowsSpinner READ browserShowsSpinner NOTIFY changed)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(bool showsOpenBrowser READ showsOpenBrowser NOTIFY changed)
    Q_PROPERTY(QString openBrowserText READ openBrowserText NOTIFY changed)
    Q_PROPERTY(QString cancelText READ cancelText NOTIFY changed)
    Q_PROPERTY(bool showsDeviceCode READ showsDeviceCode NOTIFY changed)
    Q_PROPERTY(QString userCode READ userCode NOTIFY changed)
    Q_PROPERTY(QString copyText READ copyText NOTIFY changed)
    Q_PROPERTY(bool showsOpenDevicePage READ showsOpenDevicePage NOTIFY changed)
    Q_PROPERTY(QString openDevicePageText READ openDevicePageText NOTIFY changed)
    Q_PROPERTY(QString otherOptionsText READ otherOptionsText NOTIFY changed)
    Q_PROPERTY(QString otherOptionsChevron READ otherOptionsChevron NOTIFY changed)
    Q_PROPERTY(bool showsOtherOptions READ showsOtherOptions NOTIFY changed)
    Q_PROPERTY(QString deviceCodeText READ deviceCodeText NOTIFY changed)
    Q_PROPERTY(QString deviceCodeSymbol READ deviceCodeSymbol CONSTANT)
    Q_PROPERTY(bool deviceCodeEnabled READ deviceCodeEnabled NOTIFY changed)
    Q_PROPERTY(QString connectionCodeText READ connectionCodeText NOTIFY changed)
    Q_PROPERTY(QString connectionCodeSymbol READ connectionCodeSymbol CONSTANT)
    Q_PROPERTY(bool connectionCodeActive READ showsManualToken NOTIFY changed)
    Q_PROPERTY(bool showsManualToken READ showsManualToken NOTIFY changed)
    Q_PROPERTY(QString tokenPlaceholder READ tokenPlaceholder NOTIFY changed)
    Q_PROPERTY(QString saveText READ saveText NOTIFY changed)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)
public:
    using ClipboardWriter = std::function<void(const QString &)>;

    // Installs the system clipboard writer, so setClipboardWriter is needed only to replace it.
    explicit PelkCreditsAuthBlockPresenter(QObject *parent = nullptr);

    // Null until a state is set, and again after that state is destroyed.
    PelkCreditsAuthUIState *uiState() const { return m_uiState; }
    void setUiState(PelkCreditsAuthUIState *state);
    // Replaces the system clipboard (cleared, then given the plain text).
    void setClipboardWriter(ClipboardWriter writer) { m_clipboard = std::move(writer); }

    bool showsSwitchAccount() const { return snapshot().isSignedIn; }
    QString switchText() const;
    QString switchChevron() const;
    bool showsOptions() const;
    QString browserText() const;
    static QString browserSymbol() { return QStringLiteral("safari"); }
    // Any running sign-in disables this, whether it was started by browser or by device code;
    // deviceCodeEnabled applies the same rule.
    bool browserEnabled() const { return !snapshot().isSigningIn; }
    // The spinner belongs to the browser flow alone. During a device sign-in the button is
    // disabled without one, and the progress text remains.
    bool browserShowsSpinner() const { return snapshot().isSigningIn && !snapshot().pendingDeviceSignIn; }
    bool showsProgress() const { return snapshot().isSigningIn; }
    QString progressText() const;
    bool showsOpenBrowser() const;
    QString openBrowserText() const;
    QString cancelText() const;
    // Depends only on the pending device sign-in, not on isSigningIn; copyCode uses it as its
    // guard.
    bool showsDeviceCode() const { return snapshot().pendingDeviceSignIn.has_value(); }
    QString userCode() const;
    QString copyText() const;
    // Goes through the same address check as openDevicePage, so the button appears just when there
    // is a page to open.
    bool showsOpenDevicePage() const { return devicePageURL().has_value(); }
    QString openDevicePageText() const;
    QString otherOptionsText() const;
    QString otherOptionsChevron() const;
    // A missing uiState counts as folded.
    bool showsOtherOptions() const { return m_uiState && m_uiState->showOtherOptions(); }
    QString deviceCodeText() const;
    static QString deviceCodeSymbol() { return QStringLiteral("qrcode"); }
    bool deviceCodeEnabled() const { return !snapshot().isSigningIn; }
    QString connectionCodeText() const;
    static QString connectionCodeSymbol() { return QStringLiteral("key.fill"); }
    // The outer fold must be open too, and testing it first ensures that m_uiState is not null
    // when dereferenced. Closing the outer fold hides the field but keeps its flag, so reopening
    // brings the field back.
    bool showsManualToken() const { return showsOtherOptions() && m_uiState->showManualToken(); }
    QString tokenPlaceholder() const;
    QString saveText() const;
    bool saveEnabled() const;

    // The page of a running device sign-in: the complete address when it is
    // an http(s) page, else the plain one when that is; else none.
    std::optional<QUrl> devicePageURL() const;
    // Works from its argument alone, so the choice of address can be exercised without a snapshot.
    static std::optional<QUrl> devicePageURL(const PelkDeviceSignInStart &start);

    // The toggles flip the flag in uiState, not in this object, and do nothing when there is none.
    Q_INVOKABLE void toggleSwitchAccount();
    Q_INVOKABLE void toggleOtherOptions();
    Q_INVOKABLE void toggleManualToken();
    Q_INVOKABLE void startBrowserSignIn();
    Q_INVOKABLE void startDeviceSignIn();
    // Unlike the start actions this has no sign-in check of its own; it needs only a store.
    Q_INVOKABLE void cancelSignIn();
    Q_INVOKABLE void openBrowser();
    Q_INVOKABLE void openDevicePage();
    Q_INVOKABLE void copyCode();
    // Hands the code to the store as typed; on success the block folds up.
    QFuture<bool> saveManualToken();
    // Drops the future, for callers such as QML handlers that need no result. They see a success
    // through the cleared input and closed folds.
    Q_INVOKABLE void requestSaveManualToken() { saveManualToken(); }

Q_SIGNALS:
    // Emitted when another state object is adopted, not when a flag inside the current one
    // changes.
    void uiStateChanged();

private:
    // Not owned: the pointer turns null by itself when the state is destroyed, hence the null
    // tests around its uses.
    QPointer<PelkCreditsAuthUIState> m_uiState;
    // May be set to an empty function; copyCode tests it before calling.
    ClipboardWriter m_clipboard;
};
