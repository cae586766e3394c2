#include "PresenterRowsModel.h"

#include "TaskDisplayText.h"

#include "foundation/PelkModelRoles.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// Whether `value` holds a text longer than a view may lay out, at any depth
// of the lists and maps a role may carry.
bool holdsLongText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return TaskDisplayText::isCut(value.toString());
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        return std::any_of(list.cbegin(), list.cend(), [](const QString &s) { return TaskDisplayText::isCut(s); });
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        return std::any_of(list.cbegin(), list.cend(), holdsLongText);
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        return std::any_of(map.cbegin(), map.cend(), holdsLongText);
    }
    default:
        return false;
    }
}

QVariant cutLongTexts(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return TaskDisplayText::shown(value.toString());
    case QMetaType::QStringList: {
        QStringList list = value.toStringList();
        for (QString &s : list)
            s = TaskDisplayText::shown(s);
        return list;
    }
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant &v : list)
            if (holdsLongText(v))
                v = cutLongTexts(v);
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (QVariant &v : map)
            if (holdsLongText(v))
                v = cutLongTexts(v);
        return map;
    }
    default:
        return value;
    }
}

// Every text a row hands a view is cut here, once, to what a view may lay
// out: a title of any length (a paste gone wrong, a generated workspace)
// reaches no delegate whole, whichever presenter made the row. The key
// stays as it is.
void cutForView(QVariant &value)
{
    if (holdsLongText(value))
        value = cutLongTexts(value);
}

// Past this many structural steps (runs of removed rows, runs of inserted
// rows, single moves) a reset is cheaper: each step shifts the list's tail
// and makes every attached view move its delegates, while a reset only
// rebuilds the delegates a view shows. A change to one task takes one or
// two steps; filtering a long list by a search takes hundreds.
constexpr qsizetype kMaxSteps = 64;

// Indices of the longest increasing subsequence of `values`, in order.
QList<qsizetype> longestIncreasing(const QList<int> &values)
{
    QList<qsizetype> tails;                          // index of the smallest tail of each length
    QList<qsizetype> previous(values.size(), -1);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), values[i],
                                         [&](qsizetype k, int v) { return values[k] < v; });
        if (at != tails.begin())
            previous[i] = *(at - 1);
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QList<qsizetype> out(tails.size());
    for (qsizetype k = tails.isEmpty() ? -1 : tails.last(), j = tails.size() - 1; k >= 0; k = previous[k], --j)
        out[j] = k;
    return out;
}

// Every key's index, or nothing when two rows share a key.
std::optional<QHash<QString, int>> keyIndex(const QList<PresenterRowsModel::Row> &rows)
{
    QHash<QString, int> index;
    index.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        index.insert(rows[i].value(0).toString(), int(i));
        if (index.size() != i + 1)
            return std::nullopt;
    }
    return index;
}

} // namespace


PresenterRowsModel::PresenterRowsModel(QList<QByteArray> roleNames, QObject *parent)
    : QAbstractListModel(parent), m_roleNames(std::move(roleNames))
{
}

PresenterRowsModel *PresenterRowsModel::forRoles(const QMetaEnum &roles, QObject *parent)
{
    return new PresenterRowsModel(PelkModelRoles::checkedNamesOf(roles), parent);
}

int PresenterRowsModel::rowCount(const QModelIndex &parent) const
{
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
    QVariantMap map;
    for (qsizetype i = 0; i < m_roleNames.size(); ++i)
        map.insert(QString::fromUtf8(m_roleNames[i]), value(row, Qt::UserRole + int(i)));
    return map;
}

