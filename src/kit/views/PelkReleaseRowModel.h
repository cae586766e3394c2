#pragma once
// Release records as ready rows in one language: "v1.4.0", "Build 1042 ·
// minor/Added", the day, the summary and "• " detail lines. Newest first, as given.

#include "foundation/PelkReleaseLogRecord.h"
#include "localization/PelkLanguage.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class PelkReleaseRowModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by PelkVersionLogsViewState")
public:
    enum Role { RecordIdRole = Qt::UserRole, VersionRole, BuildLineRole, DateRole, SummaryRole, DetailsRole };
    Q_ENUM(Role)

    explicit PelkReleaseRowModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_records.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRecords(QList<PelkReleaseLogRecord> records, PelkLanguage language);
    const QList<PelkReleaseLogRecord> &records() const { return m_records; }

    // "Build 1042 · minor/Added": the build as a plain decimal number.
    static QString buildLine(const PelkReleaseLogRecord &record, PelkLanguage language);
    static QStringList detailLines(const PelkReleaseLogRecord &record, PelkLanguage language);

private:
    QList<PelkReleaseLogRecord> m_records;
    PelkLanguage m_language = PelkLanguage::en;
};
