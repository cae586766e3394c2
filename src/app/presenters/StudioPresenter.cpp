/*
 * Runs the rebuild cycle that the concrete presenters plug into, and gives them shared lookups,
 * wording and colours. Setting a view model drops the old connections, calls connectInputs and
 * rebuilds at once; later input signals go through scheduleRebuild, a queued flush and rebuildNow,
 * which calls the subclass's rebuild and then emits rebuilt. The text helpers all choose the
 * language through text(), which falls back to English while there is no view model.
 */
#include "StudioPresenter.h"

#include "rows/TaskDisplayText.h"
#include "StudioNoticeText.h"

#include "design/PelkProductPalette.h"
#include "util/CoreFormat.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

StudioPresenter::StudioPresenter(QObject *parent) : QObject(parent) {}

void StudioPresenter::setViewModel(TaskStudioViewModel *viewModel)
{
    if (viewModel == m_viewModel)
        return;
    if (m_viewModel) {
        disconnect(m_viewModel, nullptr, this, nullptr);
        // The bridge is a sender of its own, so disconnecting the view model does not cover
        // connections a subclass made to it.
        disconnect(m_viewModel->focusBridge(), nullptr, this, nullptr);
    }
    m_viewModel = viewModel;
    if (m_viewModel)
        connectInputs(*m_viewModel);
    Q_EMIT viewModelChanged();
    // The rebuild below covers any change still waiting; a flush already queued then finds the
    // flag down and returns.
    m_pending = false;
    rebuildNow();
}

void StudioPresenter::scheduleRebuild()
{
    if (m_pending)
        return;
    // The flag folds a burst into one rebuild: five signals before the event loop comes round
    // queue a single call.
    m_pending = true;
    QMetaObject::invokeMethod(this, &StudioPresenter::flushPendingRebuild, Qt::QueuedConnection);
}

void StudioPresenter::flushPendingRebuild()
{
    if (!m_pending)
        return;
    // Cleared before rebuilding, so a change that arrives during the rebuild can schedule another
    // one.
    m_pending = false;
    rebuildNow();
}

void StudioPresenter::rebuildNow()
{
    // Without a view model nothing is rebuilt or counted, and the derived values keep what they
    // last held.
    if (!m_viewModel)
        return;
    rebuild(*m_viewModel);
    ++m_rebuildCount;
    Q_EMIT rebuilt();
}

QString StudioPresenter::text(const QString &en, const QString &tr) const
{
    return m_viewModel ? m_viewModel->text(en, tr) : en;
}

QString StudioPresenter::emptyListText(const QString &en, const QString &tr) const
{
    // Only a view model whose workspace is not loaded gives the reading notice; with no view model
    // at all the list's own words are used, in English.
    if (m_viewModel && !m_viewModel->workspaceLoaded())
        return text(StudioNoticeText::readingWorkspace(), StudioNoticeText::readingWorkspace(StudioNoticeText::Language::turkish));
    return text(en, tr);
}

const PelkTaskItem *StudioPresenter::taskOf(const QString &taskId) const
{
    // Text that does not parse as an identifier ends like an unknown task, with null.
    const auto id = CoreFormat::parseUuid(taskId);
    if (!m_viewModel || !id)
        return nullptr;
    const TaskWorkspaceSnapshot &w = m_viewModel->workspace();
    const auto task = std::find_if(w.tasks.cbegin(), w.tasks.cend(), [&](const PelkTaskItem &t) { return t.id == *id; });
    return task == w.tasks.cend() ? nullptr : &*task;
}

QString StudioPresenter::taskAccessibleName(const QString &taskId) const
{
    const PelkTaskItem *task = taskOf(taskId);
    // Past this check the view model is known to exist, since taskOf returns null without one; the
    // code below uses it unchecked.
    if (!task)
        return {};
    const TaskWorkspaceSnapshot &w = m_viewModel->workspace();
    QStringList parts{TaskDisplayText::shown(task->title)};
    if (task->projectID) {
        const auto project = std::find_if(w.projects.cbegin(), w.projects.cend(),
                                          [&](const TaskProject &p) { return p.id == *task->projectID; });
        // A project id that matches no project leaves the project part out and keeps the rest.
        if (project != w.projects.cend())
            parts << text(QStringLiteral("project %1"), QStringLiteral("proje %1")).arg(project->name);
    }
    // The word of the label ("P1 · Urgent"): the code is for the eye.
    const QString priority = text(task->priority.labelEN(), task->priority.labelTR()).section(QStringLiteral(" · "), -1);
    // Section -1 takes what follows the last separator: "P1 · Urgent" gives "Urgent", read as
    // "Urgent priority". A label without the separator is used whole.
    parts << text(QStringLiteral("%1 priority"), QStringLiteral("öncelik %1")).arg(priority);
    if (task->dueDate) {
        const QDate due = m_viewModel->calendar().localDate(*task->dueDate);
        // The locale follows the view model's language and not the system's, so the month name
        // matches the words around it.
        const QLocale locale(text(QStringLiteral("en"), QStringLiteral("tr")));
        parts << text(QStringLiteral("due %1"), QStringLiteral("son tarih %1")).arg(locale.toString(due, QStringLiteral("d MMMM")));
    }
    if (task->status.isCompleted())
        parts << text(QStringLiteral("completed"), QStringLiteral("tamamlandı"));
    return parts.join(QStringLiteral(", "));
}

