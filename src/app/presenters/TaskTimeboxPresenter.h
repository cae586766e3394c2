#pragma once
// Everything the timebox tab shows for the selected day: the header with
// its three day pills, the sidebar of actionable tasks without a block that
// day, and the hour grid with each hour's blocks and completed focus
// sessions. The hour rows are keyed by the hour; the drag highlight changes
// only their roles. The sidebar and the grid ignore the studio's filters.

#include "PlanningPresenter.h"
#include "rows/PresenterRowsModel.h"
#include "uistate/TimeboxUIState.h"

#include "models/CompletedFocusSession.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class TaskTimeboxPresenter : public PlanningPresenter
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TimeboxUIState *ui READ ui CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY rebuilt)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY rebuilt)
    Q_PROPERTY(QString autoTimeboxLabel READ autoTimeboxLabel NOTIFY rebuilt)
    Q_PROPERTY(QString clearTooltip READ clearTooltip NOTIFY rebuilt)
    Q_PROPERTY(QString slotHourLabel READ slotHourLabel NOTIFY rebuilt)
    Q_PROPERTY(QString sidebarHeading READ sidebarHeading NOTIFY rebuilt)
    Q_PROPERTY(QString sidebarEmptyText READ sidebarEmptyText NOTIFY rebuilt)
    Q_PROPERTY(QString focusBlockLabel READ focusBlockLabel NOTIFY rebuilt)
    Q_PROPERTY(bool bannerVisible READ bannerVisible NOTIFY rebuilt)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY rebuilt)
    Q_PROPERTY(QColor bannerFill READ bannerFill CONSTANT)
    Q_PROPERTY(QColor focusBlockFill READ focusBlockFill CONSTANT)
    Q_PROPERTY(QColor focusBlockBorder READ focusBlockBorder CONSTANT)
    Q_PROPERTY(QColor sessionFill READ sessionFill CONSTANT)
    Q_PROPERTY(QColor sessionBorder READ sessionBorder CONSTANT)
    Q_PROPERTY(PresenterRowsModel *dayPills READ dayPills CONSTANT)
    Q_PROPERTY(QString selectedHourLabel READ selectedHourLabel NOTIFY selectedHourLabelChanged)
    // The picker's hours 7 to 22 (key), each with its "HH:00" label.
    Q_PROPERTY(PresenterRowsModel *hourChoices READ hourChoices CONSTANT)
    Q_PROPERTY(PresenterRowsModel *unscheduled READ unscheduled CONSTANT)
    Q_PROPERTY(PresenterRowsModel *hours READ hours CONSTANT)

