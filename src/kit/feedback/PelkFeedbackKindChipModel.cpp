/*
 * Lists the feedback kinds as chips, using a kind's position in allCases() as its row. Only the
 * selection ever changes; colours, outline and title weight are worked out from it on each data()
 * call. setSelected() therefore just stores the new kind and tells views which two rows to read
 * again.
 */
#include "PelkFeedbackKindChipModel.h"

#include "design/PelkGlassTokens.h"
#include "design/PelkTypography.h"
#include "foundation/PelkModelRoles.h"

PelkFeedbackKindChipModel::PelkFeedbackKindChipModel(PelkLanguage language, QColor accent, QObject *parent)
    : QAbstractListModel(parent), m_language(language), m_accent(accent)
{
}

int PelkFeedbackKindChipModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(PelkFeedbackKind::allCases().size());
}

QVariant PelkFeedbackKindChipModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PelkFeedbackKind kind = PelkFeedbackKind::allCases().at(index.row());
    switch (role) {
    case KindIdRole:
        return kind.rawValue();
    case Qt::DisplayRole:
    case TitleRole:
        return kind.title(m_language);
    case SymbolNameRole:
        return kind.symbolName();
    case SelectedRole:
        return kind == m_selected;
    case SymbolColorRole:
        return kind == m_selected ? m_accent : PelkGlassTokens::textSecondary();
    case FillColorRole:
        return kind == m_selected ? PelkGlassTokens::surface3() : PelkGlassTokens::surface1();
    case StrokeColorRole: {
        // Works on a copy, so the accent used for the symbol keeps its own opacity.
        QColor outline = m_accent;
        outline.setAlphaF(0.85f);
        return kind == m_selected ? outline : PelkGlassTokens::borderSubtle();
    }
    case TitleWeightRole:
        return int(kind == m_selected ? PelkTypography::Semibold : PelkTypography::Medium);
    default:
        return {};
    }
}

QHash<int, QByteArray> PelkFeedbackKindChipModel::roleNames() const
{
    return PelkModelRoles::roleNames<Role>();
}

void PelkFeedbackKindChipModel::setSelected(PelkFeedbackKind kind)
{
    if (kind == m_selected)
        return;
    // The old row has to be found before m_selected is overwritten.
    const int before = int(PelkFeedbackKind::allCases().indexOf(m_selected));
    const int after = int(PelkFeedbackKind::allCases().indexOf(kind));
    m_selected = kind;
    // These are the roles that depend on the selection. A new role that compares with m_selected
    // must be added here, or views keep its old value.
    const QList<int> roles{SelectedRole, SymbolColorRole, FillColorRole, StrokeColorRole, TitleWeightRole};
    // Two signals, because the rows need not be neighbours: going from row 0 to row 3 leaves 1 and
    // 2 untouched. The selection is already stored, so views read the new state.
    Q_EMIT dataChanged(index(before), index(before), roles);
    Q_EMIT dataChanged(index(after), index(after), roles);
}
