/*
 * Serves a flat table to views: each row is a list of values, and the role Qt::UserRole + n reads
 * column n. Column 0 is the row's key, which decides how new rows are taken in. With the same keys
 * in the same order, setRows announces changed roles row by row, otherwise it resets the model;
 * setValues changes single roles of one row.
 */
#include "PresenterRowsModel.h"

PresenterRowsModel::PresenterRowsModel(QList<QByteArray> roleNames, QObject *parent)
    : QAbstractListModel(parent), m_roleNames(std::move(roleNames))
{
}

int PresenterRowsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PresenterRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return value(index.row(), role);
}

QHash<int, QByteArray> PresenterRowsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (qsizetype i = 0; i < m_roleNames.size(); ++i)
        names.insert(Qt::UserRole + int(i), m_roleNames[i]);
    return names;
}

int PresenterRowsModel::indexOfKey(const QVariant &key) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].value(0) == key)
            return int(i);
    return -1;
}

QVariant PresenterRowsModel::value(int row, int role) const
{
    const int column = role - Qt::UserRole;
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].size())
        return {};
    return m_rows[row][column];
}

QVariantMap PresenterRowsModel::get(int row) const
{
    // A row out of range still gives a map with every role name, each holding an invalid value.
    QVariantMap map;
    for (qsizetype i = 0; i < m_roleNames.size(); ++i)
        map.insert(QString::fromUtf8(m_roleNames[i]), value(row, Qt::UserRole + int(i)));
    return map;
}

void PresenterRowsModel::setRows(QList<Row> rows)
{
    // Keys are compared by position: A, B replaced by B, A has the same size but still resets.
    bool sameKeys = rows.size() == m_rows.size();
    for (qsizetype i = 0; sameKeys && i < rows.size(); ++i)
        sameKeys = rows[i].value(0) == m_rows[i].value(0);
    if (!sameKeys) {
        // Taken before the move below, which overwrites the old size.
        const bool countChanges = rows.size() != m_rows.size();
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        if (countChanges)
            Q_EMIT countChanged();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QList<int> changed;
        for (qsizetype c = 0; c < rows[i].size(); ++c)
            if (c >= m_rows[i].size() || rows[i][c] != m_rows[i][c])
                changed << Qt::UserRole + int(c);
        if (changed.isEmpty())
            continue;
        // Stored before the signal, because views read the new values back while handling
        // dataChanged.
        m_rows[i] = std::move(rows[i]);
        const QModelIndex at = index(int(i));
        Q_EMIT dataChanged(at, at, changed);
    }
}

void PresenterRowsModel::setValues(int row, const QList<QPair<int, QVariant>> &values)
{
    if (row < 0 || row >= m_rows.size())
        return;
    QList<int> changed;
    for (const auto &[role, v] : values) {
        const int column = role - Qt::UserRole;
        // Roles without a column and equal values are skipped, so a call that changes nothing
        // emits nothing.
        if (column < 0 || column >= m_rows[row].size() || m_rows[row][column] == v)
            continue;
        m_rows[row][column] = v;
        changed << role;
    }
    if (!changed.isEmpty()) {
        const QModelIndex at = index(row);
        Q_EMIT dataChanged(at, at, changed);
    }
}
