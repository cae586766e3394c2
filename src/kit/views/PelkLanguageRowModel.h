#pragma once
// The language rows as a list model for the picker and the menu button.

#include "views/PelkLanguageRows.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class PelkLanguageRowModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by PelkLanguagePickerState")
public:
    enum Role { TextRole = Qt::UserRole, CodeRole, CheckedRole, IsSystemRole };
    Q_ENUM(Role)

    explicit PelkLanguageRowModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<PelkLanguageRow> &rows() const { return m_rows; }
    // Same row count: only the rows that differ announce a change.
    void setRows(QList<PelkLanguageRow> rows);

private:
    QList<PelkLanguageRow> m_rows;
};
