#pragma once
// The model picker's rows, kept for as long as their inputs hold: they are
// rebuilt when the catalogue store publishes another document or other
// discovered models, or when the language changes, never on a redraw.
// Filtering runs over the kept rows.

#include "ai/PelkUnifiedCatalogBuilder.h"

#include <QObject>
#include <QPointer>

#include <functional>

class PelkAIModelCatalogStore;

class PelkUnifiedModelRows : public QObject {
    Q_OBJECT
public:
    using HostMemory = std::function<double()>;

    // Without `hostMemory` the rows use this machine's installed memory.
    explicit PelkUnifiedModelRows(PelkAIModelCatalogStore &store, PelkLanguage language, HostMemory hostMemory = {},
                                  QObject *parent = nullptr);

    void setLanguage(PelkLanguage language);
    const QList<PelkUnifiedModelRowItem> &rows() const { return m_rows; }
    QList<PelkUnifiedModelRowItem> filtered(PelkAIModelFilterCategory category, const QString &query) const;
    // How many times the rows were built (they are built once on creation).
    int buildCount() const { return m_buildCount; }

Q_SIGNALS:
    void rowsChanged();

private:
    void rebuild();

    QPointer<PelkAIModelCatalogStore> m_store;
    PelkLanguage m_language;
    HostMemory m_hostMemory;
    QList<PelkUnifiedModelRowItem> m_rows;
    QList<QStringList> m_searchFields; // per row, lower-cased once per build
    int m_buildCount = 0;
};
