/*
 * Turns release records into display rows in one language. The records and their language are
 * stored together by setRecords, and data() builds the version, build line, summary and bullet
 * lines when a view asks. Fixed words go through a small Turkish table, while the summary and
 * details come localized from the record.
 */
#include "views/PelkReleaseRowModel.h"
#include "foundation/PelkModelRoles.h"

#include <QHash>

namespace {

// The history names its version steps and sections in English; Turkish
// shows them in its own words. A word this table does not know is shown as
// the history wrote it. "Build" stays as the version chip shows it.
QString stepWord(const QString &word, PelkLanguage language)
{
    if (language != PelkLanguage::tr)
        return word;
    // Built once, on the first Turkish lookup. Keys match exactly, case included: "major" is
    // found, "Major" is not.
    static const QHash<QString, QString> turkish = {
        {QStringLiteral("major"), QStringLiteral("büyük")},
        {QStringLiteral("minor"), QStringLiteral("küçük")},
        {QStringLiteral("patch"), QStringLiteral("yama")},
        {QStringLiteral("Added"), QStringLiteral("Eklenenler")},
        {QStringLiteral("Changed"), QStringLiteral("Değişenler")},
        {QStringLiteral("Fixed"), QStringLiteral("Düzeltilenler")},
        {QStringLiteral("Removed"), QStringLiteral("Kaldırılanlar")},
        {QStringLiteral("Deprecated"), QStringLiteral("Kullanımdan kalkanlar")},
        {QStringLiteral("Security"), QStringLiteral("Güvenlik")},
    };
    // The second argument is the fallback, which returns an unlisted word unchanged.
    return turkish.value(word, word);
}

} // namespace

QVariant PelkReleaseRowModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PelkReleaseLogRecord &record = m_records.at(index.row());
    switch (role) {
    case RecordIdRole: return record.id();
    case Qt::DisplayRole:
    // The explicit QString matters where QStringBuilder is enabled: there + yields a builder
    // expression and not a string that QVariant can hold.
    case VersionRole: return QString(u'v' + record.toVersion);
    case BuildLineRole: return buildLine(record, m_language);
    case DateRole: return record.shortDate();
    case SummaryRole: return record.localizedSummary(m_language);
    case DetailsRole: return detailLines(record, m_language);
    default: return {};
    }
}

QHash<int, QByteArray> PelkReleaseRowModel::roleNames() const
{
    return PelkModelRoles::roleNames<Role>();
}

void PelkReleaseRowModel::setRecords(QList<PelkReleaseLogRecord> records, PelkLanguage language)
{
    // Records and language change inside one reset because the build line, summary and details
    // depend on both. A change of language alone also has to come through here to refresh the
    // rows.
    beginResetModel();
    m_records = std::move(records);
    m_language = language;
    endResetModel();
}

// Build 120 with "minor" and "Added" reads "Build 120 · minor/Added", and in Turkish "Build 120 ·
// küçük/Eklenenler".
QString PelkReleaseRowModel::buildLine(const PelkReleaseLogRecord &record, PelkLanguage language)
{
    return u"Build " + QString::number(record.toBuild) + u" · " + stepWord(record.bumpKind, language) + u'/'
        + stepWord(record.section, language);
}

// One bulleted line for each localized detail, in the record's order; no details give an empty
// list.
QStringList PelkReleaseRowModel::detailLines(const PelkReleaseLogRecord &record, PelkLanguage language)
{
    QStringList lines;
    for (const QString &detail : record.localizedDetails(language))
        lines.append(u"• " + detail);
    return lines;
}
