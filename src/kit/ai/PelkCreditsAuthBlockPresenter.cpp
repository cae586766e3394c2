/*
 * Decides what the sign-in block shows and carries out its actions. Visibility and wording come
 * from two sources: the account snapshot says whether a sign-in is running and of which kind, and
 * the optional uiState says which parts are unfolded. Actions go to the store or open a page, and
 * they test their own conditions again, because an invokable can be called whatever the view
 * shows. Without a uiState the folds read as closed and the toggles do nothing.
 */
#include "ai/PelkCreditsAuthBlockPresenter.h"

#include "ai/PelkCreditsUIFormatter.h"
#include "cloud/PelkCreditsAccountManager.h"
#include "cloud/PelkCreditsAccountStore.h"

#include <QClipboard>
#include <QGuiApplication>

PelkCreditsAuthBlockPresenter::PelkCreditsAuthBlockPresenter(QObject *parent)
    : PelkCreditsPresenter(parent), m_clipboard([](const QString &text) {
          // The clipboard is looked up at each copy, not at construction, and the copy is skipped
          // when there is none.
          if (QClipboard *clipboard = QGuiApplication::clipboard()) {
              clipboard->clear();
              clipboard->setText(text);
          }
      })
{
}

void PelkCreditsAuthBlockPresenter::setUiState(PelkCreditsAuthUIState *state)
{
    if (adoptState(m_uiState, state))
        Q_EMIT uiStateChanged();
}

QString PelkCreditsAuthBlockPresenter::switchText() const
{
    return t(QStringLiteral("Switch Account"), QStringLiteral("Hesap Değiştir"));
}

QString PelkCreditsAuthBlockPresenter::switchChevron() const
{
    return m_uiState && m_uiState->showReconnectOptions() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
}

bool PelkCreditsAuthBlockPresenter::showsOptions() const
{
    // Signed out, the options are always visible; signed in, they wait for the switch-account fold
    // to be opened.
    return !snapshot().isSignedIn || (m_uiState && m_uiState->showReconnectOptions());
}

QString PelkCreditsAuthBlockPresenter::browserText() const
{
    return t(QStringLiteral("Sign In via Browser ↗"), QStringLiteral("Tarayıcı Üzerinden Giriş Yap ↗"));
}

QString PelkCreditsAuthBlockPresenter::progressText() const
{
    // A pending device sign-in picks the device wording; otherwise the browser wording is
    // returned, even when no sign-in is running, so the view relies on showsProgress.
    if (snapshot().pendingDeviceSignIn)
        return t(QStringLiteral("Waiting for device approval in browser…"), QStringLiteral("Tarayıcıda cihaz onayı bekleniyor…"));
    return t(QStringLiteral("Complete sign-in in your browser…"), QStringLiteral("Tarayıcıda oturum açmayı tamamlayın…"));
}

bool PelkCreditsAuthBlockPresenter::showsOpenBrowser() const
{
    const auto &s = snapshot();
    // pendingConnectURL has to be tested before it is dereferenced for isOpenableWebURL. A device
    // sign-in hides this button, as it has its own page to open.
    return s.isSigningIn && !s.pendingDeviceSignIn && s.pendingConnectURL
           && PelkCreditsAccountManager::isOpenableWebURL(*s.pendingConnectURL);
}

QString PelkCreditsAuthBlockPresenter::openBrowserText() const
{
    return t(QStringLiteral("Open Browser ↗"), QStringLiteral("Tarayıcıda Aç ↗"));
}

QString PelkCreditsAuthBlockPresenter::cancelText() const
{
    return t(QStringLiteral("Cancel"), QStringLiteral("İptal"));
}

QString PelkCreditsAuthBlockPresenter::userCode() const
{
    return snapshot().pendingDeviceSignIn ? snapshot().pendingDeviceSignIn->userCode : QString();
}

QString PelkCreditsAuthBlockPresenter::copyText() const
{
    return m_uiState && m_uiState->copiedCode() ? t(QStringLiteral("Copied"), QStringLiteral("Kopyalandı"))
                                                : t(QStringLiteral("Copy"), QStringLiteral("Kopyala"));
}

QString PelkCreditsAuthBlockPresenter::openDevicePageText() const
{
    return t(QStringLiteral("Open ↗"), QStringLiteral("Aç ↗"));
}

QString PelkCreditsAuthBlockPresenter::otherOptionsText() const
{
    return t(QStringLiteral("Other sign-in options (Device Code, Connection Code)"),
             QStringLiteral("Diğer giriş yöntemleri (Cihaz Kodu, Bağlantı Kodu)"));
}

QString PelkCreditsAuthBlockPresenter::otherOptionsChevron() const
{
    // Uses showsOtherOptions, so the chevron and the unfolded section cannot disagree.
    return showsOtherOptions() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
}

QString PelkCreditsAuthBlockPresenter::deviceCodeText() const
{
    return t(QStringLiteral("Device Code"), QStringLiteral("Cihaz Koduyla Bağlan"));
}

