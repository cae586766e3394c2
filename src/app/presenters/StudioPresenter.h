#pragma once
// What every studio presenter shares: the view model it reads, and one
// rebuild of its derived values per change of its inputs. Signals of the
// view model arrive in bursts (one write announces the workspace, the
// derived lists and the metrics in turn), so a presenter only marks itself
// stale on each and rebuilds once when the event loop comes round; setting
// the view model rebuilds at once, so the first frame is complete.

#include "viewmodels/TaskStudioViewModel.h"

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <utility>

class StudioPresenter : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(TaskStudioViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    // How often the derived values were rebuilt; tests and benchmarks read it.
    Q_PROPERTY(int rebuildCount READ rebuildCount NOTIFY rebuilt)
    // Every controlName by its key, read again with each rebuild: a view
    // binds to it, so a name follows the language the view model has once
    // it is set (a call in a binding was read once, in English, before).
    Q_PROPERTY(QVariantMap controlNames READ controlNames NOTIFY rebuilt)

public:
    explicit StudioPresenter(QObject *parent = nullptr);

    TaskStudioViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(TaskStudioViewModel *viewModel);
    int rebuildCount() const { return m_rebuildCount; }

    // Runs a pending rebuild now (tests and benchmarks; the event loop does it otherwise).
    void flushPendingRebuild();

    // The studio's two colours, handed to every hosted view.
    static QColor studioAccent();
    static QColor studioFocusAccent();
    // A colour at another opacity.
    static QColor tinted(const QColor &color, double opacity);

    // What a screen reader says of the task `taskId` (upper-case text): its
    // title, project, priority and due date, in the view model's language;
    // empty for a task no longer there.
    Q_INVOKABLE QString taskAccessibleName(const QString &taskId) const;
    // The name of a control that acts on a task titled `title`: what it does
    // with it ("Complete “Write the brief”"). `action` is one of complete,
    // reopen, focus, move, schedule, remove, open.
    Q_INVOKABLE QString taskActionName(const QString &action, const QString &title) const;
    // The name of a control that shows a symbol only and acts on no task:
    // `key` is one of addTask, close, archive, delete, link, colour,
    // category, volume.
    Q_INVOKABLE QString controlName(const QString &key) const;
    QVariantMap controlNames() const;
    // A picker's name: what it sets and what it holds ("Status: To Do").
    Q_INVOKABLE QString pickerAccessibleName(const QString &label, const QString &value) const;

Q_SIGNALS:
    void viewModelChanged();
    // Every derived value may read differently.
    void rebuilt();

protected:
    // Connect the view model's signals that feed the derived values (all
    // connections are made with `this` as context and dropped with the view model).
    virtual void connectInputs(TaskStudioViewModel &viewModel) = 0;
    virtual void rebuild(TaskStudioViewModel &viewModel) = 0;
    void scheduleRebuild();
    // Keeps a freshly built state and clock, then announces each that
    // differs from the one it replaces (the state first), so a tick that only
    // moves the clock leaves everything bound to the state alone.
    template <typename Presenter, typename State, typename Clock>
    static void keepStateAndClock(Presenter *presenter, State &state, State next, void (Presenter::*stateChanged)(),
                                  Clock &clock, Clock nextClock, void (Presenter::*clockChanged)())
    {
        const bool stateDiffers = !(next == state);
        const bool clockDiffers = !(nextClock == clock);
        state = std::move(next);
        clock = std::move(nextClock);
        if (stateDiffers)
            Q_EMIT(presenter->*stateChanged)();
        if (clockDiffers)
            Q_EMIT(presenter->*clockChanged)();
    }
    // The English or Turkish text in the view model's language.
    QString text(const QString &en, const QString &tr) const;
    // What a list with no rows says: its own words once the workspace has
    // been read, and until then that it is being read (a list that is only
    // not read yet is never told as clear).
    QString emptyListText(const QString &en, const QString &tr) const;
    // A count of minutes as the compact texts of board cards, matrix rows
    // and timebox rows and blocks show it: "25m" in every language, like the
    // priority codes beside it.
    static QString minutesText(qint64 minutes);
    // The task a view names by its id text, or null (none by that id, or no
    // view model). Valid until the workspace changes.
    const PelkTaskItem *taskOf(const QString &taskId) const;

private:
    void rebuildNow();

    QPointer<TaskStudioViewModel> m_viewModel;
    bool m_pending = false;
    int m_rebuildCount = 0;
};
