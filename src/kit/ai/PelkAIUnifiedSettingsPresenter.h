#pragma once
// The AI settings card: the host's chat configuration (replaced whole, never
// edited in place), the credits and catalogue stores it observes, the host's
// key callbacks and its accent colour, and every text, row and action of the
// quick picks, the model list, the own-key section and the advanced
// settings. Each of those four sections reads through a sub-presenter of
// its own (PelkAIUnifiedSettingsSections.h) with its own change signal; the
// card keeps the configuration, the stores and the actions. The credits
// section has a presenter of its own.
//
// Rows are rebuilt once per change of the catalogue or the language; the
// filtered list once per change of the query or the category. Each time the
// card is shown it refreshes stale account data and then the catalogue;
// hiding the card drops what is left of that chain.

#include "ai/PelkAIModelRowListModel.h"
#include "ai/PelkAIUnifiedSettings.h"
#include "ai/PelkAIUnifiedSettingsSections.h"
#include "ai/PelkAIUnifiedSettingsUIState.h"
#include "ai/PelkUnifiedModelRows.h"
#include "cloud/PelkAIConfig.h"
#include "localization/PelkLanguage.h"

#include <QColor>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <memory>

class PelkAIModelCatalogStore;
class PelkCreditsAccountStore;

class PelkAIUnifiedSettingsPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PelkAIUnifiedSettingsUIState *uiState READ uiState WRITE setUiState NOTIFY uiStateChanged)
    // A language code; empty follows the interface language.
    Q_PROPERTY(QString language READ languageCode WRITE setLanguageCode NOTIFY changed)
    Q_PROPERTY(QString effectiveLanguage READ effectiveLanguageCode NOTIFY changed)
    Q_PROPERTY(QObject *creditsStore READ creditsStoreObject WRITE setCreditsStoreObject NOTIFY storesChanged)
    Q_PROPERTY(QObject *catalogStore READ catalogStoreObject WRITE setCatalogStoreObject NOTIFY storesChanged)
    Q_PROPERTY(QColor accentColor READ accentColor WRITE setAccentColor NOTIFY changed)
    Q_PROPERTY(bool hasSavedAPIKey READ hasSavedAPIKey WRITE setHasSavedAPIKey NOTIFY changed)
    // While true the card is on screen.
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)

    // The configuration, for the fields and tiles.
    Q_PROPERTY(QString provider READ providerRaw NOTIFY configChanged)
    Q_PROPERTY(QString endpointText READ endpointText NOTIFY configChanged)
    Q_PROPERTY(QString modelText READ modelText NOTIFY configChanged)

    // The card's sections, each with its own change signal.
    Q_PROPERTY(PelkAIQuickPickSection *quickPickSection READ quickPickSection CONSTANT)
    Q_PROPERTY(PelkAIModelSection *modelSection READ modelSection CONSTANT)
    Q_PROPERTY(PelkAIOwnKeySection *ownKeySection READ ownKeySection CONSTANT)
    Q_PROPERTY(PelkAIAdvancedSection *advancedSection READ advancedSection CONSTANT)