public:
    enum PillRole { PillKeyRole = Qt::UserRole, PillLabelRole, PillDayKeyRole, PillActiveRole };
    Q_ENUM(PillRole)
    enum ChoiceRole { ChoiceKeyRole = Qt::UserRole, ChoiceLabelRole };
    Q_ENUM(ChoiceRole)
    enum UnscheduledRole {
        UnscheduledTaskIdRole = Qt::UserRole,
        UnscheduledTitleRole,
        UnscheduledPriorityColorRole,
        UnscheduledDetailRole,
    };
    Q_ENUM(UnscheduledRole)
    enum HourRowRole {
        HourRowHourRole = Qt::UserRole,
        HourRowLabelRole,
        HourRowTargetedRole,
        HourRowLabelColorRole,
        HourRowDividerColorRole,
        HourRowFillRole,
        HourRowEmptyTextRole, // "" unless targeted
        HourRowIsEmptyRole, // neither blocks nor sessions
        HourRowBlocksRole, // list of maps: blockId, title, completed, titleColor, tint, fill, border, rangeText,
                           // durationText, projectText
        HourRowSessionsRole, // list of maps: sessionId, goal, timeText
    };
    Q_ENUM(HourRowRole)

    explicit TaskTimeboxPresenter(QObject *parent = nullptr);

    TimeboxUIState *ui() const { return m_ui; }

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QString autoTimeboxLabel() const { return m_autoTimeboxLabel; }
    QString clearTooltip() const { return m_clearTooltip; }
    QString slotHourLabel() const { return m_slotHourLabel; }
    QString sidebarHeading() const { return m_sidebarHeading; }
    QString sidebarEmptyText() const { return m_sidebarEmptyText; }
    QString focusBlockLabel() const { return m_focusBlockLabel; }
    bool bannerVisible() const { return m_bannerVisible; }
    QString bannerText() const { return m_bannerText; }
    static QColor bannerFill();
    static QColor focusBlockFill();
    static QColor focusBlockBorder();
    static QColor sessionFill();
    static QColor sessionBorder();
    PresenterRowsModel *dayPills() const { return m_pills; }
    PresenterRowsModel *hourChoices() const { return m_choices; }
    // The picker's current hour as "HH:00".
    QString selectedHourLabel() const;
    PresenterRowsModel *unscheduled() const { return m_unscheduled; }
    PresenterRowsModel *hours() const { return m_hours; }

    // The whole minutes a session shows: rounded halves away from zero, at
    // least 1; a stored duration that is no finite number still shows.
    static qint64 sessionMinutes(double durationSeconds);
    // "09:00" for hour 9.
    static QString hourLabel(int hour);

    // The page's layout by the width and height its body is given. The
    // title sits beside the day's buttons while both fit on one line. The
    // list of tasks to schedule stands beside the hour grid, from its
    // narrowest to its widest, while the grid keeps the width its blocks
    // need; otherwise (0) above it, never so tall that the grid loses its
    // first hour out of view, nor so short that it loses its first task.
    // Stacked on a page too short for both with the whole header and the
    // sessions' banner (the smallest window with the inspector open), the
    // page drops the subtitle and the banner.
    static constexpr qreal kTitleNarrowest = 260;
    static constexpr qreal kHeaderSpacing = 12;
    static constexpr qreal kListNarrowest = 220;
    static constexpr qreal kListWidest = 300;
    static constexpr qreal kGridNarrowest = 340;
    static constexpr qreal kColumnSpacing = 16;
    static constexpr qreal kRowSpacing = 14;
    static constexpr qreal kStackedListTallest = 200;
    // The list's card padding, its heading, the rule with its spacing and
    // one task whole with its "+".
    static constexpr qreal kStackedListLeast = 2 * 14 + 26 + 2 * 10 + 1 + 52;
    // The grid's card padding, the sessions' banner and a whole hour with
    // a block in it.
    static constexpr qreal kGridLeast = 2 * 14 + 40 + 64;
    // The page's top margin and its header on three lines (the title, two of
    // subtitle, the day's buttons below), the bottom margin.
    static constexpr qreal kWholeHeader = 16 + 20 + 2 + 30 + 10 + 30;
    static constexpr qreal kPageBottom = 20;
    static constexpr qreal kStackedPageLeast = kWholeHeader + kRowSpacing + kStackedListLeast + kRowSpacing + kGridLeast + kPageBottom;
    Q_INVOKABLE static bool titleBesideButtons(qreal headerWidth, qreal buttonsWidth);
    Q_INVOKABLE static qreal listWidthBeside(qreal bodyWidth);
    Q_INVOKABLE static qreal stackedListHeight(qreal bodyHeight);
    Q_INVOKABLE static bool pageCompact(qreal bodyWidth, qreal pageHeight);
    // A block's second line: its time, length and project beside the focus
    // button while the project keeps a readable width there, the button on
    // a line of its own otherwise. `timesWidth`: the time and the length
    // with the spacing after them.
    static constexpr qreal kBlockLineSpacing = 8;
    static constexpr qreal kReadableProject = 64;
    Q_INVOKABLE static bool blockButtonBelow(qreal lineWidth, qreal timesWidth, qreal buttonWidth);

    // Day pills by offset (0 today, 1 tomorrow, 2 the day after).
    Q_INVOKABLE void selectDay(int offset);
    Q_INVOKABLE void autoTimebox();
    Q_INVOKABLE void clearDay();
    // The plus button: schedules the task at the picker's hour, then moves
    // the picker one hour on (never past 22).
    Q_INVOKABLE void scheduleTask(const QString &taskID);
    // A drop of plain text on an hour row: true (accepted) when its first
    // line names a task of the workspace, which is then scheduled at the
    // start of that hour; false (refused, nothing changed) otherwise.
    Q_INVOKABLE bool dropOnHour(int hour, const QString &plainText);
    Q_INVOKABLE void focusBlock(const QString &blockID);
    Q_INVOKABLE void removeBlock(const QString &blockID);

Q_SIGNALS:
    void selectedHourLabelChanged();

protected:
    void connectInputs(TaskStudioViewModel &viewModel) override;
    void rebuild(TaskStudioViewModel &viewModel) override;

private:
    void refreshTargetedHour();
    QList<QPair<int, QVariant>> hourLook(int hour) const;
    QString dayKeyAt(const TaskStudioViewModel &vm, int offset) const;

    TimeboxUIState *m_ui;
    PresenterRowsModel *m_pills;
    PresenterRowsModel *m_choices;
    PresenterRowsModel *m_unscheduled;
    PresenterRowsModel *m_hours;
    QString m_title;
    QString m_subtitle;
    QString m_autoTimeboxLabel;
    QString m_clearTooltip;
    QString m_slotHourLabel;
    QString m_sidebarHeading;
    QString m_sidebarEmptyText;
    QString m_focusBlockLabel;
    bool m_bannerVisible = false;
    QString m_bannerText;
};