namespace {

using Wording = QHash<QString, std::pair<const char *, const char *>>;

// Each pair holds the English text, then the Turkish one, as UTF-8. Both need the %1, which
// taskActionName fills with the title.
const Wording actionWording{
    {QStringLiteral("complete"), {"Complete “%1”", "“%1” görevini tamamla"}},
    {QStringLiteral("reopen"), {"Reopen “%1”", "“%1” görevini yeniden aç"}},
    {QStringLiteral("focus"), {"Focus on “%1”", "“%1” için odaklan"}},
    {QStringLiteral("focusInSibling"), {"Focus “%1” in PelkFocus", "“%1” için PelkFocus'ta odaklan"}},
    {QStringLiteral("move"), {"Move “%1”", "“%1” görevini taşı"}},
    {QStringLiteral("schedule"), {"Schedule “%1”", "“%1” görevini planla"}},
    {QStringLiteral("remove"), {"Remove “%1”", "“%1” kaldır"}},
    {QStringLiteral("open"), {"Open “%1”", "“%1” aç"}},
};

// Same order of languages, but without a placeholder, as these names mention no task.
const Wording controlWording{
    {QStringLiteral("addTask"), {"Add the task", "Görevi ekle"}},
    {QStringLiteral("close"), {"Close", "Kapat"}},
    {QStringLiteral("archive"), {"Archive the project", "Projeyi arşivle"}},
    {QStringLiteral("delete"), {"Delete the task", "Görevi sil"}},
    {QStringLiteral("link"), {"Link a prerequisite", "Ön koşul bağla"}},
    {QStringLiteral("colour"), {"Colour", "Renk"}},
    {QStringLiteral("category"), {"Category", "Kategori"}},
    {QStringLiteral("startHour"), {"Start hour", "Başlangıç saati"}},
    {QStringLiteral("volume"), {"Soundscape volume", "Ambiyans ses düzeyi"}},
};

} // namespace

QString StudioPresenter::taskActionName(const QString &action, const QString &title) const
{
    const auto found = actionWording.constFind(action);
    // An unknown action falls back to the bare title, so the control still has a name. The title
    // goes in with a single arg call, so a "%1" inside it stays as typed.
    return found == actionWording.cend()
        ? title
        : text(QString::fromUtf8(found->first), QString::fromUtf8(found->second)).arg(title);
}

QString StudioPresenter::controlName(const QString &key) const
{
    const auto found = controlWording.constFind(key);
    // An unknown key gives an empty name, unlike taskActionName, which has a title to fall back
    // on.
    return found == controlWording.cend() ? QString()
                                          : text(QString::fromUtf8(found->first), QString::fromUtf8(found->second));
}

QVariantMap StudioPresenter::controlNames() const
{
    QVariantMap names;
    // The map is built anew in the current language on each read, so nothing has to be invalidated
    // when the language changes.
    for (auto it = controlWording.cbegin(); it != controlWording.cend(); ++it)
        names.insert(it.key(), text(QString::fromUtf8(it->first), QString::fromUtf8(it->second)));
    return names;
}

QString StudioPresenter::pickerAccessibleName(const QString &label, const QString &value) const
{
    // An empty value drops the colon too, so the name does not end in ": ".
    return value.isEmpty() ? label : label + QStringLiteral(": ") + value;
}

QString StudioPresenter::minutesText(qint64 minutes)
{
    return QString::number(minutes) + u'm';
}

QColor StudioPresenter::studioAccent()
{
    return PelkProductPalette(PelkProductPalette::deepCobalt).accentColor();
}

QColor StudioPresenter::studioFocusAccent()
{
    return PelkProductPalette(PelkProductPalette::deepEmerald).accentColor();
}

QColor StudioPresenter::tinted(const QColor &color, double opacity)
{
    // The mask strips the alpha byte: 0xFF336699 becomes 0x336699. The colour's own alpha is
    // therefore dropped, not multiplied with the new opacity.
    return pelkColor(color.rgb() & 0xFFFFFFu, opacity);
}
