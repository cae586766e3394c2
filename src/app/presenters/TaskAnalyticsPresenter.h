#pragma once
// Everything the analytics tab shows: the header with the three exports, the
// four metric tiles, the 84-day heatmap with its totals and the project
// effort table. Creating the presenter is the tab's appearance: it reloads
// the focus data once, before its first rebuild; after that it only follows
// what the view model publishes.

#include "uistate/AnalyticsUIState.h"
#include "rows/PresenterRowsModel.h"
#include "StudioPresenter.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

class TaskAnalyticsPresenter : public StudioPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AnalyticsUIState *ui READ ui CONSTANT)

    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor focusAccent READ focusAccent CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY rebuilt)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY rebuilt)
    Q_PROPERTY(QString copyLabel READ copyLabel NOTIFY rebuilt)
    Q_PROPERTY(QString csvLabel READ csvLabel CONSTANT)
    Q_PROPERTY(QString backupLabel READ backupLabel NOTIFY rebuilt)
    Q_PROPERTY(PresenterRowsModel *tiles READ tiles CONSTANT)
    Q_PROPERTY(QString heatmapTitle READ heatmapTitle NOTIFY rebuilt)
    Q_PROPERTY(bool heatmapExpanded READ heatmapExpanded NOTIFY heatmapExpandedChanged)
    Q_PROPERTY(PresenterRowsModel *heatmapCells READ heatmapCells CONSTANT)
    // Cells run top to bottom in columns of this many.
    Q_PROPERTY(int heatmapRows READ heatmapRows CONSTANT)
    Q_PROPERTY(qreal heatmapSpacing READ heatmapSpacing CONSTANT)
    Q_PROPERTY(QString totalsText READ totalsText NOTIFY rebuilt)
    // Said instead of totals and a heatmap of zeros when the focus history
    // could not be read; empty otherwise.
    Q_PROPERTY(QString historyNotice READ historyNotice NOTIFY rebuilt)
    Q_PROPERTY(bool historyNoticeVisible READ historyNoticeVisible NOTIFY rebuilt)
    Q_PROPERTY(bool totalsVisible READ totalsVisible NOTIFY totalsVisibleChanged)
    Q_PROPERTY(QColor historyNoticeColor READ historyNoticeColor CONSTANT)
    Q_PROPERTY(QString tableTitle READ tableTitle NOTIFY rebuilt)
    Q_PROPERTY(PresenterRowsModel *rollups READ rollups CONSTANT)

public:
    enum TileRole { TileKeyRole = Qt::UserRole, TileTitleRole, TileValueRole, TileTintRole };
    Q_ENUM(TileRole)
    enum CellRole { CellKeyRole = Qt::UserRole, CellFillRole, CellTooltipRole, CellLevelRole };
    Q_ENUM(CellRole)
    enum RollupRole {
        RollupKeyRole = Qt::UserRole,
        RollupNameRole,
        RollupColorRole,
        RollupCountTextRole,
        RollupTrackedTextRole,
        RollupAmountTextRole,
        RollupDividerRole,
    };
    Q_ENUM(RollupRole)

    explicit TaskAnalyticsPresenter(QObject *parent = nullptr);

    static QColor accent() { return studioAccent(); }
    static QColor focusAccent() { return studioFocusAccent(); }

    AnalyticsUIState *ui() const { return m_ui; }

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QString copyLabel() const { return m_copyLabel; }
    static QString csvLabel() { return QStringLiteral("CSV"); }
    QString backupLabel() const { return m_backupLabel; }
    PresenterRowsModel *tiles() const { return m_tiles; }
    QString heatmapTitle() const { return m_heatmapTitle; }
    bool heatmapExpanded() const { return m_ui->isHeatmapExpanded(); }
    PresenterRowsModel *heatmapCells() const { return m_cells; }
    static constexpr int heatmapRows() { return 7; }
    static constexpr qreal heatmapSpacing() { return 4; }
    // The heatmap's columns share the card's width evenly, so a wide window
    // gets wider cells, not an empty right half: a whole-pixel cell width
    // for `cellCount` cells in a grid `gridWidth` wide (never below 6).
    Q_INVOKABLE static qreal heatmapCellWidth(qreal gridWidth, int cellCount);
    // Square while narrow; past this cap a cell grows only wider, so the
    // heatmap never outgrows the rest of the tab.
    static constexpr qreal heatmapMaxCellHeight() { return 24; }
    Q_INVOKABLE static qreal heatmapCellHeight(qreal cellWidth);
    QString totalsText() const { return m_totalsText; }
    QString historyNotice() const { return m_historyNotice; }
    bool historyNoticeVisible() const { return !m_historyNotice.isEmpty(); }
    bool totalsVisible() const { return heatmapExpanded() && m_historyNotice.isEmpty(); }
    static QColor historyNoticeColor();
    QString tableTitle() const { return m_tableTitle; }
    PresenterRowsModel *rollups() const { return m_rollups; }

    // A heatmap cell's fill for its intensity level (levels outside 0…4 take
    // the nearer end).
    static QColor levelFill(int level, const QColor &focusAccent);
    // "$67.50": the symbol, then the amount with `decimals` decimals, without
    // a locale. The projects grid shows the same amounts without decimals.
    static QString amountText(const QString &currencySymbol, double amount, int decimals);

    Q_INVOKABLE void toggleHeatmap();
    Q_INVOKABLE void copyMarkdown();
    Q_INVOKABLE void exportCSV();
    Q_INVOKABLE void exportBackup();

Q_SIGNALS:
    void heatmapExpandedChanged();
    void totalsVisibleChanged();

protected:
    void connectInputs(TaskStudioViewModel &viewModel) override;
    void rebuild(TaskStudioViewModel &viewModel) override;

private:
    AnalyticsUIState *m_ui;
    PresenterRowsModel *m_tiles;
    PresenterRowsModel *m_cells;
    PresenterRowsModel *m_rollups;
    bool m_appeared = false;

    QString m_title;
    QString m_subtitle;
    QString m_copyLabel;
    QString m_backupLabel;
    QString m_heatmapTitle;
    QString m_totalsText;
    QString m_historyNotice;
    QString m_tableTitle;
};
