#pragma once
// Everything the inspector drawer shows of the selected task, and every edit
// it makes. The drawer writes on each change, keystrokes included, so this
// presenter follows the workspace synchronously: when an edit returns, the
// stored value is already published here. Each property announces itself
// only when its value changed, and the lists update their rows in place, so
// a keystroke in the title touches the title and nothing else; a text field
// that is re-assigned the text it already shows would lose its cursor.
//
// The title and the notes are the user's while their field has the focus:
// another program's change to that field of the shown task waits until the
// field lets go, and is dropped if the user types after it (their later edit
// is the one stored). Every other field and another task follow at once.
//
// Pickers offer fixed entries; a stored value that is not among them
// (an archived status, a custom repeat, an archived project) shows no entry
// (index -1, empty display) and stays stored until another entry is chosen.

#include "rows/PresenterRowsModel.h"
#include "StudioPresenter.h"
#include "uistate/TaskInspectorUIState.h"

#include "models/PelkTaskItem.h"

#include <QColor>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class TaskInspectorDrawerPresenter : public StudioPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TaskInspectorUIState *ui READ ui CONSTANT)

    Q_PROPERTY(bool hasTask READ hasTask NOTIFY hasTaskChanged)
    Q_PROPERTY(QString taskId READ taskId NOTIFY taskIdChanged)
    // Fixed texts by name (caption, today, titlePlaceholder, …) in the view model's language.
    Q_PROPERTY(QVariantMap labels READ labels NOTIFY labelsChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString notes READ notes NOTIFY notesChanged)
    // False while the text is too long to show whole (it is shown cut).
    Q_PROPERTY(bool titleEditable READ titleEditable NOTIFY editableChanged)
    Q_PROPERTY(bool notesEditable READ notesEditable NOTIFY editableChanged)
    Q_PROPERTY(bool isPinnedToday READ isPinnedToday NOTIFY isPinnedTodayChanged)
    Q_PROPERTY(QString focusButtonText READ focusButtonText NOTIFY focusButtonTextChanged)
    Q_PROPERTY(QString completionSymbol READ completionSymbol NOTIFY completionChanged)
    Q_PROPERTY(bool completionActive READ completionActive NOTIFY completionChanged)
    // The six rows of the metadata grid (see MetadataRole).
    Q_PROPERTY(PresenterRowsModel *metadata READ metadata CONSTANT)
    Q_PROPERTY(QString checklistHeading READ checklistHeading NOTIFY checklistHeadingChanged)
    Q_PROPERTY(PresenterRowsModel *subtasks READ subtasks CONSTANT)
    Q_PROPERTY(PresenterRowsModel *automation READ automation CONSTANT)
    Q_PROPERTY(PresenterRowsModel *prerequisites READ prerequisites CONSTANT)
    Q_PROPERTY(bool noPrerequisitesVisible READ noPrerequisitesVisible NOTIFY noPrerequisitesVisibleChanged)
    // The "+ Link" menu: shown while there is at least one candidate.
    Q_PROPERTY(PresenterRowsModel *candidates READ candidates CONSTANT)
    Q_PROPERTY(bool linkMenuVisible READ linkMenuVisible NOTIFY linkMenuVisibleChanged)

    Q_PROPERTY(QColor focusAccent READ focusAccent CONSTANT)
    Q_PROPERTY(QColor automationFill READ automationFill CONSTANT)
    Q_PROPERTY(QColor automationBorder READ automationBorder CONSTANT)

