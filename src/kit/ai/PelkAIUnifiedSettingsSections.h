#pragma once
// The AI settings card's four sections, each a presenter of its own over the
// card's state: a change that touches one section announces that section
// only, so its view re-reads only its own bindings.

#include "ai/PelkAIModelRowListModel.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class PelkAIUnifiedSettingsPresenter;

// What every section is: a view of the card it belongs to, announcing
// `changed` when anything it shows may read differently.
class PelkAISettingsSection : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit PelkAISettingsSection(const PelkAIUnifiedSettingsPresenter &card) : m_card(card) {}

Q_SIGNALS:
    void changed();

protected:
    const PelkAIUnifiedSettingsPresenter &m_card;
};

// The quick picks: the recommended tiles and the active model.
class PelkAIQuickPickSection final : public PelkAISettingsSection {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by PelkAIUnifiedSettingsPresenter")
    Q_PROPERTY(QString quickPicksTitle READ quickPicksTitle NOTIFY changed)
    Q_PROPERTY(QString quickPicksSubtitle READ quickPicksSubtitle NOTIFY changed)
    Q_PROPERTY(QString activeBadgeText READ activeBadgeText NOTIFY changed)
    Q_PROPERTY(PelkAIQuickPickListModel *quickPicks READ quickPicks CONSTANT)
public:
    explicit PelkAIQuickPickSection(const PelkAIUnifiedSettingsPresenter &card);

    QString quickPicksTitle() const;
    QString quickPicksSubtitle() const;
    QString activeBadgeText() const;
    PelkAIQuickPickListModel *quickPicks() const { return m_quickPicks; }

private:
    PelkAIQuickPickListModel *m_quickPicks;
};

// The model list: the search, the category chips and the filtered rows.
class PelkAIModelSection final : public PelkAISettingsSection {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by PelkAIUnifiedSettingsPresenter")
    Q_PROPERTY(QString allModelsTitle READ allModelsTitle NOTIFY changed)
    Q_PROPERTY(QString searchPlaceholder READ searchPlaceholder NOTIFY changed)
    Q_PROPERTY(bool showsSearchClear READ showsSearchClear NOTIFY changed)
    // [{raw, title, selected}] in the chips' order.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY changed)
    Q_PROPERTY(PelkAIModelRowListModel *models READ models CONSTANT)
    Q_PROPERTY(QString noModelsText READ noModelsText NOTIFY changed)
    Q_PROPERTY(QString recommendedChipText READ recommendedChipText NOTIFY changed)
    Q_PROPERTY(QString readyChipText READ readyChipText NOTIFY changed)
public:
    explicit PelkAIModelSection(const PelkAIUnifiedSettingsPresenter &card);

    QString allModelsTitle() const;
    QString searchPlaceholder() const;
    bool showsSearchClear() const;
    QVariantList categories() const;
    PelkAIModelRowListModel *models() const { return m_models; }
    QString noModelsText() const;
    QString recommendedChipText() const;
    QString readyChipText() const;

private:
    PelkAIModelRowListModel *m_models;
};

// The own key and provider: the provider tiles, the key field and the credits status.
class PelkAIOwnKeySection final : public PelkAISettingsSection {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by PelkAIUnifiedSettingsPresenter")
    Q_PROPERTY(QString ownKeyTitle READ ownKeyTitle NOTIFY changed)
    Q_PROPERTY(QString ownKeyIntro READ ownKeyIntro NOTIFY changed)
    Q_PROPERTY(bool showsConnectPelkMind READ showsConnectPelkMind NOTIFY changed)
    Q_PROPERTY(QString connectPelkMindText READ connectPelkMindText NOTIFY changed)
    // [{provider, title, subtitle, symbol, selected}] in the tiles' order.
    Q_PROPERTY(QVariantList providerTiles READ providerTiles NOTIFY changed)
    Q_PROPERTY(bool showsKeyBlock READ showsKeyBlock NOTIFY changed)
    Q_PROPERTY(QString keyLabel READ keyLabel NOTIFY changed)
    Q_PROPERTY(QString savedKeyLabel READ savedKeyLabel NOTIFY changed)
    Q_PROPERTY(QString keyPlaceholder READ keyPlaceholder NOTIFY changed)
    Q_PROPERTY(QString saveKeyText READ saveKeyText NOTIFY changed)
    Q_PROPERTY(bool canSaveKey READ canSaveKey NOTIFY changed)
    Q_PROPERTY(QString clearKeyText READ clearKeyText NOTIFY changed)
    Q_PROPERTY(bool showsClearKey READ showsClearKey NOTIFY changed)
    Q_PROPERTY(QColor keyFeedbackColor READ keyFeedbackColor NOTIFY changed)
    Q_PROPERTY(bool showsCreditsStatus READ showsCreditsStatus NOTIFY changed)
    Q_PROPERTY(QString creditsStatusText READ creditsStatusText NOTIFY changed)
    Q_PROPERTY(QString creditsStatusSymbol READ creditsStatusSymbol NOTIFY changed)
    Q_PROPERTY(QColor creditsStatusTint READ creditsStatusTint NOTIFY changed)
public:
    explicit PelkAIOwnKeySection(const PelkAIUnifiedSettingsPresenter &card);

    QString ownKeyTitle() const;
    QString ownKeyIntro() const;
    bool showsConnectPelkMind() const;
    QString connectPelkMindText() const;
    QVariantList providerTiles() const;
    bool showsKeyBlock() const;
    QString keyLabel() const;
    QString savedKeyLabel() const;
    QString keyPlaceholder() const;
    QString saveKeyText() const;
    bool canSaveKey() const;
    QString clearKeyText() const;
    bool showsClearKey() const;
    QColor keyFeedbackColor() const;
    bool showsCreditsStatus() const;
    QString creditsStatusText() const;
    QString creditsStatusSymbol() const;
    QColor creditsStatusTint() const;
};

// The advanced settings: catalogue sync and the manual endpoint and model.
class PelkAIAdvancedSection final : public PelkAISettingsSection {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by PelkAIUnifiedSettingsPresenter")
    Q_PROPERTY(QString advancedTitle READ advancedTitle NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY changed)
    Q_PROPERTY(QString updateText READ updateText NOTIFY changed)
    Q_PROPERTY(QString manualHeading READ manualHeading NOTIFY changed)
    Q_PROPERTY(QString endpointLabel READ endpointLabel NOTIFY changed)
    Q_PROPERTY(QString modelLabel READ modelLabel NOTIFY changed)
    Q_PROPERTY(QString endpointPlaceholder READ endpointPlaceholder NOTIFY changed)
    Q_PROPERTY(QString modelPlaceholder READ modelPlaceholder NOTIFY changed)
public:
    explicit PelkAIAdvancedSection(const PelkAIUnifiedSettingsPresenter &card);

    QString advancedTitle() const;
    QString statusLine() const;
    bool isSyncing() const;
    QString updateText() const;
    QString manualHeading() const;
    QString endpointLabel() const;
    QString modelLabel() const;
    QString endpointPlaceholder() const;
    QString modelPlaceholder() const;
};
