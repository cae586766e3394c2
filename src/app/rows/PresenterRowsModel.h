#pragma once
// A list model of ready-made rows for one presenter list. Each row is a
// vector of values, one per role in the order the presenter declared its
// role enum (starting at Qt::UserRole); the first role is the row's key.
// The model takes its role names from that enum, so the order is written
// once.
// Replacing the rows with the same keys in the same order only announces
// the rows and roles whose values changed, so delegates stay in place.

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QMetaEnum>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "foundation/PelkModelRoles.h"

#include <optional>

class PresenterRowsModel final : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using Row = QList<QVariant>;

    explicit PresenterRowsModel(QList<QByteArray> roleNames, QObject *parent = nullptr);

    // A model with the roles of the enum `E` (declared to moc with Q_ENUM or
    // Q_ENUM_NS), named by roleNamesOf(). An enum it refuses stops the
    // program: every presenter builds its models when it is made, so the
    // suite meets such an enum whatever the build type.
    template <typename E>
    static PresenterRowsModel *forRoles(QObject *parent)
    {
        return forRoles(QMetaEnum::fromType<E>(), parent);
    }
    static PresenterRowsModel *forRoles(const QMetaEnum &roles, QObject *parent);

    // The QML names of the enumerators of `roles`, by the kit's rule
    // (PelkModelRoles::namesOf).
    static std::optional<QList<QByteArray>> roleNamesOf(const QMetaEnum &roles)
    {
        return PelkModelRoles::namesOf(roles);
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<Row> &rows() const { return m_rows; }
    // The row whose key equals `key`, or -1.
    Q_INVOKABLE int indexOfKey(const QVariant &key) const;
    QVariant value(int row, int role) const;
    // Every value of one row by role name, for tests and QML look-ups.
    Q_INVOKABLE QVariantMap get(int row) const;

    void setRows(QList<Row> rows);
    // Changes some roles of one row; announces only what differs.
    void setValues(int row, const QList<QPair<int, QVariant>> &values);

Q_SIGNALS:
    void countChanged();

private:
    QList<QByteArray> m_roleNames;
    QList<Row> m_rows;
};
