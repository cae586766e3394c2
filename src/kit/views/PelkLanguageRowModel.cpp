/*
 * Serves the language rows to views by role, and takes a new list either as a full reset or row by
 * row, depending on whether the number of rows changed.
 */
#include "views/PelkLanguageRowModel.h"
#include "foundation/PelkModelRoles.h"

QVariant PelkLanguageRowModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PelkLanguageRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TextRole: return row.text;
    case CodeRole: return row.code();
    case CheckedRole: return row.checked;
    case IsSystemRole: return row.isSystem();
    default: return {};
    }
}

QHash<int, QByteArray> PelkLanguageRowModel::roleNames() const
{
    return PelkModelRoles::roleNames<Role>();
}

void PelkLanguageRowModel::setRows(QList<PelkLanguageRow> rows)
{
    if (rows.size() != m_rows.size()) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    // With equal counts every row keeps its place, so moving the check mark from row 0 to row 5
    // emits dataChanged for those two rows and views need not rebuild the rest.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == m_rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        Q_EMIT dataChanged(index(i), index(i));
    }
}
