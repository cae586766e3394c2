#pragma once
// The floating mini companion: its form (pill or card), the docking hint,
// the pill's and header's controls, today's list (falling back to the
// unfiltered ranked queue), quick add and the live focus strip. Clocks
// announce on their own signal and the lists diff their rows, so the
// one-second tick and live-status refreshes rebuild nothing. The host's
// callbacks leave as signals.

#include "StudioPresenter.h"
#include "viewlogic/TaskFocusSessionActions.h"
#include "uistate/MiniCompanionUIState.h"
#include "rows/PresenterRowsModel.h"

#include "models/PelkTaskItem.h"

#include <QDate>
#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

class TaskMiniCompanionPresenter : public StudioPresenter {
    Q_OBJECT
    QML_ELEMENT
public:
    enum class Strip { None, Docked, Live, Builtin };
    Q_ENUM(Strip)
private:
    void connectInputs(TaskStudioViewModel &vm) override;
    void rebuild(TaskStudioViewModel &vm) override;
    Q_PROPERTY(MiniCompanionUIState *ui READ ui CONSTANT)
    Q_PROPERTY(bool compact READ compact NOTIFY stateChanged)
    Q_PROPERTY(bool hoverMini READ hoverMini NOTIFY stateChanged)
    Q_PROPERTY(bool docked READ docked NOTIFY stateChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY stateChanged)
    Q_PROPERTY(QString nextTitle READ nextTitle NOTIFY stateChanged)
    // "🔥 12:34" while the sibling runs a session, else "".
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY clockChanged)
    Q_PROPERTY(bool showDockedControls READ showDockedControls NOTIFY stateChanged)
    Q_PROPERTY(bool showFocusHUDButton READ showFocusHUDButton NOTIFY stateChanged)
    Q_PROPERTY(bool showSnapAndFocus READ showSnapAndFocus NOTIFY stateChanged)
    Q_PROPERTY(QString pillPlaySymbol READ pillPlaySymbol NOTIFY stateChanged)
    Q_PROPERTY(PresenterRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY stateChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY canAddChanged)
    // The live focus strip, if any.
    Q_PROPERTY(Strip strip READ strip NOTIFY stateChanged)
    Q_PROPERTY(QString stripClock READ stripClock NOTIFY clockChanged)
    Q_PROPERTY(QString stripTitle READ stripTitle NOTIFY stateChanged)
    Q_PROPERTY(QString stripSymbol READ stripSymbol NOTIFY stateChanged)
    Q_PROPERTY(QString stripPlaySymbol READ stripPlaySymbol NOTIFY stateChanged)
    Q_PROPERTY(bool stripShieldActive READ stripShieldActive NOTIFY stateChanged)
    Q_PROPERTY(bool stripAmbientPlaying READ stripAmbientPlaying NOTIFY stateChanged)
    Q_PROPERTY(QString checklistHeader READ checklistHeader NOTIFY stateChanged)
    Q_PROPERTY(PresenterRowsModel *checklist READ checklist CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY stateChanged)
    // Play/pause, +5 minutes, ambient and shield of the sibling's session.
    Q_PROPERTY(TaskFocusSessionActions *session READ session CONSTANT)
    // The panel's colours in its current state.
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor focusAccent READ focusAccent CONSTANT)
    Q_PROPERTY(QColor frameBorder READ frameBorder NOTIFY stateChanged)
    Q_PROPERTY(QColor stripShieldColor READ stripShieldColor NOTIFY stateChanged)
    Q_PROPERTY(QColor stripShieldFill READ stripShieldFill NOTIFY stateChanged)
    Q_PROPERTY(QColor stripShieldSymbolColor READ stripShieldSymbolColor NOTIFY stateChanged)
    Q_PROPERTY(QColor stripAmbientFill READ stripAmbientFill NOTIFY stateChanged)
    Q_PROPERTY(QColor stripAmbientSymbolColor READ stripAmbientSymbolColor NOTIFY stateChanged)
    Q_PROPERTY(QColor addFill READ addFill NOTIFY canAddChanged)
    Q_PROPERTY(QColor addForeground READ addForeground NOTIFY canAddChanged)

