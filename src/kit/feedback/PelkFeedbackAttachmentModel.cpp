/*
 * Keeps the attachments and a parallel list of decode flags, one entry of each per row, and
 * registers each picture's bytes with PelkFeedbackThumbnails under its id. Both lists must change
 * together, inside the model's begin and end calls, because data() reads them by the same row.
 */
#include "PelkFeedbackAttachmentModel.h"

#include "PelkFeedbackThumbnails.h"
#include "foundation/PelkModelRoles.h"

namespace {

QString key(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

} // namespace

PelkFeedbackAttachmentModel::PelkFeedbackAttachmentModel(QObject *parent) : QAbstractListModel(parent) {}

PelkFeedbackAttachmentModel::~PelkFeedbackAttachmentModel()
{
    // The registrations are held outside this model, so they have to be released here.
    for (const PelkFeedbackScreenshot &shot : std::as_const(m_shots))
        PelkFeedbackThumbnails::unregisterBytes(key(shot.id));
}

int PelkFeedbackAttachmentModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shots.size());
}

QVariant PelkFeedbackAttachmentModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PelkFeedbackScreenshot &shot = m_shots.at(index.row());
    switch (role) {
    case ScreenshotIdRole:
        return key(shot.id);
    case Qt::DisplayRole:
    case FileNameRole:
        return shot.filename;
    case SizeTextRole:
        return shot.formattedSize();
    case HasThumbnailRole:
        return m_decodes.at(index.row());
    case ThumbnailSourceRole:
        return m_decodes.at(index.row()) ? PelkFeedbackThumbnails::source(key(shot.id)) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> PelkFeedbackAttachmentModel::roleNames() const
{
    return PelkModelRoles::roleNames<Role>();
}

void PelkFeedbackAttachmentModel::append(const PelkFeedbackScreenshot &shot)
{
    const int row = int(m_shots.size());
    beginInsertRows({}, row, row);
    m_shots.append(shot);
    // Decided once on insertion, so data() can answer from the stored flag. The bytes are
    // registered before endInsertRows, when views start asking for the thumbnail source.
    m_decodes.append(PelkFeedbackThumbnails::canDecode(shot.data));
    PelkFeedbackThumbnails::registerBytes(key(shot.id), shot.data);
    endInsertRows();
    Q_EMIT countChanged();
}

int PelkFeedbackAttachmentModel::removeAll(const QUuid &id)
{
    int removed = 0;
    // Walks backwards so that a removal doesn't shift rows still to be visited: with matches at 1
    // and 2, row 2 goes first and row 1 keeps its index.
    for (int row = int(m_shots.size()) - 1; row >= 0; --row) {
        if (m_shots.at(row).id != id)
            continue;
        beginRemoveRows({}, row, row);
        m_shots.removeAt(row);
        m_decodes.removeAt(row);
        endRemoveRows();
        ++removed;
    }
    if (removed) {
        // Rows with equal ids share one key, so it is released once, after the last of them has
        // gone.
        PelkFeedbackThumbnails::unregisterBytes(key(id));
        Q_EMIT countChanged();
    }
    return removed;
}

void PelkFeedbackAttachmentModel::clear()
{
    if (m_shots.isEmpty())
        return;
    beginResetModel();
    for (const PelkFeedbackScreenshot &shot : std::as_const(m_shots))
        PelkFeedbackThumbnails::unregisterBytes(key(shot.id));
    m_shots.clear();
    m_decodes.clear();
    endResetModel();
    Q_EMIT countChanged();
}
