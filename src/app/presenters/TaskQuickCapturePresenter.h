#pragma once
// Everything the quick-capture panel shows and does: its texts in the view
// model's language, the live chips of how the capture parser reads the line,
// the Save button's state and the submit. The chips follow every keystroke
// at once and the view model's language, default pomodoro length and
// sibling installation when the event loop comes round.

#include "rows/PresenterRowsModel.h"
#include "uistate/QuickCaptureUIState.h"
#include "StudioPresenter.h"

#include <QColor>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class TaskQuickCapturePresenter : public StudioPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QuickCaptureUIState *ui READ ui CONSTANT)

    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor focusAccent READ focusAccent CONSTANT)
    Q_PROPERTY(QColor backgroundTop READ backgroundTop CONSTANT)
    Q_PROPERTY(QColor backgroundBottom READ backgroundBottom CONSTANT)
    Q_PROPERTY(QColor borderColor READ borderColor CONSTANT)
    Q_PROPERTY(QColor fieldBorderColor READ fieldBorderColor CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY rebuilt)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY rebuilt)
    Q_PROPERTY(QString fieldName READ fieldName NOTIFY rebuilt)
    Q_PROPERTY(QString hotKeyHint READ hotKeyHint NOTIFY rebuilt)
    Q_PROPERTY(QString switchLabel READ switchLabel NOTIFY rebuilt)
    Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY rebuilt)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY rebuilt)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY chipsChanged)
    Q_PROPERTY(PresenterRowsModel *chips READ chips CONSTANT)

public:
    explicit TaskQuickCapturePresenter(QObject *parent = nullptr);

    QuickCaptureUIState *ui() const { return m_ui; }

    static QColor accent() { return studioAccent(); }
    static QColor focusAccent() { return studioFocusAccent(); }
    static QColor backgroundTop();
    static QColor backgroundBottom();
    static QColor borderColor() { return tinted(accent(), 0.65); }
    static QColor fieldBorderColor() { return tinted(accent(), 0.45); }
    QString title() const { return m_title; }
    QString placeholder() const { return m_placeholder; }
    // What the capture line is, as a reader names it; its example is its
    // description.
    QString fieldName() const { return m_fieldName; }
    // The global hot key as this desktop names it; where the app holds none,
    // the command to bind instead.
    QString hotKeyHint() const { return m_hotKeyHint; }
    QString switchLabel() const { return m_switchLabel; }
    QString cancelLabel() const { return m_cancelLabel; }
    QString saveLabel() const { return m_saveLabel; }
    bool saveEnabled() const { return m_saveEnabled; }
    PresenterRowsModel *chips() const { return m_chips; }

    // Captures the trimmed line as a to-do pinned to today, starts focus on
    // it when the switch is on, empties the field and asks to be dismissed.
    // A blank line, or a capture that made no task, changes nothing.
    Q_INVOKABLE void submit();
    // Cancel and the close button: nothing is saved.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void chipsChanged();
    // The panel is to close; its controller hides it and drops this view.
    void dismissRequested();

protected:
    void connectInputs(TaskStudioViewModel &viewModel) override;
    void rebuild(TaskStudioViewModel &viewModel) override;

private:
    void rebuildChips();

    QuickCaptureUIState *m_ui;
    PresenterRowsModel *m_chips;
    qint64 m_pomodoroMinutes = -1;
    bool m_saveEnabled = false;
    QString m_title;
    QString m_hotKeyHint;
    QString m_placeholder;
    QString m_fieldName;
    QString m_switchLabel;
    QString m_cancelLabel;
    QString m_saveLabel;
};
