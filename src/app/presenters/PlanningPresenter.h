#pragma once
// What the board, the matrix and the timebox presenters share: the actions
// on one task that their rows and cards offer, by the task's identifier text.

#include "StudioPresenter.h"

#include "models/PelkTaskItem.h"

#include <QString>
#include <QUuid>

#include <optional>

class PlanningPresenter : public StudioPresenter
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor focusAccent READ focusAccent CONSTANT)
    // The round play buttons on rows and cards.
    Q_PROPERTY(QColor focusButtonFill READ focusButtonFill CONSTANT)

public:
    using StudioPresenter::StudioPresenter;

    static QColor accent() { return studioAccent(); }
    static QColor focusAccent() { return studioFocusAccent(); }
    static QColor focusButtonFill() { return tinted(studioFocusAccent(), 0.24); }

    // The studio shows a selected task in its inspector; selecting the
    // selected one keeps it selected.
    Q_INVOKABLE void selectTask(const QString &taskID);
    // Focus on the task with no duration override, switching to the mini
    // companion where the settings ask for it.
    Q_INVOKABLE void focusTask(const QString &taskID);
    Q_INVOKABLE void completeTask(const QString &taskID);

protected:
    // The first task of the workspace with that identifier, whatever its status.
    const PelkTaskItem *findTask(const QUuid &id) const;
};
