/*
 * Declares value types for model rows and quick-pick tiles, with a read-only list model for each.
 * The caller builds a complete list and passes it to the setter, and the field-by-field equality
 * of the value types decides which rows count as changed. QML reads the fields through roles and
 * follows the size through the count property.
 */
#pragma once
// The AI settings card's model list and quick-pick tiles as ready rows.
// Replacing the rows with the same ids in the same order announces only the
// rows that changed (a new selection), so the list keeps its place.

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A new field joins the change detection by itself through the defaulted comparison, but reaches
// QML only with a role and a case in data().
struct PelkAIModelRowPresentation {
    QString id;
    QString displayName;
    QString vendor;
    QString summary;
    bool recommended = false;
    bool ready = false;
    bool selected = false;
    QString costText;
    QColor costTint;
    // Empty text: no chip.
    QString memoryText;
    QColor memoryTint;
    QString capabilityText;
    QColor capabilityTint;

    bool operator==(const PelkAIModelRowPresentation &) const = default;
};

class PelkAIModelRowListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by PelkAIUnifiedSettingsPresenter")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // Numbered from Qt::UserRole upward to stay clear of Qt's own roles.
    enum Role {
        RowIdRole = Qt::UserRole,
        DisplayNameRole,
        VendorRole,
        SummaryRole,
        RecommendedRole,
        ReadyRole,
        SelectedRole,
        CostTextRole,
        CostTintRole,
        MemoryTextRole,
        MemoryTintRole,
        CapabilityTextRole,
        CapabilityTintRole
    };
    Q_ENUM(Role)

    explicit PelkAIModelRowListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    // The list is flat: a valid parent is a row, and rows have no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    // Refers to the model's own list, so its content changes with the next setRows.
    const QList<PelkAIModelRowPresentation> &rows() const { return m_rows; }
    void setRows(QList<PelkAIModelRowPresentation> rows);

Q_SIGNALS:
    // Not sent for a reset that leaves the number of rows as it was.
    void countChanged();

private:
    QList<PelkAIModelRowPresentation> m_rows;
};

struct PelkAIQuickPickPresentation {
    // Not the key of the tile: setTiles matches by title, so a tile that gets another model under
    // the same title is updated in place.
    QString rowId;
    QString title;
    // "✓ Selected" while the tile is the configured model.
    QString badge;
    QColor badgeTint;
    QString description;
    QString displayName;
    bool selected = false;

    bool operator==(const PelkAIQuickPickPresentation &) const = default;
};

class PelkAIQuickPickListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by PelkAIUnifiedSettingsPresenter")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { RowIdRole = Qt::UserRole, TitleRole, BadgeRole, BadgeTintRole, DescriptionRole, DisplayNameRole, SelectedRole };
    Q_ENUM(Role)

    explicit PelkAIQuickPickListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_tiles.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_tiles.size()); }
    const QList<PelkAIQuickPickPresentation> &tiles() const { return m_tiles; }
    void setTiles(QList<PelkAIQuickPickPresentation> tiles);

Q_SIGNALS:
    void countChanged();

private:
    QList<PelkAIQuickPickPresentation> m_tiles;
};
