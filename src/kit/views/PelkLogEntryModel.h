#pragma once
// Runtime log entries as ready rows: clock time, level label and colour,
// "[category]", message. Newest first, as given.

#include "foundation/PelkLogEntry.h"

#include <QAbstractListModel>
#include <QColor>
#include <QtQml/qqmlregistration.h>

class PelkLogEntryModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by PelkVersionLogsViewState")
public:
    enum Role { EntryIdRole = Qt::UserRole, TimeRole, LevelRole, LevelColorRole, CategoryRole, MessageRole };
    Q_ENUM(Role)

    explicit PelkLogEntryModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_entries.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setEntries(QList<PelkLogEntry> entries);
    const QList<PelkLogEntry> &entries() const { return m_entries; }

    // The clock time of an ISO 8601 stamp: up to 8 characters after its first
    // "T", or its first 8 characters when it has none.
    static QString timeText(const QString &timestamp);
    static QColor levelColor(PelkLogLevel level);
    static QString categoryText(const QString &category) { return u'[' + category + u']'; }

private:
    QList<PelkLogEntry> m_entries;
};
