#pragma once
// Everything the Today tab shows: the quick-add card with its live preview,
// the three KPI cards, the overdue banner, the recommended next task, today's
// execution queue and what was finished today, with the actions behind every
// control. The queue and the completed list are row-card models keyed by the
// task's identifier; a selection or focus change touches only their
// selection and focus roles.

#include "rows/PresenterRowsModel.h"
#include "StudioPresenter.h"
#include "rows/TaskRowCard.h"
#include "uistate/TodayCommandUIState.h"

#include "engine/TaskDependencyIndex.h"
#include "models/ParsedTaskDraft.h"

#include <QColor>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class TaskTodayCommandPresenter : public StudioPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TodayCommandUIState *ui READ ui CONSTANT)

    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor focusAccent READ focusAccent CONSTANT)
    Q_PROPERTY(QColor focusButtonFill READ focusButtonFill CONSTANT)
    Q_PROPERTY(QColor focusButtonBorder READ focusButtonBorder CONSTANT)
    // Quick-add card.
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY rebuilt)
    Q_PROPERTY(QString addLabel READ addLabel NOTIFY rebuilt)
    Q_PROPERTY(bool addEnabled READ addEnabled NOTIFY previewChanged)
    Q_PROPERTY(bool previewVisible READ previewVisible NOTIFY previewChanged)
    // The capture line's chips, with TaskCaptureChips' roles.
    Q_PROPERTY(PresenterRowsModel *previewPills READ previewPills CONSTANT)
    // KPI row.
    Q_PROPERTY(PresenterRowsModel *kpiCards READ kpiCards CONSTANT)
    Q_PROPERTY(double barMinimumWidth READ barMinimumWidth CONSTANT)
    // Overdue banner.
    Q_PROPERTY(bool overdueVisible READ overdueVisible NOTIFY rebuilt)
    Q_PROPERTY(QString overdueMessage READ overdueMessage NOTIFY rebuilt)
    Q_PROPERTY(QString rescheduleLabel READ rescheduleLabel NOTIFY rebuilt)
    // Hero card.
    Q_PROPERTY(bool heroVisible READ heroVisible NOTIFY rebuilt)
    Q_PROPERTY(QVariantMap hero READ hero NOTIFY rebuilt)
    // Queue card.
    Q_PROPERTY(QString queueTitle READ queueTitle NOTIFY rebuilt)
    Q_PROPERTY(QString shutdownLabel READ shutdownLabel NOTIFY rebuilt)
    Q_PROPERTY(QString autoTimeboxLabel READ autoTimeboxLabel NOTIFY rebuilt)
    Q_PROPERTY(bool queueEmpty READ queueEmpty NOTIFY rebuilt)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY rebuilt)
    Q_PROPERTY(QString quickCaptureLabel READ quickCaptureLabel NOTIFY rebuilt)
    Q_PROPERTY(QString templatesLabel READ templatesLabel NOTIFY rebuilt)
    Q_PROPERTY(PresenterRowsModel *queue READ queue CONSTANT)
    // Completed today.
    Q_PROPERTY(bool completedVisible READ completedVisible NOTIFY rebuilt)
    Q_PROPERTY(QString completedTitle READ completedTitle NOTIFY rebuilt)
    Q_PROPERTY(PresenterRowsModel *completed READ completed CONSTANT)

