#pragma once
// The composer's four kind chips, in their fixed order, each knowing whether
// it is the selected one.

#include "cloud/PelkFeedbackKind.h"

#include <QAbstractListModel>
#include <QColor>
#include <QtQml/qqmlregistration.h>

class PelkFeedbackKindChipModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the feedback composer state")
public:
    enum Role {
        KindIdRole = Qt::UserRole,
        TitleRole,
        SymbolNameRole,
        SelectedRole,
        SymbolColorRole,
        FillColorRole,
        StrokeColorRole,
        TitleWeightRole,
    };
    Q_ENUM(Role)

    // `accent` marks the selected chip's symbol and outline.
    PelkFeedbackKindChipModel(PelkLanguage language, QColor accent, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setSelected(PelkFeedbackKind kind);

private:
    PelkLanguage m_language;
    QColor m_accent;
    PelkFeedbackKind m_selected = PelkFeedbackKind::feature;
};
