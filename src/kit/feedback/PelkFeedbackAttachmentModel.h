#pragma once
// The composer's attachment strip: one row per attachment in the order added,
// with its size text and, when its bytes look like a picture, a thumbnail.

#include "cloud/PelkFeedbackScreenshot.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class PelkFeedbackAttachmentModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the feedback composer state")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        ScreenshotIdRole = Qt::UserRole,
        FileNameRole,
        SizeTextRole,
        HasThumbnailRole,
        ThumbnailSourceRole,
    };
    Q_ENUM(Role)

    explicit PelkFeedbackAttachmentModel(QObject *parent = nullptr);
    ~PelkFeedbackAttachmentModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<PelkFeedbackScreenshot> &screenshots() const { return m_shots; }
    void append(const PelkFeedbackScreenshot &shot);
    // Removes every attachment with this id; returns how many went.
    int removeAll(const QUuid &id);
    void clear();

Q_SIGNALS:
    void countChanged();

private:
    QList<PelkFeedbackScreenshot> m_shots;
    QList<bool> m_decodes;
};
