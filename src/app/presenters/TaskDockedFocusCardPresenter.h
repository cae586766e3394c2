/*
 * Exposes the docked focus card to QML as read-only properties computed from a stored State and
 * Clock, plus the actions its controls call. refresh replaces both values as a whole, and nothing
 * else in the class writes to them. Properties are split over three signals by their source:
 * clockChanged for the clock, stateChanged for State, and looksChanged for the view's own flags. A
 * property has to name the signal of the value it reads, or its bindings go stale.
 */
#pragma once
// The sibling's session docked inside the mini panel: clock and ring, title,
// controls, the active task's checklist and the tear-off grip. Without a live
// status yet it shows a full, stopped pomodoro. The clock and ring announce
// on their own signal.

#include "StudioPresenter.h"
#include "viewlogic/TaskFocusSessionActions.h"
#include "uistate/DockedFocusCardUIState.h"
#include "rows/PresenterRowsModel.h"

#include "viewlogic/TaskFocusReadout.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// A new value on the card takes a field in State, its assignment in refresh, a getter and a
// property that notifies through stateChanged. A colour that reads m_ui belongs to looksChanged
// instead.
class TaskDockedFocusCardPresenter : public StudioPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DockedFocusCardUIState *ui READ ui CONSTANT)
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged)
    Q_PROPERTY(double progress READ progress NOTIFY clockChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    Q_PROPERTY(bool onBreak READ onBreak NOTIFY stateChanged)
    Q_PROPERTY(QString ringSymbol READ ringSymbol NOTIFY stateChanged)
    Q_PROPERTY(QString playSymbol READ playSymbol NOTIFY stateChanged)
    Q_PROPERTY(bool shieldOn READ shieldOn NOTIFY stateChanged)
    Q_PROPERTY(QString shieldSymbol READ shieldSymbol NOTIFY stateChanged)
    Q_PROPERTY(QString shieldText READ shieldText NOTIFY stateChanged)
    Q_PROPERTY(bool ambientOn READ ambientOn NOTIFY stateChanged)
    Q_PROPERTY(QString ambientSymbol READ ambientSymbol NOTIFY stateChanged)
    Q_PROPERTY(QString checklistCount READ checklistCount NOTIFY stateChanged)
    Q_PROPERTY(bool showComplete READ showComplete NOTIFY stateChanged)
    Q_PROPERTY(PresenterRowsModel *checklist READ checklist CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY stateChanged)
    // Play/pause, +5 minutes, ambient and shield of the sibling's session.
    Q_PROPERTY(TaskFocusSessionActions *session READ session CONSTANT)
    // The card's colours in its current state; the grip's and checklist's
    // follow the view's own state and announce on `looksChanged`.
    Q_PROPERTY(QColor focusAccent READ focusAccent CONSTANT)
    Q_PROPERTY(QColor ringColor READ ringColor NOTIFY stateChanged)
    Q_PROPERTY(QColor ringSymbolColor READ ringSymbolColor NOTIFY stateChanged)
    Q_PROPERTY(QColor shieldFill READ shieldFill NOTIFY stateChanged)
    Q_PROPERTY(QColor shieldForeground READ shieldForeground NOTIFY stateChanged)
    Q_PROPERTY(QColor ambientFill READ ambientFill NOTIFY stateChanged)
    Q_PROPERTY(QColor ambientSymbolColor READ ambientSymbolColor NOTIFY stateChanged)
    Q_PROPERTY(QColor checklistFill READ checklistFill NOTIFY looksChanged)
    Q_PROPERTY(QColor frameBorder READ frameBorder NOTIFY looksChanged)
    Q_PROPERTY(QColor handleFill READ handleFill NOTIFY looksChanged)
    Q_PROPERTY(QColor handleSymbolColor READ handleSymbolColor NOTIFY looksChanged)
    Q_PROPERTY(QColor handleTextColor READ handleTextColor NOTIFY looksChanged)

public:
    // The roles name the columns of a checklist row: the key, which identifies the subtask, its
    // title and whether it is done.
    enum ChecklistRole { ChecklistKeyRole = Qt::UserRole, ChecklistTitleRole, ChecklistCompletedRole };
    Q_ENUM(ChecklistRole)
    static constexpr int maxChecklistRows = 4;

    explicit TaskDockedFocusCardPresenter(QObject *parent = nullptr);

    DockedFocusCardUIState *ui() const { return m_ui; }

    QString clockText() const { return m_clock.text; }
    double progress() const { return m_clock.progress; }
    QString title() const { return m_state.title; }
    bool running() const { return m_state.running; }
    bool onBreak() const { return m_state.onBreak; }
    QString ringSymbol() const { return m_state.ringSymbol; }
    // Shows what a press will do and not the present state, so a running session shows the pause
    // symbol.
    QString playSymbol() const { return m_state.running ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"); }
    bool shieldOn() const { return m_state.shieldOn; }
    // Unlike the play symbol, this one shows the present state: a locked shield while it is on.
    QString shieldSymbol() const { return m_state.shieldOn ? QStringLiteral("lock.shield.fill") : QStringLiteral("lock.open"); }
    QString shieldText() const { return m_state.shieldText; }
    bool ambientOn() const { return m_state.ambientOn; }
    QString ambientSymbol() const { return m_state.ambientOn ? QStringLiteral("water.waves") : QStringLiteral("speaker.slash"); }
    // "☑ 3/7", or "" without an active task with subtasks.
    QString checklistCount() const { return m_state.checklistCount; }
    // Needs a task found in the workspace. A title that comes only from the live status or from an
    // intention does not bring up the button.
    bool showComplete() const { return m_state.activeTaskID.has_value(); }
    // The pointer stays the same for the presenter's lifetime; changes reach the view through the
    // model itself.
    PresenterRowsModel *checklist() const { return m_checklist; }
    // Empty until the first refresh with a view model, and notified with the state so that a
    // change of language reaches the view.
    QVariantMap texts() const { return m_state.texts; }
    TaskFocusSessionActions *session() const { return m_session; }
    static QColor focusAccent();
    QColor ringColor() const;
    QColor ringSymbolColor() const;
    QColor shieldFill() const;
    QColor shieldForeground() const;
    QColor ambientFill() const;
    QColor ambientSymbolColor() const;
    QColor checklistFill() const;
    QColor frameBorder() const;
    QColor handleFill() const;
    QColor handleSymbolColor() const;
    QColor handleTextColor() const;

    // Sends the command for completing the session to the sibling and leaves the stored state
    // untouched.
    Q_INVOKABLE void completeSession();
    Q_INVOKABLE void popOut();
    // Flips only the view's flag; the rows are kept up to date whether the checklist is open or
    // closed.
    Q_INVOKABLE void toggleChecklist();
    // Expects the key of a checklist row; the task it belongs to comes from the stored state.
    Q_INVOKABLE void toggleSubtask(const QString &subtaskID);
    // The grip's reports: in or out of the host window, and a drop outside
    // (Qt global coordinates, passed on as given).
    Q_INVOKABLE void tearOffStateChanged(bool isOutside);
    Q_INVOKABLE void tearOffDropped(QPointF screenPoint);

Q_SIGNALS:
    // Covers everything held in State, including the colours computed from it.
    void stateChanged();
    // Covers the clock text and the ring's progress, which are always replaced together.
    void clockChanged();
    // Emitted when tearing off starts or ends and when the checklist opens or closes, without any
    // change to State.
    void looksChanged();
    // The host's callbacks.
    void undockDefaultRequested();
    void tearOffDropRequested(QPointF screenPoint);

private:
    void connectInputs(TaskStudioViewModel &vm) override;
    void rebuild(TaskStudioViewModel &vm) override;
    // The defaults describe a stopped session with shield and ambient sound off and no active
    // task, which is also what the card shows without a view model.
    struct State {
        QString title;
        bool running = false;
        bool onBreak = false;
        QString ringSymbol;
        bool shieldOn = false;
        QString shieldText;
        bool ambientOn = false;
        QString checklistCount;
        // Empty means that no active task was found in the workspace, which is different from a
        // task without subtasks: that one still sets the id.
        std::optional<QUuid> activeTaskID;
        QVariantMap texts;
        // Compares every field, so a new field joins the comparison by itself. A change of
        // language alone makes two states differ through texts.
        bool operator==(const State &) const = default;
    };
    using Clock = TaskFocusReadout::Clock;

    // Recomputes state, clock and checklist in one go. It takes no arguments so that signals can
    // be connected to it directly.
    void refresh();

    // This object and the two below are created in the constructor with the presenter as parent,
    // which deletes them along with itself.
    TaskFocusSessionActions *m_session;
    DockedFocusCardUIState *m_ui;
    PresenterRowsModel *m_checklist;
    State m_state;
    // Kept out of State so that a passing second does not make two otherwise equal states differ.
    Clock m_clock;
};