public:
    enum KpiRole {
        KpiKeyRole = Qt::UserRole,
        KpiTitleRole,
        KpiValueRole,
        KpiSubtitleRole,
        KpiTintRole,
        KpiHasProgressRole,
        KpiProgressRole,
    };
    Q_ENUM(KpiRole)

    explicit TaskTodayCommandPresenter(QObject *parent = nullptr);
    ~TaskTodayCommandPresenter() override;

    static QColor accent() { return studioAccent(); }
    static QColor focusAccent() { return studioFocusAccent(); }
    static QColor focusButtonFill();
    static QColor focusButtonBorder();

    TodayCommandUIState *ui() const { return m_ui; }

    QString placeholder() const { return m_placeholder; }
    QString addLabel() const { return m_addLabel; }
    bool addEnabled() const { return m_previewVisible; }
    bool previewVisible() const { return m_previewVisible; }
    PresenterRowsModel *previewPills() const { return m_pills; }
    PresenterRowsModel *kpiCards() const { return m_kpis; }
    static constexpr double barMinimumWidth() { return 4.0; }
    bool overdueVisible() const { return m_overdueVisible; }
    QString overdueMessage() const { return m_overdueMessage; }
    QString rescheduleLabel() const { return m_rescheduleLabel; }
    bool heroVisible() const { return !m_hero.isEmpty(); }
    QVariantMap hero() const { return m_hero; }
    QString queueTitle() const { return m_queueTitle; }
    QString shutdownLabel() const { return m_shutdownLabel; }
    QString autoTimeboxLabel() const { return m_autoTimeboxLabel; }
    bool queueEmpty() const { return m_queue->count() == 0; }
    QString emptyMessage() const { return m_emptyMessage; }
    QString quickCaptureLabel() const { return m_quickCaptureLabel; }
    QString templatesLabel() const { return m_templatesLabel; }
    PresenterRowsModel *queue() const { return m_queue; }
    bool completedVisible() const { return m_completed->count() > 0; }
    QString completedTitle() const { return m_completedTitle; }
    PresenterRowsModel *completed() const { return m_completed; }

    // Tasks finished on the day of `now` (done or archived, completion time
    // on that day in the calendar), in workspace order.
    static QList<PelkTaskItem> completedToday(const QList<PelkTaskItem> &tasks, const QDateTime &now,
                                              const Calendar &calendar);

    // Quick add: trims the field, captures the line pinned to today and
    // empties the field when a task was created. True when one was.
    Q_INVOKABLE bool submit();
    Q_INVOKABLE void rescheduleOverdue();
    Q_INVOKABLE void inspectHero();
    Q_INVOKABLE void focusHero();
    Q_INVOKABLE void openDailyShutdown();
    // Switches to the timebox tab first, then plans the selected day.
    Q_INVOKABLE void autoTimeboxDay();
    Q_INVOKABLE void openQuickCapture();
    Q_INVOKABLE void browseTemplates();
    Q_INVOKABLE void selectTask(const QString &taskID);
    Q_INVOKABLE void toggleCompletion(const QString &taskID);
    Q_INVOKABLE void focusTask(const QString &taskID);
    Q_INVOKABLE void toggleCompletedList();

Q_SIGNALS:
    void previewChanged();

protected:
    void connectInputs(TaskStudioViewModel &viewModel) override;
    void rebuild(TaskStudioViewModel &viewModel) override;

private:
    void rebuildPreview();
    void refreshLiveState();
    void refreshContext(TaskStudioViewModel &viewModel);

    TodayCommandUIState *m_ui;
    PresenterRowsModel *m_pills;
    PresenterRowsModel *m_kpis;
    PresenterRowsModel *m_queue;
    PresenterRowsModel *m_completed;
    TaskRowCard::Context m_context;
    TaskRowCard::RowReuse m_queueRows;
    TaskRowCard::RowReuse m_completedRows;
    std::unique_ptr<TaskDependencyIndex> m_blockers;
    qint64 m_blockersRevision = -1;
    bool m_previewVisible = false;

    QString m_placeholder;
    QString m_addLabel;
    bool m_overdueVisible = false;
    QString m_overdueMessage;
    QString m_rescheduleLabel;
    QVariantMap m_hero;
    QString m_queueTitle;
    QString m_shutdownLabel;
    QString m_autoTimeboxLabel;
    QString m_emptyMessage;
    QString m_quickCaptureLabel;
    QString m_templatesLabel;
    QString m_completedTitle;
};
