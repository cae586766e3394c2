#pragma once
// Everything the command palette shows and does: the ranked rows for the
// typed query (a list keyed by the entry's id), the quick-add row, the texts
// and colours, and what Enter, a click, the backdrop and Escape do. The rows
// are ranked again at once on every change of the query, and when the event
// loop comes round after a change of the language, of undo or redo, or of
// the workspace. Every action closes the palette through dismissRequested.

#include "uistate/CommandPaletteUIState.h"
#include "viewlogic/PaletteCommandCatalogue.h"
#include "rows/PresenterRowsModel.h"
#include "StudioPresenter.h"

#include <QColor>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class TaskCommandPalettePresenter : public StudioPresenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CommandPaletteUIState *ui READ ui CONSTANT)

    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor focusAccent READ focusAccent CONSTANT)
    Q_PROPERTY(QColor backdropColor READ backdropColor CONSTANT)
    Q_PROPERTY(QColor cardTop READ cardTop CONSTANT)
    Q_PROPERTY(QColor cardBottom READ cardBottom CONSTANT)
    Q_PROPERTY(QColor cardBorder READ cardBorder CONSTANT)
    Q_PROPERTY(QColor shadowColor READ shadowColor CONSTANT)
    Q_PROPERTY(QColor quickAddFill READ quickAddFill CONSTANT)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY rebuilt)
    Q_PROPERTY(QString escLabel READ escLabel CONSTANT)
    Q_PROPERTY(bool quickAddVisible READ quickAddVisible NOTIFY rebuilt)
    Q_PROPERTY(QString quickAddText READ quickAddText NOTIFY rebuilt)
    Q_PROPERTY(QString quickAddTag READ quickAddTag NOTIFY rebuilt)
    Q_PROPERTY(PresenterRowsModel *rows READ rows CONSTANT)

public:
    enum Role { IdRole = Qt::UserRole, TitleRole, SubtitleRole, SymbolRole, TintRole, ShortcutRole, ScoreRole };
    Q_ENUM(Role)

    explicit TaskCommandPalettePresenter(QObject *parent = nullptr);

    CommandPaletteUIState *ui() const { return m_ui; }

    static QColor accent() { return studioAccent(); }
    static QColor focusAccent() { return studioFocusAccent(); }
    static QColor backdropColor() { return QColor::fromRgbF(0, 0, 0, 0.45f); }
    static QColor cardTop();
    static QColor cardBottom();
    static QColor cardBorder() { return tinted(accent(), 0.65); }
    static QColor shadowColor() { return QColor::fromRgbF(0, 0, 0, 0.45f); }
    static QColor quickAddFill() { return tinted(focusAccent(), 0.14); }
    QString placeholder() const { return m_placeholder; }
    static QString escLabel() { return QStringLiteral("ESC"); }
    bool quickAddVisible() const { return !m_trimmedQuery.isEmpty(); }
    QString quickAddText() const { return m_quickAddText; }
    QString quickAddTag() const { return m_quickAddTag; }
    PresenterRowsModel *rows() const { return m_rows; }

    // The rows of the last ranking, the ones shown.
    const QList<PaletteCommandItem> &rankedCommands() const { return m_ranked; }

    // Enter: the top row when one matches, otherwise a task from the query;
    // nothing for an empty list and an empty query.
    Q_INVOKABLE void submit();
    // A click on a row: its action when the row is shown, then closing.
    Q_INVOKABLE void run(const QString &id);
    // The quick-add row: a to-do for today from the trimmed query, then closing.
    Q_INVOKABLE void createFromQuery();
    // The backdrop, the escape badge and Escape: closing only.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void dismissRequested();

protected:
    void connectInputs(TaskStudioViewModel &viewModel) override;
    void rebuild(TaskStudioViewModel &viewModel) override;

private:
    void rankNow();

    CommandPaletteUIState *m_ui;
    PresenterRowsModel *m_rows;
    QList<PaletteCommandItem> m_ranked;
    QString m_trimmedQuery;
    QString m_placeholder;
    QString m_quickAddText;
    QString m_quickAddTag;
};
