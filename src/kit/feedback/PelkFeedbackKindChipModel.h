#pragma once
// The composer's four kind chips, in their fixed order, each knowing whether
// it is the selected one.

#include "cloud/PelkFeedbackKind.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class PelkFeedbackKindChipModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the feedback composer state")
public:
    enum Role {
        KindIdRole = Qt::UserRole + 1,
        TitleRole,
        SymbolNameRole,
        SelectedRole,
    };
    Q_ENUM(Role)

    PelkFeedbackKindChipModel(PelkLanguage language, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setSelected(PelkFeedbackKind kind);

private:
    PelkLanguage m_language;
    PelkFeedbackKind m_selected = PelkFeedbackKind::feature;
};
