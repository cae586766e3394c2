#include "PelkFeedbackKindChipModel.h"

PelkFeedbackKindChipModel::PelkFeedbackKindChipModel(PelkLanguage language, QObject *parent)
    : QAbstractListModel(parent), m_language(language)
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
    default:
        return {};
    }
}

QHash<int, QByteArray> PelkFeedbackKindChipModel::roleNames() const
{
    return {{KindIdRole, "kindId"}, {TitleRole, "title"}, {SymbolNameRole, "symbolName"}, {SelectedRole, "selected"}};
}

void PelkFeedbackKindChipModel::setSelected(PelkFeedbackKind kind)
{
    if (kind == m_selected)
        return;
    const int before = int(PelkFeedbackKind::allCases().indexOf(m_selected));
    const int after = int(PelkFeedbackKind::allCases().indexOf(kind));
    m_selected = kind;
    Q_EMIT dataChanged(index(before), index(before), {SelectedRole});
    Q_EMIT dataChanged(index(after), index(after), {SelectedRole});
}
