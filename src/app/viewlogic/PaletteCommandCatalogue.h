#pragma once
// What the command palette can run: seven commands, six navigation targets,
// undo and redo while the view model has them, and the first 30 open tasks,
// in that order, with texts in the view model's language. An entry's action
// is named by its id and run through `run`, which reaches the workspace only
// through the view model and its focus bridge. `rank` orders the entries
// for a query.

#include "models/PelkTaskItem.h"
#include "models/TaskProject.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class TaskStudioViewModel;

struct PaletteCommandCandidate {
    QString id; // "act.undo", "nav.board", "task.<UPPER-CASE UUID>"
    QString title;
    QString subtitle;
    QString symbol;
    QColor tint;
    QString shortcut; // as this desktop writes it ("Ctrl+Shift+F"); "" for none
};

// A candidate with its match score against the query (at least 1).
struct PaletteCommandItem {
    PaletteCommandCandidate candidate;
    qint64 score = 0;
};

namespace PaletteCommandCatalogue {

inline constexpr qsizetype taskEntryLimit = 30;
inline constexpr qsizetype rankedLimit = 16;

QList<PaletteCommandCandidate> candidates(const TaskStudioViewModel &viewModel, const QColor &accent,
                                          const QColor &focusAccent);

// "P1 · ~40m · #Website"; without the project part when `project` is none.
QString taskSubtitle(const PelkTaskItem &task, const std::optional<TaskProject> &project);

// The query trimmed; each candidate scores the better of its title's fuzzy
// score and half (rounded down) its subtitle's; scores below 1 are dropped;
// highest first, ties in catalogue order; at most 16.
QList<PaletteCommandItem> rank(const QList<PaletteCommandCandidate> &candidates, const QString &query);

// Runs the action of the entry with this id. False, with nothing done, for
// an id that names no action.
bool run(TaskStudioViewModel &viewModel, const QString &id);

} // namespace PaletteCommandCatalogue
