/*
 * Keeps a copy of the account store's state and announces each replacement through one changed
 * signal, on which the derived presenters' values are read again. A store signal runs
 * takeSnapshot(), then setSnapshot(), then changed; a language change emits changed and leaves the
 * snapshot alone. The store and the shown flag can arrive in either order, so both setStore() and
 * setShown() check whether an appearance refresh is due.
 */
#include "ai/PelkCreditsPresenter.h"

#include "cloud/PelkCreditsAccountManager.h"
#include "cloud/PelkCreditsAccountStore.h"
#include "localization/PelkLocalizationStore.h"

#include <QDesktopServices>

PelkCreditsPresenter::PelkCreditsPresenter(QObject *parent)
    : QObject(parent), m_urlOpener([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
}

void PelkCreditsPresenter::setStore(PelkCreditsAccountStore *store)
{
    if (store == m_store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store) {
        // A braced list needs one common type, so each signal here must have the same signature;
        // one with different arguments needs its own connect call.
        for (auto signal : {&PelkCreditsAccountStore::isSignedInChanged, &PelkCreditsAccountStore::profileChanged,
                            &PelkCreditsAccountStore::isRefreshingChanged, &PelkCreditsAccountStore::isSigningInChanged,
                            &PelkCreditsAccountStore::isSavingBudgetChanged,
                            &PelkCreditsAccountStore::pendingConnectURLChanged,
                            &PelkCreditsAccountStore::pendingDeviceSignInChanged,
                            &PelkCreditsAccountStore::lastErrorChanged})
            connect(store, signal, this, &PelkCreditsPresenter::takeSnapshot);
    }
    // Runs for a null store too, which resets the values to a default snapshot, and comes before
    // storeChanged so that listeners already read the new state.
    takeSnapshot();
    Q_EMIT storeChanged();
    // Covers a store assigned while the view is already shown, when setShown() had none to ask.
    if (m_shown && m_refreshesOnAppearance && store)
        m_appearanceRefresh = store->refreshIfStale(staleAfterSeconds);
}

PelkCreditsAccountStore *PelkCreditsPresenter::store() const
{
    return m_store;
}

QObject *PelkCreditsPresenter::storeObject() const
{
    return m_store;
}

void PelkCreditsPresenter::setStoreObject(QObject *store)
{
    setStore(qobject_cast<PelkCreditsAccountStore *>(store));
}

void PelkCreditsPresenter::setLanguageCode(const QString &code)
{
    if (code == m_languageCode)
        return;
    m_languageCode = code;
    Q_EMIT changed();
}

void PelkCreditsPresenter::setLanguageState(PelkLanguageAwareUIState *state)
{
    if (state == m_languageState)
        return;
    if (m_languageState)
        disconnect(m_languageState, nullptr, this, nullptr);
    m_languageState = state;
    if (state)
        connect(state, &PelkLanguageAwareUIState::languageRevisionChanged, this, &PelkCreditsPresenter::changed);
    Q_EMIT languageStateChanged();
    Q_EMIT changed();
}

PelkLanguage PelkCreditsPresenter::effectiveLanguage() const
{
    if (const auto chosen = PelkLanguage::fromRaw(m_languageCode))
        return *chosen;
    return PelkLanguage::current();
}

void PelkCreditsPresenter::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
    // One refresh check per appearance; the store decides whether the data
    // is old enough to reload.
    if (shown && m_refreshesOnAppearance && m_store)
        m_appearanceRefresh = m_store->refreshIfStale(staleAfterSeconds);
}

void PelkCreditsPresenter::setSnapshot(const PelkCreditsAccountSnapshot &snapshot)
{
    m_snapshot = snapshot;
    Q_EMIT changed();
}

void PelkCreditsPresenter::takeSnapshot()
{
    setSnapshot(m_store ? PelkCreditsAccountSnapshot::of(*m_store) : PelkCreditsAccountSnapshot());
}

bool PelkCreditsPresenter::openWebPage(const QUrl &url) const
{
    // The result tells whether the URL reached the opener, not whether a browser opened it.
    if (!PelkCreditsAccountManager::isOpenableWebURL(url) || !m_urlOpener)
        return false;
    m_urlOpener(url);
    return true;
}

QString PelkCreditsPresenter::t(const QString &en, const QString &tr) const
{
    return pelkText(en, tr, effectiveLanguage());
}
