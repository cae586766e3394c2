#pragma once
// Everything the board shows: the header with its work-in-progress warning
// and priority chips, six columns (one per board status) and their cards.
// Columns list the studio's filtered tasks of their status, highest score
// first (scored against the whole workspace), equal scores in workspace
// order. Each column's cards are a model of their own, keyed by the task's
// identifier; selection and the drag highlight change only their roles.

#include "uistate/KanbanDropUIState.h"
#include "PlanningPresenter.h"
#include "rows/PresenterRowsModel.h"

#include "engine/TaskDependencyIndex.h"
#include "models/TaskEnums.h"

#include <QtQml/qqmlregistration.h>

#include <array>
#include <memory>

class TaskKanbanBoardPresenter : public PlanningPresenter
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(KanbanDropUIState *ui READ ui CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY rebuilt)
    Q_PROPERTY(bool wipWarningVisible READ wipWarningVisible NOTIFY rebuilt)
    Q_PROPERTY(QString wipWarningText READ wipWarningText NOTIFY rebuilt)
    Q_PROPERTY(QColor wipWarningFill READ wipWarningFill CONSTANT)
    Q_PROPERTY(QString focusTooltip READ focusTooltip NOTIFY rebuilt)
    Q_PROPERTY(QString moveLabel READ moveLabel NOTIFY rebuilt)
    Q_PROPERTY(PresenterRowsModel *chips READ chips CONSTANT)
    Q_PROPERTY(PresenterRowsModel *columns READ columns CONSTANT)
    // The move menu's entries: every board status, by key and label.
    Q_PROPERTY(PresenterRowsModel *moveTargets READ moveTargets CONSTANT)
    // The margins left and right of the columns (the right one outside the
    // scrolling view) and the space between columns.
    Q_PROPERTY(qreal columnInset READ columnInset CONSTANT)
    Q_PROPERTY(qreal columnSpacing READ columnSpacing CONSTANT)

public:
    enum ChipRole {
        ChipKeyRole = Qt::UserRole,
        ChipLabelRole,
        ChipSelectedRole,
        ChipLabelColorRole,
        ChipFillRole,
        ChipBorderRole,
        // What the chip filters, for a screen reader ("Only Urgent priority (P1)").
        ChipAccessibleNameRole
    };
    Q_ENUM(ChipRole)
    enum ColumnRole {
        ColumnKeyRole = Qt::UserRole,
        ColumnLabelRole,
        ColumnSymbolRole,
        ColumnTintRole,
        ColumnCountRole,
        ColumnCountColorRole,
        ColumnOverLimitRole,
        ColumnTargetedRole,
        ColumnFillRole,
        ColumnBorderRole,
        ColumnBorderWidthRole,
        ColumnEmptyTextRole,
        ColumnEmptyColorRole,
        ColumnCardsRole, // the column's card model
    };
    Q_ENUM(ColumnRole)
    enum CardRole {
        CardTaskIdRole = Qt::UserRole,
        CardTitleRole,
        CardPriorityCodeRole,
        CardPriorityColorRole,
        CardProjectTextRole, // "" without a project found
        CardProjectColorRole,
        CardEstimateTextRole,
        CardBlockersTextRole, // "" without unresolved blockers
        CardHasSubtasksRole,
        CardSubtaskRatioRole,
        CardSubtaskTextRole,
        CardFocusVisibleRole,
        CardSelectedRole,
        CardFillRole,
        CardBorderRole,
    };
    Q_ENUM(CardRole)
    enum MoveRole { MoveKeyRole = Qt::UserRole, MoveLabelRole };
    Q_ENUM(MoveRole)

    explicit TaskKanbanBoardPresenter(QObject *parent = nullptr);
    ~TaskKanbanBoardPresenter() override;

    KanbanDropUIState *ui() const { return m_ui; }

    QString title() const { return m_title; }
    bool wipWarningVisible() const { return m_wipWarningVisible; }
    QString wipWarningText() const { return m_wipWarningText; }
    static QColor wipWarningFill();
    QString focusTooltip() const { return m_focusTooltip; }
    QString moveLabel() const { return m_moveLabel; }
    PresenterRowsModel *chips() const { return m_chips; }
    PresenterRowsModel *columns() const { return m_columns; }
    PresenterRowsModel *moveTargets() const { return m_moveTargets; }
    static constexpr qreal kColumnInset = 20;
    static constexpr qreal kColumnSpacing = 14;
    static constexpr qreal kNarrowestColumn = 224;
    static constexpr qreal kWidestColumn = 300;
    static qreal columnInset() { return kColumnInset; }
    static qreal columnSpacing() { return kColumnSpacing; }
    // The width of each column in a scrolling view `viewportWidth` wide (the
    // left margin inside it, the right one outside): as many whole
    // columns as fit at the narrowest width share the visible width, so none
    // is cut at the edge before scrolling; all six never grow past the widest.
    Q_INVOKABLE static qreal columnWidthFor(qreal viewportWidth);
    // The cards of one board status (by its text form), or null.
    Q_INVOKABLE PresenterRowsModel *cards(const QString &status) const;

    // "all" clears the priority filter; a priority's text form sets it.
    Q_INVOKABLE void selectChip(const QString &key);
    // The move menu: the status by its text form; Done completes the task.
    Q_INVOKABLE void moveTask(const QString &taskID, const QString &status);
    // A drop of plain text on a column: true (accepted) when its first line
    // is a task identifier, which is then moved to the column's status
    // whether or not a task has it; false (refused, nothing changed) otherwise.
    Q_INVOKABLE bool dropOnColumn(const QString &status, const QString &plainText);

Q_SIGNALS:

protected:
    void connectInputs(TaskStudioViewModel &viewModel) override;
    void rebuild(TaskStudioViewModel &viewModel) override;

private:
    void refreshSelection();
    void refreshTargetedColumn();
    QList<QPair<int, QVariant>> columnLook(const QString &key, bool overLimit) const;

    KanbanDropUIState *m_ui;
    PresenterRowsModel *m_chips;
    PresenterRowsModel *m_columns;
    PresenterRowsModel *m_moveTargets;
    std::array<PresenterRowsModel *, 6> m_cards {};
    std::unique_ptr<TaskDependencyIndex> m_blockers;
    qint64 m_blockersRevision = -1;
    std::optional<QUuid> m_selectedTaskID;

    QString m_title;
    bool m_wipWarningVisible = false;
    QString m_wipWarningText;
    QString m_focusTooltip;
    QString m_moveLabel;
};
