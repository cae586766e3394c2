/*
 * Backs a banner whose QML bindings read two cached structs: m_state for everything about the card
 * and m_clock for the time and ring progress. Apart from the colours, the getters only hand out
 * what these structs hold, so reading a property does no session work. Each property announces
 * with the signal of the struct it reads, either cardChanged or clockChanged. Clicks come back
 * through invokables that take no arguments and return nothing, so QML learns the result only by
 * the two signals.
 */
#pragma once
// The Today tab's focus banner: which one card shows (the sibling's session,
// docked or floating; the built-in timer; or the ready strip), its clock,
// ring, labels and controls. The clock and ring announce on their own signal,
// so the one-second tick and live-status refreshes touch nothing else.

#include "StudioPresenter.h"
#include "viewlogic/TaskFocusSessionActions.h"
#include "viewlogic/TaskFocusReadout.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariantMap>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class TaskPelkFocusBridgeBannerPresenter : public StudioPresenter {
    Q_OBJECT
    QML_ELEMENT
public:
    // The sibling's session (floating or docked), the built-in timer, or the ready strip.
    enum class Card { Ready, Live, Docked, Builtin };
    // Puts the enum into the meta-object, so QML can compare card with named values instead of
    // bare integers.
    Q_ENUM(Card)
private:
    // Both overrides are private: code holding this type cannot run them directly, while
    // StudioPresenter still reaches them by virtual dispatch.
    void connectInputs(TaskStudioViewModel &vm) override;
    void rebuild(TaskStudioViewModel &vm) override;
    // The NOTIFY signal has to match the struct behind the getter. A property that read m_clock
    // but announced with cardChanged would show an old value for as long as only the clock moved.
    Q_PROPERTY(Card card READ card NOTIFY cardChanged)
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged)
    Q_PROPERTY(double progress READ progress NOTIFY clockChanged)
    Q_PROPERTY(QString ringSymbol READ ringSymbol NOTIFY cardChanged)
    Q_PROPERTY(bool ringIsBreak READ ringIsBreak NOTIFY cardChanged)
    // The card's colours: the built-in timer wears the studio's accent, the
    // sibling's session the focus accent (break and warning states aside).
    Q_PROPERTY(QColor focusAccent READ focusAccent CONSTANT)
    Q_PROPERTY(QColor ringColor READ ringColor NOTIFY cardChanged)
    Q_PROPERTY(QColor ringSymbolColor READ ringSymbolColor NOTIFY cardChanged)
    Q_PROPERTY(QColor stateLabelFill READ stateLabelFill NOTIFY cardChanged)
    Q_PROPERTY(QColor stateLabelColor READ stateLabelColor NOTIFY cardChanged)
    Q_PROPERTY(bool ringSymbolWarning READ ringSymbolWarning NOTIFY cardChanged)
    Q_PROPERTY(QString stateLabel READ stateLabel NOTIFY cardChanged)
    Q_PROPERTY(bool stateLabelWarning READ stateLabelWarning NOTIFY cardChanged)
    Q_PROPERTY(QString dockedBadge READ dockedBadge NOTIFY cardChanged)
    Q_PROPERTY(bool showLockCount READ showLockCount NOTIFY cardChanged)
    Q_PROPERTY(QString lockCountText READ lockCountText NOTIFY cardChanged)
    Q_PROPERTY(QString title READ title NOTIFY cardChanged)
    Q_PROPERTY(QString playSymbol READ playSymbol NOTIFY cardChanged)
    Q_PROPERTY(QString shieldSymbol READ shieldSymbol NOTIFY cardChanged)
    Q_PROPERTY(bool shieldActive READ shieldActive NOTIFY cardChanged)
    Q_PROPERTY(QString ambientSymbol READ ambientSymbol NOTIFY cardChanged)
    Q_PROPERTY(bool ambientActive READ ambientActive NOTIFY cardChanged)
    Q_PROPERTY(bool showPopOut READ showPopOut NOTIFY cardChanged)
    Q_PROPERTY(bool showFloatingHUD READ showFloatingHUD NOTIFY cardChanged)
    Q_PROPERTY(bool showComplete READ showComplete NOTIFY cardChanged)
    Q_PROPERTY(QString readySymbol READ readySymbol NOTIFY cardChanged)
    Q_PROPERTY(QString readyTitle READ readyTitle NOTIFY cardChanged)
    Q_PROPERTY(QString readyExplanation READ readyExplanation NOTIFY cardChanged)
    Q_PROPERTY(bool showScore READ showScore NOTIFY cardChanged)
    Q_PROPERTY(QString scoreText READ scoreText NOTIFY cardChanged)
    Q_PROPERTY(bool showSyncRules READ showSyncRules NOTIFY cardChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY cardChanged)