public:
    enum MetadataRole {
        MetadataKeyRole = Qt::UserRole, // status, priority, quadrant, project, estimate, repeat
        MetadataLabelRole,
        MetadataIsStepperRole,
        MetadataEntriesRole,            // picker entries (QStringList); empty for the stepper
        MetadataIndexRole,              // shown entry, -1 for a value not offered
        MetadataDisplayRole,            // the shown entry's text or the estimate display
        MetadataCanStepUpRole,
        MetadataCanStepDownRole,
    };
    Q_ENUM(MetadataRole)
    enum SubtaskRole {
        SubtaskKeyRole = Qt::UserRole, // the subtask's identifier
        SubtaskTitleRole,
        SubtaskIsCompletedRole,
        SubtaskSymbolRole,
        SubtaskSymbolColorRole,
        SubtaskTitleColorRole,
    };
    Q_ENUM(SubtaskRole)
    enum AutomationRole { AutomationKeyRole = Qt::UserRole, AutomationTextRole, AutomationIsOnRole };
    Q_ENUM(AutomationRole)
    enum PrerequisiteRole {
        PrerequisiteKeyRole = Qt::UserRole, // the prerequisite task's identifier
        PrerequisiteTitleRole,
        PrerequisiteIsCompletedRole,
        PrerequisiteSymbolRole,
        PrerequisiteSymbolColorRole,
    };
    Q_ENUM(PrerequisiteRole)
    enum CandidateRole { CandidateKeyRole = Qt::UserRole, CandidateTitleRole };
    Q_ENUM(CandidateRole)

    static constexpr qint64 minimumEstimate = 5;
    static constexpr qint64 maximumEstimate = 480;
    static constexpr qint64 estimateStep = 5;
    static constexpr int candidateLimit = 15;

    explicit TaskInspectorDrawerPresenter(QObject *parent = nullptr);

    TaskInspectorUIState *ui() const { return m_ui; }
    bool hasTask() const { return m_task.has_value(); }
    QString taskId() const { return m_taskId; }
    QVariantMap labels() const { return m_labels; }
    QString title() const { return m_title; }
    QString notes() const { return m_notes; }
    bool titleEditable() const { return m_titleEditable; }
    bool notesEditable() const { return m_notesEditable; }
    bool isPinnedToday() const { return m_isPinnedToday; }
    QString focusButtonText() const { return m_focusButtonText; }
    QString completionSymbol() const { return m_completionSymbol; }
    bool completionActive() const { return m_completionActive; }
    PresenterRowsModel *metadata() const { return m_metadata; }
    QString checklistHeading() const { return m_checklistHeading; }
    PresenterRowsModel *subtasks() const { return m_subtasks; }
    PresenterRowsModel *automation() const { return m_automation; }
    PresenterRowsModel *prerequisites() const { return m_prerequisites; }
    bool noPrerequisitesVisible() const { return m_noPrerequisitesVisible; }
    PresenterRowsModel *candidates() const { return m_candidates; }
    bool linkMenuVisible() const { return m_linkMenuVisible; }
    static QColor focusAccent() { return studioFocusAccent(); }
    static QColor automationFill() { return tinted(studioFocusAccent(), 0.08); }
    static QColor automationBorder() { return tinted(studioFocusAccent(), 0.28); }

    // "25m (🍅0/1)": minutes, completed and planned pomodoros.
    static QString estimateDisplay(const PelkTaskItem &task, const QString &minuteUnit);
    // The stepper's next value, or none when that way is not offered.
    static std::optional<qint64> steppedEstimate(qint64 minutes, int direction);
    // Open tasks other than `task` that it does not wait on yet, in workspace order.
    static QList<const PelkTaskItem *> prerequisiteCandidates(const PelkTaskItem &task,
                                                              const QList<PelkTaskItem> &tasks, int limit);

    // ---- Edits (each does nothing without a selected task) -------------------
    Q_INVOKABLE void close();
    Q_INVOKABLE void setPinnedToday(bool pinned);
    // Stores the text as typed (untrimmed); a text equal to the stored title writes nothing.
    Q_INVOKABLE void editTitle(const QString &text);
    Q_INVOKABLE void startFocus();
    Q_INVOKABLE void toggleCompletion();
    // A picker entry chosen by the user; choosing the entry already shown writes nothing.
    Q_INVOKABLE void choose(const QString &key, int index);
    // +1 or -1 on the estimate stepper.
    Q_INVOKABLE void stepEstimate(int direction);
    Q_INVOKABLE void deleteTask();
    Q_INVOKABLE void toggleSubtask(const QString &subtaskID);
    Q_INVOKABLE void removeSubtask(const QString &subtaskID);
    // Adds the add-subtask field's text, trimmed, and empties the field; blank text does nothing.
    Q_INVOKABLE void addSubtask();
    Q_INVOKABLE void setAutomation(const QString &key, bool on);
    Q_INVOKABLE void linkPrerequisite(const QString &taskID);
    Q_INVOKABLE void removePrerequisite(const QString &taskID);
    Q_INVOKABLE void editNotes(const QString &text);
    // The view says whether the field "title" or "notes" has the focus.
    Q_INVOKABLE void setTyping(const QString &field, bool typing);

Q_SIGNALS:
    void editableChanged();
    void hasTaskChanged();
    void taskIdChanged();
    void labelsChanged();
    void titleChanged();
    void notesChanged();
    void isPinnedTodayChanged();
    void focusButtonTextChanged();
    void completionChanged();
    void checklistHeadingChanged();
    void noPrerequisitesVisibleChanged();
    void linkMenuVisibleChanged();

protected:
    void connectInputs(TaskStudioViewModel &viewModel) override;
    void rebuild(TaskStudioViewModel &viewModel) override;

private:
    void refreshNow();
    void rebuildMetadata(TaskStudioViewModel &vm, const PelkTaskItem *task);
    void rebuildChecklist(const PelkTaskItem *task);
    void rebuildAutomation(const PelkTaskItem *task);
    void rebuildPrerequisites(TaskStudioViewModel &vm, const PelkTaskItem *task);
    // Edits of the shown task go through the view model with a copy of its
    // identifier: the write republishes (and may drop) the presenter's copy.
    void updateTask(const std::function<void(PelkTaskItem &)> &change);
    // `call` with the shown task and the identifier `otherID` names, when both exist.
    void withTaskAnd(const QString &otherID, void (TaskStudioViewModel::*call)(const QUuid &, const QUuid &));

    TaskInspectorUIState *m_ui;
    PresenterRowsModel *m_metadata;
    PresenterRowsModel *m_subtasks;
    PresenterRowsModel *m_automation;
    PresenterRowsModel *m_prerequisites;
    PresenterRowsModel *m_candidates;

    std::optional<PelkTaskItem> m_task; // the copy every edit starts from
    QList<std::optional<QUuid>> m_projectEntryIDs; // the project picker's entries
    qint64 m_candidatesRevision = -1;
    std::optional<QUuid> m_candidatesTaskID;

    QString m_taskId;
    QVariantMap m_labels;
    QString m_title;
    QString m_notes;
    bool m_typingTitle = false;
    bool m_typingNotes = false;
    bool m_ownEdit = false; // the shown text is the one being stored
    bool m_titleEditable = true;
    bool m_notesEditable = true;
    bool m_isPinnedToday = false;
    QString m_focusButtonText;
    QString m_completionSymbol;
    bool m_completionActive = false;
    QString m_checklistHeading;
    bool m_noPrerequisitesVisible = false;
    bool m_linkMenuVisible = false;
};
