#pragma once
// Everything the daily shutdown sheet shows, read from one daily shutdown
// summary per rebuild: the header with both day keys, the four figure cards,
// the unfinished list (its full count, at most the first rows) and the three
// closing actions. The sheet never dismisses itself: every way out goes
// through dismissRequested, which its host answers.

#include "rows/PresenterRowsModel.h"
#include "StudioPresenter.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

class TaskDailyShutdownSheetPresenter : public StudioPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor focusAccent READ focusAccent CONSTANT)
    Q_PROPERTY(QColor headerSymbolColor READ headerSymbolColor CONSTANT)
    Q_PROPERTY(QColor backdropColor READ backdropColor CONSTANT)
    Q_PROPERTY(QColor cardTopColor READ cardTopColor CONSTANT)
    Q_PROPERTY(QColor cardBottomColor READ cardBottomColor CONSTANT)
    Q_PROPERTY(QColor cardBorderColor READ cardBorderColor CONSTANT)
    Q_PROPERTY(QColor cardShadowColor READ cardShadowColor CONSTANT)
    Q_PROPERTY(QColor successColor READ successColor CONSTANT)
    Q_PROPERTY(QColor successFill READ successFill CONSTANT)
    Q_PROPERTY(double listMaximumHeight READ listMaximumHeight CONSTANT)

    Q_PROPERTY(QString title READ title NOTIFY rebuilt)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY rebuilt)
    Q_PROPERTY(PresenterRowsModel *cards READ cards CONSTANT)
    Q_PROPERTY(QString unfinishedHeader READ unfinishedHeader NOTIFY rebuilt)
    Q_PROPERTY(int unfinishedCount READ unfinishedCount NOTIFY rebuilt)
    Q_PROPERTY(bool rolloverVisible READ rolloverVisible NOTIFY rebuilt)
    Q_PROPERTY(QString rolloverLabel READ rolloverLabel NOTIFY rebuilt)
    Q_PROPERTY(PresenterRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool successVisible READ successVisible NOTIFY rebuilt)
    Q_PROPERTY(QString successMessage READ successMessage NOTIFY rebuilt)
    Q_PROPERTY(QString copyLabel READ copyLabel NOTIFY rebuilt)
    Q_PROPERTY(QString autoTimeboxLabel READ autoTimeboxLabel NOTIFY rebuilt)
    Q_PROPERTY(QString finishLabel READ finishLabel NOTIFY rebuilt)

public:
    enum CardRole { CardKeyRole = Qt::UserRole, CardTitleRole, CardValueRole, CardTintRole };
    Q_ENUM(CardRole)
    enum RowRole { RowKeyRole = Qt::UserRole, RowCodeRole, RowCodeColorRole, RowTitleRole, RowMinutesTextRole };
    Q_ENUM(RowRole)

    // Rows listed at most; the header still counts every unfinished task.
    static constexpr int maximumRows = 12;

    explicit TaskDailyShutdownSheetPresenter(QObject *parent = nullptr);

    static QColor accent() { return studioAccent(); }
    static QColor focusAccent() { return studioFocusAccent(); }
    static QColor headerSymbolColor();
    static QColor backdropColor();
    static QColor cardTopColor();
    static QColor cardBottomColor();
    static QColor cardBorderColor();
    static QColor cardShadowColor();
    static QColor successColor();
    static QColor successFill();
    static constexpr double listMaximumHeight() { return 165.0; }

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    PresenterRowsModel *cards() const { return m_cards; }
    QString unfinishedHeader() const { return m_unfinishedHeader; }
    int unfinishedCount() const { return m_unfinishedCount; }
    bool rolloverVisible() const { return m_unfinishedCount > 0; }
    QString rolloverLabel() const { return m_rolloverLabel; }
    PresenterRowsModel *rows() const { return m_rows; }
    bool successVisible() const { return m_unfinishedCount == 0; }
    QString successMessage() const { return m_successMessage; }
    QString copyLabel() const { return m_copyLabel; }
    QString autoTimeboxLabel() const { return m_autoTimeboxLabel; }
    QString finishLabel() const { return m_finishLabel; }

    // The sheet stays open after these two.
    Q_INVOKABLE void rolloverAll();
    Q_INVOKABLE void copyStandup();
    // Plans tomorrow, shows it on the timebox tab, then closes the sheet.
    Q_INVOKABLE void autoTimeboxTomorrow();
    // Backdrop, close button, Escape and "Finish Ritual".
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void dismissRequested();

protected:
    void connectInputs(TaskStudioViewModel &viewModel) override;
    void rebuild(TaskStudioViewModel &viewModel) override;

private:
    PresenterRowsModel *m_cards;
    PresenterRowsModel *m_rows;
    int m_unfinishedCount = 0;
    QString m_title;
    QString m_subtitle;
    QString m_unfinishedHeader;
    QString m_rolloverLabel;
    QString m_successMessage;
    QString m_copyLabel;
    QString m_autoTimeboxLabel;
    QString m_finishLabel;
};