public:
    // The default parent lets QML create the object, since an element type needs a constructor
    // that can be called without arguments.
    explicit TaskPelkFocusBridgeBannerPresenter(QObject *parent = nullptr);


    Card card() const { return m_state.card; }
    // Declared CONSTANT, so a QML binding is never told of a change. The value must not depend on
    // the card or on anything else that varies.
    static QColor focusAccent();
    // These four colours have no field in State but still announce with cardChanged. Whatever they
    // are computed from has to change along with m_state, or QML keeps the old colour.
    QColor ringColor() const;
    QColor ringSymbolColor() const;
    QColor stateLabelFill() const;
    QColor stateLabelColor() const;
    // Text and progress come from the same Clock value and share one signal, so the digits and the
    // ring move together.
    QString clockText() const { return m_clock.text; }
    double progress() const { return m_clock.progress; }
    QString ringSymbol() const { return m_state.ringSymbol; }
    bool ringIsBreak() const { return m_state.ringIsBreak; }
    bool ringSymbolWarning() const { return m_state.ringSymbolWarning; }
    QString stateLabel() const { return m_state.stateLabel; }
    bool stateLabelWarning() const { return m_state.stateLabelWarning; }
    QString dockedBadge() const { return m_state.dockedBadge; }
    bool showLockCount() const { return m_state.showLockCount; }
    QString lockCountText() const { return m_state.lockCountText; }
    QString title() const { return m_state.title; }
    QString playSymbol() const { return m_state.playSymbol; }
    QString shieldSymbol() const { return m_state.shieldSymbol; }
    bool shieldActive() const { return m_state.shieldActive; }
    QString ambientSymbol() const { return m_state.ambientSymbol; }
    bool ambientActive() const { return m_state.ambientActive; }
    bool showPopOut() const { return m_state.showPopOut; }
    bool showFloatingHUD() const { return m_state.showFloatingHUD; }
    // There is no separate flag: the button shows exactly while a task id is held, so visibility
    // and target cannot disagree.
    bool showComplete() const { return m_state.completeTaskID.has_value(); }
    QString readySymbol() const { return m_state.readySymbol; }
    QString readyTitle() const { return m_state.readyTitle; }
    QString readyExplanation() const { return m_state.readyExplanation; }
    bool showScore() const { return m_state.showScore; }
    QString scoreText() const { return m_state.scoreText; }
    bool showSyncRules() const { return m_state.showSyncRules; }
    // Button labels and tooltips in the current language.
    QVariantMap texts() const { return m_state.texts; }

    // The card's controls; each acts on the card that shows.
    Q_INVOKABLE void playPause();
    Q_INVOKABLE void addFiveMinutes();
    Q_INVOKABLE void toggleShield();
    Q_INVOKABLE void toggleFloatingHUD();
    Q_INVOKABLE void popOut();
    Q_INVOKABLE void complete();
    Q_INVOKABLE void toggleAmbient();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void syncRules();

Q_SIGNALS:
    // Carries no payload. Every binding on a property that names it is read again, even when a
    // single field differs, so emitting it needlessly has a cost.
    void cardChanged();
    void clockChanged();

private:
    // A whole snapshot of the card without its clock. The built-in types carry initialisers, so
    // State{} is a ready strip with empty texts and every option off; a new bool or enum field
    // needs an initialiser too.
    struct State {
        Card card = Card::Ready;
        QString ringSymbol;
        bool ringIsBreak = false;
        bool ringSymbolWarning = false;
        QString stateLabel;
        bool stateLabelWarning = false;
        QString dockedBadge;
        bool showLockCount = false;
        QString lockCountText;
        QString title;
        QString playSymbol;
        QString shieldSymbol;
        bool shieldActive = false;
        QString ambientSymbol;
        bool ambientActive = false;
        bool showPopOut = false;
        bool showFloatingHUD = false;
        // Empty means there is no task to complete. QML sees only whether it is set, through
        // showComplete, not the id.
        std::optional<QUuid> completeTaskID;
        QString readySymbol;
        QString readyTitle;
        QString readyExplanation;
        bool showScore = false;
        QString scoreText;
        bool showSyncRules = false;
        // Being part of the snapshot, the labels count in the comparison: a change of language
        // alone makes two states differ.
        QVariantMap texts;
        // Compares member by member, so a new field joins in without further code. Two states that
        // differ only in lockCountText, say "2" and "3", are unequal. The clock stays outside the
        // struct because its running time would make nearly every comparison fail.
        bool operator==(const State &) const = default;
    };
    using Clock = TaskFocusReadout::Clock;

    void refresh();

    // Has no initialiser here, so the constructor has to set it before anything reads it.
    TaskFocusSessionActions *m_session;
    State m_state;
    Clock m_clock;
};