public:
    // True when the key was stored (or removed).
    using SaveKey = std::function<bool(const QString &key)>;
    using ClearKey = std::function<bool()>;
    using Action = std::function<void()>;

    explicit PelkAIUnifiedSettingsPresenter(QObject *parent = nullptr);
    ~PelkAIUnifiedSettingsPresenter() override;

    PelkAIUnifiedSettingsUIState *uiState() const { return m_uiState; }
    void setUiState(PelkAIUnifiedSettingsUIState *state);
    QString languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString &code);
    PelkLanguage effectiveLanguage() const;
    QString effectiveLanguageCode() const { return effectiveLanguage().rawValue(); }
    PelkCreditsAccountStore *creditsStore() const;
    void setCreditsStore(PelkCreditsAccountStore *store);
    QObject *creditsStoreObject() const;
    void setCreditsStoreObject(QObject *store);
    PelkAIModelCatalogStore *catalogStore() const;
    void setCatalogStore(PelkAIModelCatalogStore *store);
    QObject *catalogStoreObject() const;
    void setCatalogStoreObject(QObject *store);
    QColor accentColor() const { return m_accentColor; }
    void setAccentColor(const QColor &color);
    bool hasSavedAPIKey() const { return m_hasSavedAPIKey; }
    void setHasSavedAPIKey(bool value);
    bool isShown() const { return m_shown; }
    void setShown(bool shown);

    // The host's callbacks. Without a clear action there is no Clear
    // button; without a connect action no "Connect PelkMind".
    void setOnSaveAPIKey(SaveKey callback) { m_onSaveAPIKey = std::move(callback); }
    void setOnClearAPIKey(ClearKey callback);
    void setOnConnectPelkMind(Action callback);
    // The machine's memory for the rows' memory fit (tests pin it).
    void setHostMemory(PelkUnifiedModelRows::HostMemory memory);

    // The two-way binding: the host sets it, the card replaces it whole and
    // announces that with configChanged.
    const PelkAIConfig &config() const { return m_config; }
    void setConfig(const PelkAIConfig &config);

    QString t(const QString &en, const QString &tr) const;
    // A colour token name, or "accent".
    QColor tint(const QString &token, double opacity = 1.0) const;
    Q_INVOKABLE static QString chevron(bool expanded);
    // The colour at `opacity` of its own opacity.
    Q_INVOKABLE static QColor faded(const QColor &color, double opacity);

    QString providerRaw() const { return m_config.provider.rawValue(); }
    QString endpointText() const { return m_config.endpointURL; }
    QString modelText() const { return m_config.model; }

    PelkAIQuickPickSection *quickPickSection() const { return m_quickPickSection; }
    PelkAIModelSection *modelSection() const { return m_modelSection; }
    PelkAIOwnKeySection *ownKeySection() const { return m_ownKeySection; }
    PelkAIAdvancedSection *advancedSection() const { return m_advancedSection; }
    // Whether the host gave a clear (connect) action.
    bool hasClearAction() const { return bool(m_onClearAPIKey); }
    bool hasConnectAction() const { return bool(m_onConnectPelkMind); }


    // Every row of the card, in the builder's order.
    QList<PelkUnifiedModelRowItem> allRows() const;



    // A model row by id (from the list) or a quick-pick tile by place.
    Q_INVOKABLE void selectRow(const QString &rowId);
    Q_INVOKABLE void selectQuickPick(int index);
    Q_INVOKABLE void selectProvider(const QString &providerRaw);
    void selectProvider(PelkAIProvider provider);
    Q_INVOKABLE void selectCategory(const QString &raw);
    Q_INVOKABLE void clearSearch();
    // Whether the host stored (removed) the key.
    Q_INVOKABLE bool saveAPIKey();
    Q_INVOKABLE bool clearAPIKey();
    Q_INVOKABLE void connectPelkMind();
    Q_INVOKABLE void updateModelList();
    Q_INVOKABLE void setEndpointText(const QString &text);
    Q_INVOKABLE void setModelText(const QString &text);

    // How many times the filter ran (once per query, category or row change).
    int filterCount() const { return m_filterCount; }

    static constexpr double staleAfterSeconds = 300;

Q_SIGNALS:
    void changed();
    void configChanged();
    void uiStateChanged();
    void storesChanged();
    void shownChanged();

private:
    // The store's catalogue, or an empty one once the store is gone.
    PelkAIModelCatalogDocument catalogDocument() const;
    void replaceConfig(const PelkAIConfig &config);
    void attachRows();
    void languageMaybeChanged();
    void refilter();
    void presentRows();
    void presentQuickPicks();
    void startAppearance();
    // Every section and the card's own properties: the language or the UI
    // state changed under all of them.
    void announceEverything();
    void announceRowsChanged();
    std::array<QObject *, 4> sections() const;
    void disconnectFrom(QObject *sender);

    QPointer<PelkAIUnifiedSettingsUIState> m_uiState;
    QPointer<PelkCreditsAccountStore> m_creditsStore;
    QPointer<PelkAIModelCatalogStore> m_catalogStore;
    std::unique_ptr<PelkUnifiedModelRows> m_rows;
    PelkUnifiedModelRows::HostMemory m_hostMemory;
    QString m_languageCode;
    PelkLanguage m_rowsLanguage;
    QColor m_accentColor;
    bool m_hasSavedAPIKey = false;
    bool m_shown = false;
    quint64 m_appearance = 0;
    PelkAIConfig m_config;
    SaveKey m_onSaveAPIKey;
    ClearKey m_onClearAPIKey;
    Action m_onConnectPelkMind;
    QList<PelkUnifiedModelRowItem> m_filtered;
    QList<PelkAIUnifiedSettings::QuickPick> m_picks;
    PelkAIQuickPickSection *m_quickPickSection;
    PelkAIModelSection *m_modelSection;
    PelkAIOwnKeySection *m_ownKeySection;
    PelkAIAdvancedSection *m_advancedSection;
    int m_filterCount = 0;
};