// Replacing the rows announces what changed by key: rows removed, inserted
// and moved, then the rows and roles whose values changed, so a change to
// one task leaves every other delegate in place. Only a change too large to
// be worth announcing step by step (or rows sharing a key) resets the model.
void PresenterRowsModel::setRows(QList<Row> rows)
{
    for (Row &row : rows)
        for (qsizetype column = 1; column < row.size(); ++column)
            if (holdsLongText(std::as_const(row)[column]))
                cutForView(row[column]);
    // Removes, inserts and moves rows until their keys are those of `rows`
    // (surviving rows keep their old values); false, untouched, when that
    // takes too many steps.
    const auto moveRowsInto = [this](const QList<Row> &rows) -> bool {
        if (m_rows.isEmpty() || rows.isEmpty()) {
            if (!m_rows.isEmpty()) {
                beginRemoveRows({}, 0, int(m_rows.size()) - 1);
                m_rows.clear();
                endRemoveRows();
            } else if (!rows.isEmpty()) {
                beginInsertRows({}, 0, int(rows.size()) - 1);
                m_rows = rows;
                endInsertRows();
            }
            return true;
        }
        const std::optional<QHash<QString, int>> oldIndex = keyIndex(m_rows);
        const std::optional<QHash<QString, int>> newIndex = keyIndex(rows);
        if (!oldIndex || !newIndex)
            return false;

        // The plan, counted before anything is announced: removed runs, the
        // surviving rows that keep their relative order (the longest run of
        // increasing new positions), and runs of new rows.
        qsizetype steps = 0;
        QList<int> survivorTargets;
        survivorTargets.reserve(m_rows.size());
        bool inRemovedRun = false;
        for (const Row &row : std::as_const(m_rows)) {
            const auto target = newIndex->constFind(row.value(0).toString());
            if (target == newIndex->cend()) {
                steps += inRemovedRun ? 0 : 1;
                inRemovedRun = true;
                continue;
            }
            inRemovedRun = false;
            survivorTargets.append(*target);
        }
        QList<bool> isNew(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            isNew[i] = !oldIndex->contains(rows[i].value(0).toString());
            if (isNew[i] && (i == 0 || !isNew[i - 1]))
                ++steps;
        }
        QList<bool> stays(rows.size(), false);
        const QList<qsizetype> kept = longestIncreasing(survivorTargets);
        for (qsizetype k : kept)
            stays[survivorTargets[k]] = true;
        steps += survivorTargets.size() - kept.size();
        if (steps > kMaxSteps)
            return false;

        // Removals from the end, so the earlier runs keep their rows' numbers.
        for (qsizetype last = m_rows.size() - 1; last >= 0;) {
            if (newIndex->contains(std::as_const(m_rows)[last].value(0).toString())) {
                --last;
                continue;
            }
            qsizetype first = last;
            while (first > 0 && !newIndex->contains(std::as_const(m_rows)[first - 1].value(0).toString()))
                --first;
            beginRemoveRows({}, int(first), int(last));
            m_rows.remove(first, last - first + 1);
            endRemoveRows();
            last = first - 1;
        }

        // Each new position in order: a new row goes in, a moved row comes,
        // right after the row placed before it; rows that stay are passed over.
        QList<int> targets = survivorTargets; // the new position of each row now in the model
        qsizetype at = 0;                     // just after the last row placed
        for (qsizetype i = 0; i < rows.size();) {
            if (isNew[i]) {
                qsizetype end = i;
                while (end < rows.size() && isNew[end])
                    ++end;
                beginInsertRows({}, int(at), int(at + end - i - 1));
                for (qsizetype k = i; k < end; ++k) {
                    m_rows.insert(at + k - i, rows[k]);
                    targets.insert(at + k - i, int(k));
                }
                endInsertRows();
                at += end - i;
                i = end;
                continue;
            }
            if (stays[i]) {
                while (targets[at] != i)
                    ++at;
                ++at;
                ++i;
                continue;
            }
            const qsizetype from = targets.indexOf(int(i));
            if (from == at) {
                ++at;
            } else {
                beginMoveRows({}, int(from), int(from), {}, int(at));
                const qsizetype to = from < at ? at - 1 : at;
                m_rows.move(from, to);
                targets.move(from, to);
                endMoveRows();
                at = to + 1;
            }
            ++i;
        }
        return true;
    };
    bool sameKeys = rows.size() == m_rows.size();
    for (qsizetype i = 0; sameKeys && i < rows.size(); ++i)
        sameKeys = std::as_const(rows)[i].value(0) == std::as_const(m_rows)[i].value(0);
    const bool countChanges = rows.size() != m_rows.size();
    if (!sameKeys && !moveRowsInto(rows)) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        if (countChanges)
            Q_EMIT countChanged();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Read only: a row just inserted shares its values with `rows`,
        // and writing access would copy every such row to compare it.
        const Row &now = std::as_const(rows)[i];
        const Row &was = std::as_const(m_rows)[i];
        if (now.constData() == was.constData() && now.size() == was.size())
            continue;
        QList<int> changed;
        for (qsizetype c = 0; c < now.size(); ++c)
            if (c >= was.size() || now[c] != was[c])
                changed << Qt::UserRole + int(c);
        if (changed.isEmpty() && now.size() == was.size())
            continue;
        m_rows[i] = std::move(rows[i]);
        if (changed.isEmpty())
            continue;
        const QModelIndex at = index(int(i));
        Q_EMIT dataChanged(at, at, changed);
    }
    if (countChanges)
        Q_EMIT countChanged();
}

void PresenterRowsModel::setValues(int row, const QList<QPair<int, QVariant>> &values)
{
    if (row < 0 || row >= m_rows.size())
        return;
    QList<int> changed;
    for (const auto &[role, given] : values) {
        const int column = role - Qt::UserRole;
        QVariant v = given;
        if (column > 0)
            cutForView(v);
        // Compared read only: a row shared with the presenter's own copy is
        // copied only when a value really changes.
        const Row &was = std::as_const(m_rows)[row];
        if (column < 0 || column >= was.size() || was[column] == v)
            continue;
        m_rows[row][column] = v;
        changed << role;
    }
    if (!changed.isEmpty()) {
        const QModelIndex at = index(row);
        Q_EMIT dataChanged(at, at, changed);
    }
}