public:
    enum RowRole { KeyRole = Qt::UserRole, TitleRole, CompletedRole, PriorityColorRole, ShortCodeRole, EstimateRole,
                   ChecklistRole, FocusedRole };
    Q_ENUM(RowRole)
    // The active task's checklist.
    enum SubtaskRole { SubtaskKeyRole = Qt::UserRole, SubtaskTitleRole, SubtaskCompletedRole };
    Q_ENUM(SubtaskRole)
    static constexpr int maxRows = 8;
    static constexpr int queueFallbackRows = 6;
    static constexpr int maxChecklistRows = 4;

    explicit TaskMiniCompanionPresenter(QObject *parent = nullptr);

    MiniCompanionUIState *ui() const { return m_ui; }

    bool compact() const { return m_state.compact; }
    bool hoverMini() const { return m_state.hoverMini; }
    bool docked() const { return m_state.docked; }
    QString countText() const { return m_state.countText; }
    QString nextTitle() const { return m_state.nextTitle; }
    QString countdownText() const { return m_clock.countdown; }
    bool showDockedControls() const { return m_state.docked; }
    bool showFocusHUDButton() const { return !m_state.docked && m_state.installed; }
    bool showSnapAndFocus() const { return !m_state.docked && m_state.installed; }
    QString pillPlaySymbol() const { return m_state.pillPlaySymbol; }
    PresenterRowsModel *rows() const { return m_rows; }
    QString emptyText() const { return m_state.texts.value(QStringLiteral("empty")).toString(); }
    bool canAdd() const { return !m_ui->quickAddText().trimmed().isEmpty(); }
    Strip strip() const { return m_state.strip; }
    QString stripClock() const { return m_clock.strip; }
    QString stripTitle() const { return m_state.stripTitle; }
    QString stripSymbol() const { return m_state.stripSymbol; }
    QString stripPlaySymbol() const { return m_state.stripPlaySymbol; }
    bool stripShieldActive() const { return m_state.stripShieldActive; }
    bool stripAmbientPlaying() const { return m_state.stripAmbientPlaying; }
    QString checklistHeader() const { return m_state.checklistHeader; }
    PresenterRowsModel *checklist() const { return m_checklist; }
    QVariantMap texts() const { return m_state.texts; }
    TaskFocusSessionActions *session() const { return m_session; }
    static QColor accent();
    static QColor focusAccent();
    QColor frameBorder() const;
    QColor stripShieldColor() const;
    QColor stripShieldFill() const;
    QColor stripShieldSymbolColor() const;
    QColor stripAmbientFill() const;
    QColor stripAmbientSymbolColor() const;
    QColor addFill() const;
    QColor addForeground() const;
    // A task row's colours, focused or not: fill, edge, focusFill, focusSymbolColor.
    Q_INVOKABLE static QVariantMap rowLook(bool focused);

    // Quick add: the trimmed text as a to-do pinned to today; the field
    // empties only when a task came back.
    Q_INVOKABLE void submitQuickAdd();
    Q_INVOKABLE void toggleRow(const QString &taskID);
    Q_INVOKABLE void focusRow(const QString &taskID);
    // The sibling's HUD and the built-in timer; the session's own controls are on `session`.
    Q_INVOKABLE void openFocusHUD();
    Q_INVOKABLE void pauseBuiltIn();
    Q_INVOKABLE void toggleChecklist();
    Q_INVOKABLE void toggleSubtask(const QString &subtaskID);

Q_SIGNALS:
    void stateChanged();
    void clockChanged();
    void canAddChanged();
    // The host's callbacks: the panel controller listens to these and
    // nothing else. A tear-off point is in Qt global coordinates, as dropped.
    void toggleCompactRequested();
    void snapBelowFocusHUDRequested();
    void undockFocusDefaultRequested();
    void tearOffFocusRequested(QPointF screenPoint);
    void expandFullStudioRequested();
    void closeRequested();

private:
    struct State {
        bool compact = false;
        bool hoverMini = false;
        bool docked = false;
        bool installed = false;
        QString countText;
        QString nextTitle;
        QString pillPlaySymbol;
        Strip strip = Strip::None;
        QString stripTitle;
        QString stripSymbol;
        QString stripPlaySymbol;
        bool stripShieldActive = false;
        bool stripAmbientPlaying = false;
        QString checklistHeader;
        std::optional<QUuid> activeTaskID;
        QVariantMap texts;
        bool operator==(const State &) const = default;
    };
    struct Clock {
        QString countdown;
        QString strip;
        bool operator==(const Clock &) const = default;
    };

    void refresh();

    TaskFocusSessionActions *m_session;
    MiniCompanionUIState *m_ui;
    PresenterRowsModel *m_rows;
    PresenterRowsModel *m_checklist;
    State m_state;
    Clock m_clock;
    // The unfiltered queue's head shown while today is empty, ranked once per
    // workspace revision and day rather than on every tick.
    QList<PelkTaskItem> m_fallbackRows;
    std::optional<std::pair<int, QDate>> m_fallbackKey;
};
