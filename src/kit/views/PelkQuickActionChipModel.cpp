/*
 * Serves the chips by role, deriving the fill, border and foreground colours from each chip's tint
 * and emphasis, so a chip carries just one colour. New chips arrive through setChips as a whole
 * list.
 */
#include "views/PelkQuickActionChipModel.h"

#include "views/PelkViewColors.h"
#include "foundation/PelkModelRoles.h"

QVariant PelkQuickActionChipModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PelkQuickActionChip &chip = m_chips.at(index.row());
    switch (role) {
    case NumberRole: return chip.number;
    case Qt::DisplayRole:
    case TitleRole: return chip.title;
    case SymbolRole: return chip.symbol;
    case TintRole: return chip.tint;
    case EmphasizedRole: return chip.emphasized;
    case Qt::ToolTipRole:
    case TooltipRole: return chip.tooltip;
    // An emphasized chip takes the stronger opacities, 0.30 and 0.65 in place of 0.14 and 0.32,
    // and white replaces the tint as its foreground.
    case FillRole: return PelkViewColors::withOpacity(chip.tint, chip.emphasized ? 0.30 : 0.14);
    case BorderRole: return PelkViewColors::withOpacity(chip.tint, chip.emphasized ? 0.65 : 0.32);
    case ForegroundRole: return chip.emphasized ? QColor(Qt::white) : chip.tint;
    default: return {};
    }
}

QHash<int, QByteArray> PelkQuickActionChipModel::roleNames() const
{
    return PelkModelRoles::roleNames<Role>();
}

void PelkQuickActionChipModel::setChips(QList<PelkQuickActionChip> chips)
{
    // A difference in a single field, or in the order, resets the whole list.
    if (chips == m_chips)
        return;
    beginResetModel();
    m_chips = std::move(chips);
    endResetModel();
}
