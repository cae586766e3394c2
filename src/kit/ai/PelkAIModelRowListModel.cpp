/*
 * Serves two flat lists to Qt views from plain row values. Each setter hands its new list to one
 * shared helper that compares keys by position: equal keys lead to a dataChanged signal per
 * changed row, anything else to a full model reset. data() then reads the stored rows by role.
 */
#include "ai/PelkAIModelRowListModel.h"
#include "foundation/PelkModelRoles.h"

namespace {

// Same keys in the same order: announce the changed rows only; otherwise
// reset. Returns whether the count changed.
template <typename Model, typename Item, typename Key, typename Reset>
bool replaceRows(Model *model, QList<Item> &current, QList<Item> next, Key key, Reset reset)
{
    // The size test also guards the loop, which would otherwise read past the end of a shorter
    // current list.
    bool sameKeys = current.size() == next.size();
    for (qsizetype i = 0; sameKeys && i < next.size(); ++i)
        sameKeys = key(current[i]) == key(next[i]);
    if (!sameKeys) {
        // Taken before the swap, since afterwards current holds the new rows and next has been
        // moved from.
        const bool countChanges = current.size() != next.size();
        // The caller supplies the bracketing because beginResetModel and endResetModel are
        // protected members of the model; the swap has to run between them.
        reset([&] { current = std::move(next); });
        return countChanges;
    }
    for (qsizetype i = 0; i < next.size(); ++i) {
        // Equal rows stay silent: when the selection moves from row 0 to row 2 of three, rows 0
        // and 2 are announced and row 1 is not.
        if (current[i] == next[i])
            continue;
        current[i] = std::move(next[i]);
        const QModelIndex at = model->index(int(i));
        Q_EMIT model->dataChanged(at, at);
    }
    return false;
}

} // namespace

QVariant PelkAIModelRowListModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid, foreign and out-of-range indexes, so at() below is given a row that
    // exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PelkAIModelRowPresentation &row = m_rows.at(index.row());
    switch (role) {
    case RowIdRole: return row.id;
    case Qt::DisplayRole:
    case DisplayNameRole: return row.displayName;
    case VendorRole: return row.vendor;
    case SummaryRole: return row.summary;
    case RecommendedRole: return row.recommended;
    case ReadyRole: return row.ready;
    case SelectedRole: return row.selected;
    case CostTextRole: return row.costText;
    case CostTintRole: return row.costTint;
    case MemoryTextRole: return row.memoryText;
    case MemoryTintRole: return row.memoryTint;
    case CapabilityTextRole: return row.capabilityText;
    case CapabilityTintRole: return row.capabilityTint;
    default: return {};
    }
}

QHash<int, QByteArray> PelkAIModelRowListModel::roleNames() const
{
    return PelkModelRoles::roleNames<Role>();
}

void PelkAIModelRowListModel::setRows(QList<PelkAIModelRowPresentation> rows)
{
    // countChanged follows endResetModel, so a listener that reads count gets the new size.
    if (replaceRows(this, m_rows, std::move(rows), [](const PelkAIModelRowPresentation &row) { return row.id; },
                    [this](auto swap) { beginResetModel(); swap(); endResetModel(); }))
        Q_EMIT countChanged();
}

QVariant PelkAIQuickPickListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PelkAIQuickPickPresentation &tile = m_tiles.at(index.row());
    switch (role) {
    case RowIdRole: return tile.rowId;
    case Qt::DisplayRole:
    case TitleRole: return tile.title;
    case BadgeRole: return tile.badge;
    case BadgeTintRole: return tile.badgeTint;
    case DescriptionRole: return tile.description;
    case DisplayNameRole: return tile.displayName;
    case SelectedRole: return tile.selected;
    default: return {};
    }
}

QHash<int, QByteArray> PelkAIQuickPickListModel::roleNames() const
{
    return PelkModelRoles::roleNames<Role>();
}

void PelkAIQuickPickListModel::setTiles(QList<PelkAIQuickPickPresentation> tiles)
{
    // Tiles are keyed by their place: the same title at the same place is the same tile.
    if (replaceRows(this, m_tiles, std::move(tiles), [](const PelkAIQuickPickPresentation &tile) { return tile.title; },
                    [this](auto swap) { beginResetModel(); swap(); endResetModel(); }))
        Q_EMIT countChanged();
}
