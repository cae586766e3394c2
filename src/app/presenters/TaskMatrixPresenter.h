#pragma once
// Everything the Eisenhower matrix shows: its header and four quadrant
// cards, each with the open tasks of the studio's filtered list in that
// quadrant, greatest priority first (equal priorities in workspace order).
// One pass over the filtered list fills all four. Each card's rows are a
// model of their own keyed by the task's identifier; the drag highlight
// changes only the cards' roles.

#include "uistate/MatrixDropUIState.h"
#include "PlanningPresenter.h"
#include "rows/PresenterRowsModel.h"

#include <QtQml/qqmlregistration.h>

#include <array>

class TaskMatrixPresenter : public PlanningPresenter
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MatrixDropUIState *ui READ ui CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY rebuilt)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY rebuilt)
    Q_PROPERTY(PresenterRowsModel *quadrants READ quadrants CONSTANT)
    // The move menu's entries: the four quadrants, by key and title.
    Q_PROPERTY(PresenterRowsModel *moveTargets READ moveTargets CONSTANT)

public:
    enum QuadrantRole {
        QuadrantKeyRole = Qt::UserRole,
        QuadrantTitleRole,
        QuadrantSubtitleRole,
        QuadrantColorRole,
        QuadrantCountRole,
        QuadrantBadgeFillRole,
        QuadrantPlaceholderRole,
        QuadrantTargetedRole,
        QuadrantPlaceholderColorRole,
        QuadrantHighlightRole, // the card's border: its colour while targeted, else transparent
        QuadrantTasksRole, // the card's row model
    };
    Q_ENUM(QuadrantRole)
    enum RowRole { RowTaskIdRole = Qt::UserRole, RowTitleRole, RowDetailRole };
    Q_ENUM(RowRole)
    enum MoveRole { MoveKeyRole = Qt::UserRole, MoveLabelRole };
    Q_ENUM(MoveRole)

    explicit TaskMatrixPresenter(QObject *parent = nullptr);

    MatrixDropUIState *ui() const { return m_ui; }

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    PresenterRowsModel *quadrants() const { return m_quadrants; }
    PresenterRowsModel *moveTargets() const { return m_moveTargets; }
    // The rows of one quadrant (by its text form), or null.
    Q_INVOKABLE PresenterRowsModel *tasks(const QString &quadrant) const;

    // The move menu: the quadrant by its text form.
    Q_INVOKABLE void moveTask(const QString &taskID, const QString &quadrant);
    // A drop of plain text on a quadrant card: true (accepted) when its first
    // line is a task identifier, which is then moved to that quadrant whether
    // or not a task has it; false (refused, nothing changed) otherwise.
    Q_INVOKABLE bool dropOnQuadrant(const QString &quadrant, const QString &plainText);

Q_SIGNALS:

protected:
    void connectInputs(TaskStudioViewModel &viewModel) override;
    void rebuild(TaskStudioViewModel &viewModel) override;

private:
    void refreshTargetedQuadrant();
    QList<QPair<int, QVariant>> highlight(const QString &key, const QColor &color) const;

    MatrixDropUIState *m_ui;
    PresenterRowsModel *m_quadrants;
    PresenterRowsModel *m_moveTargets;
    std::array<PresenterRowsModel *, 4> m_rows {};
    QString m_title;
    QString m_subtitle;
};
