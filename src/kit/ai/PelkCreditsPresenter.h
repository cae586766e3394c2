#pragma once
// The common ground of the credits views' presenters: the observed account
// store, the language the texts are resolved in, and one change signal for
// every ready value. Public views (pill, wallet) take a language override and
// their language-aware state; embedded blocks get a concrete language from
// their host. Values are computed from the store's snapshot on each read.

#include "ai/PelkCreditsAccountSnapshot.h"
#include "ai/PelkLanguageAwareUIState.h"
#include "localization/PelkLanguage.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class PelkCreditsAccountStore;

class PelkCreditsPresenter : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QObject *store READ storeObject WRITE setStoreObject NOTIFY storeChanged)
    // A language code; empty means the current interface language.
    Q_PROPERTY(QString language READ languageCode WRITE setLanguageCode NOTIFY changed)
    Q_PROPERTY(PelkLanguageAwareUIState *languageState READ languageState WRITE setLanguageState NOTIFY languageStateChanged)
    // The language every text is in, for the blocks a view embeds.
    Q_PROPERTY(QString effectiveLanguage READ effectiveLanguageCode NOTIFY changed)
    // While true the view is on screen; each appearance may refresh the account.
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
public:
    using URLOpener = std::function<void(const QUrl &)>;

    explicit PelkCreditsPresenter(QObject *parent = nullptr);

    PelkCreditsAccountStore *store() const;
    void setStore(PelkCreditsAccountStore *store);
    QObject *storeObject() const;
    void setStoreObject(QObject *store);

    QString languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString &code);
    void setLanguage(PelkLanguage language) { setLanguageCode(language.rawValue()); }
    PelkLanguageAwareUIState *languageState() const { return m_languageState; }
    void setLanguageState(PelkLanguageAwareUIState *state);

    // The override (or the host's language), else the current one; an
    // unknown code counts as none.
    PelkLanguage effectiveLanguage() const;
    QString effectiveLanguageCode() const { return effectiveLanguage().rawValue(); }

    bool isShown() const { return m_shown; }
    void setShown(bool shown);
    // Whether appearing asks the store for a refresh (the pill and the
    // wallet do; embedded blocks don't).
    void setRefreshesOnAppearance(bool value) { m_refreshesOnAppearance = value; }

    // The state the values are computed from; replaced by every change of
    // the store. Tests set it directly.
    const PelkCreditsAccountSnapshot &snapshot() const { return m_snapshot; }
    void setSnapshot(const PelkCreditsAccountSnapshot &snapshot);

    // Opens web pages; only http(s) addresses with a host get through.
    void setURLOpener(URLOpener opener) { m_urlOpener = std::move(opener); }
    bool openWebPage(const QUrl &url) const;

    // English and Turkish, composed with their values, resolved whole.
    QString t(const QString &en, const QString &tr) const;

    // The age after which an appearance refreshes the account.
    static constexpr double staleAfterSeconds = 300;

Q_SIGNALS:
    void changed();
    void storeChanged();
    void languageStateChanged();
    void shownChanged();

protected:
    // Swaps the observed view state; its changes become this presenter's.
    template <typename State>
    bool adoptState(QPointer<State> &slot, State *state)
    {
        if (state == slot)
            return false;
        if (slot)
            disconnect(slot, nullptr, this, nullptr);
        slot = state;
        if (state)
            connect(state, &State::changed, this, &PelkCreditsPresenter::changed);
        Q_EMIT changed();
        return true;
    }

private:
    void takeSnapshot();

    QPointer<PelkCreditsAccountStore> m_store;
    QPointer<PelkLanguageAwareUIState> m_languageState;
    QString m_languageCode;
    PelkCreditsAccountSnapshot m_snapshot;
    bool m_shown = false;
    bool m_refreshesOnAppearance = false;
    URLOpener m_urlOpener;
    QFuture<void> m_appearanceRefresh;
};