QString PelkCreditsAuthBlockPresenter::connectionCodeText() const
{
    return t(QStringLiteral("Connection Code"), QStringLiteral("Bağlantı Kodu Gir"));
}

QString PelkCreditsAuthBlockPresenter::tokenPlaceholder() const
{
    const QString host = PelkCreditsUIFormatter::portalHost();
    const QString prefix = QString::fromLatin1(PelkCreditsUIFormatter::connectionCodePrefix);
    return t(QStringLiteral("Paste ") + host + QStringLiteral(" connection code (") + prefix + QStringLiteral("…)…"),
             host + QStringLiteral(" bağlantı kodunu yapıştırın (") + prefix + QStringLiteral("…)…"));
}

QString PelkCreditsAuthBlockPresenter::saveText() const
{
    return t(QStringLiteral("Save"), QStringLiteral("Kaydet"));
}

bool PelkCreditsAuthBlockPresenter::saveEnabled() const
{
    // Input of nothing but whitespace keeps the button disabled. The trimming serves this test
    // only; saveManualToken passes the text on untrimmed.
    return m_uiState && !m_uiState->manualTokenInput().trimmed().isEmpty();
}

std::optional<QUrl> PelkCreditsAuthBlockPresenter::devicePageURL(const PelkDeviceSignInStart &start)
{
    for (const QString &text : {start.verificationURIComplete, start.verificationURI}) {
        // StrictMode makes a malformed address an invalid QUrl instead of having Qt repair it. The
        // loop then moves on to the plain address.
        const QUrl url(text, QUrl::StrictMode);
        if (PelkCreditsAccountManager::isOpenableWebURL(url))
            return url;
    }
    return std::nullopt;
}

std::optional<QUrl> PelkCreditsAuthBlockPresenter::devicePageURL() const
{
    return snapshot().pendingDeviceSignIn ? devicePageURL(*snapshot().pendingDeviceSignIn) : std::nullopt;
}

void PelkCreditsAuthBlockPresenter::toggleSwitchAccount()
{
    if (m_uiState)
        m_uiState->setShowReconnectOptions(!m_uiState->showReconnectOptions());
}

void PelkCreditsAuthBlockPresenter::toggleOtherOptions()
{
    if (m_uiState)
        m_uiState->setShowOtherOptions(!m_uiState->showOtherOptions());
}

void PelkCreditsAuthBlockPresenter::toggleManualToken()
{
    if (m_uiState)
        m_uiState->setShowManualToken(!m_uiState->showManualToken());
}

void PelkCreditsAuthBlockPresenter::startBrowserSignIn()
{
    // Repeats the button's condition, so a second call during a running sign-in does not reach the
    // store.
    if (store() && browserEnabled())
        store()->startOneClickSignIn();
}

void PelkCreditsAuthBlockPresenter::startDeviceSignIn()
{
    if (store() && deviceCodeEnabled())
        store()->startDeviceSignIn();
}

void PelkCreditsAuthBlockPresenter::cancelSignIn()
{
    if (store())
        store()->cancelPendingSignIn();
}

void PelkCreditsAuthBlockPresenter::openBrowser()
{
    // showsOpenBrowser is true only when pendingConnectURL holds a value, which the dereference
    // below depends on.
    if (showsOpenBrowser())
        openWebPage(*snapshot().pendingConnectURL);
}

void PelkCreditsAuthBlockPresenter::openDevicePage()
{
    if (const auto url = devicePageURL())
        openWebPage(*url);
}

void PelkCreditsAuthBlockPresenter::copyCode()
{
    // With no device sign-in pending, neither the clipboard nor the copied flag is touched.
    if (!showsDeviceCode())
        return;
    if (m_clipboard)
        m_clipboard(userCode());
    // Switches copyText from "Copy" to "Copied".
    if (m_uiState)
        m_uiState->setCopiedCode(true);
}

QFuture<bool> PelkCreditsAuthBlockPresenter::saveManualToken()
{
    // Callers get a finished future holding false, so they can chain on the result in either case.
    if (!store() || !m_uiState)
        return QtFuture::makeReadyFuture(false);
    // The state can be destroyed while the save is running, so the continuation holds a QPointer
    // that turns null. It also keeps to the state that supplied the code, even if uiState is
    // replaced meanwhile.
    QPointer<PelkCreditsAuthUIState> state = m_uiState;
    // With this object as context, the continuation runs in its thread, and does not run once the
    // object is destroyed.
    return store()->saveManualToken(m_uiState->manualTokenInput()).then(this, [state](bool saved) {
        // A failed save leaves the typed code and the open folds as they were, so the user can
        // correct and retry.
        if (saved && state) {
            state->setManualTokenInput({});
            state->setShowManualToken(false);
            state->setShowOtherOptions(false);
            state->setShowReconnectOptions(false);
        }
        return saved;
    });
}
