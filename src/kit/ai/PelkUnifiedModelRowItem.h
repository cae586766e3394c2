#pragma once
// One row of the model picker: a gateway-managed model, a model found on a
// local server that the catalogue does not know, or a catalogue model.

#include "ai/PelkAIModelFilterCategory.h"
#include "cloud/PelkAIModelPricing.h"
#include "cloud/PelkAIRamFit.h"

#include <QString>
#include <QStringList>

#include <optional>

struct PelkUnifiedModelRowItem {
    QString id;
    QString apiModelId;
    QString displayName;
    QString providerId;
    QString vendor;
    bool isQuespoOnManaged = false;
    bool isManagedAutoRouter = false;
    bool isLocal = false;
    bool isInstalledLocally = false;
    qint64 contextWindow = 0;
    std::optional<PelkAIModelPricing> pricing;
    std::optional<double> minRamGb;
    std::optional<double> recommendedRamGb;
    std::optional<qint64> localSizeBytes;
    PelkAIRamFit ramFit = PelkAIRamFit::cloud;
    bool supportsVision = false;
    bool supportsReasoning = false;
    bool supportsTools = false;
    QString summaryText;
    QStringList tags;
    qint64 sortPriority = 0;
    std::optional<QString> ollamaTag;

    // The category first; then the trimmed, lower-cased query as a substring
    // of the name, API id, vendor, provider, summary or a tag (never the id).
    bool matches(PelkAIModelFilterCategory category, const QString &query) const;
    // The same with the query already trimmed and lower-cased, for filtering
    // a whole list on one keystroke.
    bool matchesPrepared(PelkAIModelFilterCategory category, const QString &loweredQuery) const;
    static QString preparedQuery(const QString &query);
    // The searched texts lower-cased once (name, API id, vendor, provider,
    // summary, tags), so a keystroke only scans them.
    QStringList searchFields() const;
    bool admits(PelkAIModelFilterCategory category) const;
    static bool fieldsContain(const QStringList &loweredFields, const QString &loweredQuery);

    bool operator==(const PelkUnifiedModelRowItem &) const = default;
};
