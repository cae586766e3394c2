/*
 * Holds the chip record and the list model that exposes it. The model owns its copy of the chips,
 * replaced as a whole through setChips, and views read them by role. Fill, border and foreground
 * are roles without a field of their own, since data() works them out.
 */
#pragma once
// The quick-actions strip's chips as ready rows.

#include <QAbstractListModel>
#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct PelkQuickActionChip {
    int number = 0; // 1 to 9, the chip's place in the full table
    QString title;
    QString symbol;
    QColor tint;
    bool emphasized = false;
    QString tooltip;

    // Compares every field, including ones added later; setChips relies on it to notice a change.
    friend bool operator==(const PelkQuickActionChip &, const PelkQuickActionChip &) = default;
};

class PelkQuickActionChipModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by PelkSuiteQuickActionsPresenter")
public:
    enum Role {
        // Starts at Qt::UserRole to stay clear of the roles Qt defines itself.
        NumberRole = Qt::UserRole,
        TitleRole,
        SymbolRole,
        TintRole,
        EmphasizedRole,
        TooltipRole,
        FillRole,
        BorderRole,
        ForegroundRole
    };
    Q_ENUM(Role)

    explicit PelkQuickActionChipModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    // The list is flat, so a valid parent has no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_chips.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The reference shows the new chips after the next setChips; copy the list to keep the old
    // ones.
    const QList<PelkQuickActionChip> &chips() const { return m_chips; }
    // Announces nothing when the chips are unchanged.
    void setChips(QList<PelkQuickActionChip> chips);

private:
    QList<PelkQuickActionChip> m_chips;
};
