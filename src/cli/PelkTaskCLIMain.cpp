#include "PelkTaskCLIMain.h"

#include "PelkTaskCLIBuildInfo.h"

#include "engine/FocusReportExporter.h"
#include "engine/TaskAnalyticsEngine.h"
#include "engine/TaskQuery.h"
#include "engine/TaskSchedulingEngine.h"
#include "json/JsonStreamWriter.h"
#include "json/JsonText.h"
#include "models/FocusTaskStartPayload.h"
#include "models/RecordJson.h"
#include "services/FocusStorageService.h"
#include "services/KeptCopies.h"
#include "services/KeptWorkspaceChanges.h"
#include "services/SharedProductivityStore.h"
#include "suite/PelkSuiteApp.h"
#include "suite/PelkSuiteCommandBus.h"
#include "suite/PelkSuiteTelemetryBus.h"
#include "util/ContentDigest.h"
#include "util/CoreFormat.h"
#include "util/SystemErrorText.h"

#include "StudioNoticeText.h"
#include "WorkspaceFailureText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PelkTaskCLIMain {

namespace {

// Whether a list shows a task, judged from the status its stored text gives;
// nothing where the status is not one this version knows or does not decide.
std::optional<bool> shownByStatus(TaskQuery::ListFilter filter, const WorkspaceStoredForm::TaskMark &mark)
{
    const std::optional<TaskStatus> status = RecordJson::detail::enumFromRaw<TaskStatus>(mark.status);
    return status ? TaskQuery::canShowByStatus(filter, *status) : std::nullopt;
}

// Appends pretty JSON text with each line one level (two spaces) less
// indented. Every line break in the text starts an indented line: strings
// never hold a raw one.
void appendOneLevelUp(std::string &out, std::string_view text)
{
    for (;;) {
        const size_t at = text.find('\n');
        if (at == std::string_view::npos || text.size() - at < 3) {
            out.append(text);
            return;
        }
        out.append(text.substr(0, at + 1));
        text.remove_prefix(at + 3);
    }
}

// Synopses are padded so every description starts in column 38.
QString usageLine(const QString &synopsis, const QString &description)
{
    return synopsis.leftJustified(37, u' ') + description;
}

// Text from the workspace is shown, never obeyed: any process of the user
// can write the shared file, and a title holding escape sequences would
// otherwise retitle, recolour or rewrite the user's terminal. Control
// characters (C0, DEL, C1) and the bidirectional controls become U+FFFD;
// JSON output writes the same characters as escapes.
QString inert(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        out.append(u < 0x20 || Json::isTerminalControl(u) ? QChar(0xFFFD) : c);
    }
    return out;
}

// The first error a write met, for the one line that says the output was
// lost: a later flush may no longer know why.
int g_writeFailure = 0;

void put(FILE *stream, const char *data, size_t size)
{
    if (std::fwrite(data, 1, size, stream) != size && g_writeFailure == 0)
        g_writeFailure = errno ? errno : EIO;
}

void write(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    put(stream, bytes.constData(), size_t(bytes.size()));
}

// Writes JSON text with every control a terminal obeys and every
// bidirectional control in its strings escaped (Json::appendForTerminal):
// the same JSON, inert when shown. The file's own text keeps them as they
// are; only what is printed is changed, a piece at a time, each piece ending
// before an ASCII byte so that no character is cut.
void writeJson(FILE *stream, std::string_view json)
{
    constexpr size_t kPiece = size_t(64) << 10;
    std::string inert;
    while (!json.empty()) {
        size_t end = std::min(kPiece, json.size());
        while (end < json.size() && static_cast<unsigned char>(json[end]) >= 0x80)
            ++end;
        inert.clear();
        Json::appendForTerminal(inert, json.substr(0, end));
        put(stream, inert.data(), inert.size());
        json.remove_prefix(end);
    }
}

// The first 8 characters of the canonical (upper-case) identifier.
QString reference(const QUuid &id)
{
    return CoreFormat::uuidText(id).left(8);
}

// A damaged file may repeat a project id: the first project's name wins.
QHash<QUuid, QString> projectNames(const TaskWorkspaceSnapshot &ws)
{
    QHash<QUuid, QString> names;
    names.reserve(ws.projects.size());
    for (const TaskProject &p : ws.projects)
        if (!names.contains(p.id))
            names.insert(p.id, p.name);
    return names;
}

// A decimal integer with an optional sign, within the 64-bit range.
std::optional<qint64> parseDecimal(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (text[0] == u'+' || text[0] == u'-')
        i = 1;
    if (i == text.size())
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j)
        if (text[j] < u'0' || text[j] > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

qint64 clampMinutes(qint64 m)
{
    return std::clamp<qint64>(m, 5, 240);
}

// One instant and one zone per command: the store and the focus storage get
// the run's own, so every date a command reads or writes agrees and the
// system zone is looked up once. The buses are reached only by the commands
// that use them.
struct Services {
    Services(const QDateTime &now, const Calendar &calendar)
        : store(std::nullopt, [now] { return now; }, [calendar] { return calendar; })
        , focusStorage(std::nullopt, [now] { return now; }, [calendar] { return calendar; })
    {
    }
    SharedProductivityStore store;
    FocusStorageService focusStorage;
    static PelkSuiteTelemetryBus &telemetry() { return PelkSuiteTelemetryBus::shared(); }
    static PelkSuiteCommandBus &commands() { return PelkSuiteCommandBus::shared(); }
};

// Whether the warning that `path`'s file system keeps no file modes is
// news: said once for each workspace file and drive, not on every command
// (a FAT stick keeps none, for good). A marker under the CLI's state folder
// ($XDG_STATE_HOME/QuespoOn/PelkTask, else ~/.local/state/...), named after
// the file and its drive's device, remembers it was said; where no marker
// can be left, it is said every time.
bool modeWarningIsNews(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &st) != 0)
        return true;
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    const QString folder = state + QStringLiteral("/QuespoOn/PelkTask");
    const std::string key = std::to_string(quint64(st.st_dev)) + ':' + path.toStdString();
    const std::string_view piece(key);
    const ContentDigest::Value digest = ContentDigest::of({&piece, 1});
    const QString marker = folder + QStringLiteral("/mode-warning-")
                           + QString::number(digest[0], 16).rightJustified(16, u'0')
                           + QString::number(digest[1], 16).rightJustified(16, u'0');
    if (!QDir().mkpath(folder))
        return true;
    const int fd = ::open(QFile::encodeName(marker).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno != EEXIST;
    // What it stands for, for whoever looks in the folder.
    const QByteArray said = QFile::encodeName(path) + '\n';
    [[maybe_unused]] const ssize_t written = ::write(fd, said.constData(), size_t(said.size()));
    ::close(fd);
    return true;
}

class Run {
public:
    Run(FILE *out, FILE *err, Services &services, const QDateTime &now, const Calendar &calendar)
        : m_out(out)
        , m_err(err)
        , m_s(services)
        , m_now(now)
        , m_calendar(calendar)
    {
    }

    int add(const QStringList &rest);
    int list(const QStringList &rest);
    int listJson(TaskQuery::ListFilter filter);
    int done(const QStringList &rest);
    int doneOne(const QString &prefix);
    int focus(const QStringList &rest);
    int timebox();
    int status(const QStringList &rest);

    // An argument the command does not take: nothing is done.
    int unexpected(const QString &command, const QString &argument)
    {
        return fail(QStringLiteral("Unexpected argument for ") + command + QStringLiteral(": ") + argument
                    + QStringLiteral("; nothing was done."));
    }

private:
    int fail(const QString &line)
    {
        write(m_err, inert(line) + u'\n');
        return 1;
    }
    void say(const QString &line) { write(m_out, inert(line) + u'\n'); }
    // Several open tasks share the prefix: acting on any one of them would be
    // a guess, so the user is shown them all.
    int ambiguous(const QString &prefix, const QList<PelkTaskItem> &matches)
    {
        QString text = QStringLiteral("Prefix '") + inert(prefix) + QStringLiteral("' matches ")
                       + QString::number(matches.size()) + QStringLiteral(" open tasks; nothing was changed:\n");
        for (const PelkTaskItem &t : matches)
            text += QStringLiteral("  ") + CoreFormat::uuidText(t.id) + QStringLiteral("  ") + inert(t.title) + u'\n';
        write(m_err, text);
        return 1;
    }

    TaskWorkspaceSnapshot load()
    {
        TaskWorkspaceSnapshot ws = m_s.store.loadWorkspace(false);
        warnIfUnreadable();
        return ws;
    }

    // A file that exists but cannot be read is never silent: the user learns
    // which file is affected rather than finding an empty list. One that
    // could not be opened or read to the end is no workspace at all: the
    // command says why and fails (cannotRead()).
    void warnIfUnreadable()
    {
        // A warning said earlier in the run says nothing of this read: a
        // file that could not be read now is reported all the same.
        if (m_cannotRead)
            return;
        if (const std::optional<WorkspaceFailure> why = m_s.store.lastCannotRead()) {
            m_warned = true;
            m_cannotRead = true;
            write(m_err, inert(WorkspaceFailureText::cannotRead(*why)) + u'\n');
            return;
        }
        if (m_warned)
            return;
        if (const std::optional<DamagedTextPlace> place = m_s.store.lastReadDamage()) {
            m_warned = true;
            write(m_err, inert(QStringLiteral("Warning: ") + m_s.store.workspacePath() + QStringLiteral(": ")
                               + WorkspaceFailureText::damagedTextWarning(*place)
                               + u'.')
                             + u'\n');
            return;
        }
        if (!m_s.store.lastReadFoundUnreadableFile())
            return;
        m_warned = true;
        const QString problem = WorkspaceFailureText::readProblem(m_s.store.lastReadFailure());
        write(m_err, inert(QStringLiteral("Warning: the workspace file ") + m_s.store.workspacePath()
                           + QStringLiteral(" cannot be read")
                           + (problem.isEmpty() ? QString() : QStringLiteral(" (") + problem + u')')
                           + QStringLiteral("; it is treated as empty and left unchanged."))
                         + u'\n');
    }
    bool cannotRead()
    {
        warnIfUnreadable();
        return m_cannotRead;
    }
    // After a write: report a failure, and any copy kept of the file it
    // replaced, whether or not the write then succeeded.
    bool writeSucceeded()
    {
        const WorkspaceWriteOutcome outcome = m_s.store.lastWriteOutcome();
        if (outcome.keptUnreadableFile) {
            m_warned = true;
            // Where it went wrong first, so that the kept copy can be mended.
            const QString where = outcome.keptUnreadableAt
                                      ? QStringLiteral(" (") + WorkspaceFailureText::notJsonAt(*outcome.keptUnreadableAt) + u')'
                                      : QString();
            write(m_err, inert(QStringLiteral("Warning: the workspace file ") + m_s.store.workspacePath()
                               + QStringLiteral(" could not be read") + where + QStringLiteral("; it was kept as ")
                               + *outcome.keptUnreadableFile
                               + u'.')
                             + u'\n');
        } else if (cannotRead()) {
            return false; // the read said why; the refused write adds nothing
        }
        // Said once a run, and once for each file and drive at all: every
        // write meets the same file system.
        if (const QString modes = WorkspaceFailureText::modeNotKept(m_s.store.workspacePath(), outcome);
            !modes.isEmpty() && !std::exchange(m_saidModeNotKept, true) && modeWarningIsNews(m_s.store.workspacePath()))
            write(m_err, inert(QStringLiteral("Warning: ") + modes + u'.') + u'\n');
        if (outcome.keptDamagedFile)
            write(m_err, inert(QStringLiteral("Warning: the workspace file ") + m_s.store.workspacePath()
                               + QStringLiteral(" held damaged text; the original was kept as ") + *outcome.keptDamagedFile
                               + u'.')
                             + u'\n');
        if (!outcome.ok) {
            write(m_err, inert(QStringLiteral("Failed to save workspace: ") + WorkspaceFailureText::refusal(outcome)) + u'\n');
            return false;
        }
        return true;
    }
    FILE *m_out;
    FILE *m_err;
    Services &m_s;
    const QDateTime m_now;
    const Calendar m_calendar;
    bool m_warned = false;
    bool m_cannotRead = false;
    bool m_saidModeNotKept = false;
};

int Run::add(const QStringList &rest)
{
    const QString text = rest.join(u' ').trimmed();
    if (text.isEmpty())
        return fail(QStringLiteral("Usage: pelktask add \"Task title #Project @tag !1 ~30m today\""));
    const std::optional<PelkTaskItem> task = m_s.store.quickCapture(text, TaskStatus::todo, m_now, true);
    if (!task)
        return fail(QStringLiteral("Failed to create task."));
    // What was typed is said again, so that it can be added once the
    // file allows: it is nowhere else.
    if (!writeSucceeded())
        return fail(QStringLiteral("The task was not added. What you typed was: ") + text);
    say(QStringLiteral("Added [") + reference(task->id) + QStringLiteral("] (") + task->priority.shortCode()
        + QStringLiteral(" ~") + QString::number(task->estimatedMinutes) + QStringLiteral("m): ") + task->title);
    return 0;
}

int Run::list(const QStringList &rest)
{
    static const QStringList options{QStringLiteral("--today"), QStringLiteral("--overdue"), QStringLiteral("--inbox"),
                                     QStringLiteral("--all"), QStringLiteral("--json")};
    for (const QString &a : rest)
        if (!options.contains(a))
            return unexpected(QStringLiteral("list"), a);
    const bool json = rest.contains(QStringLiteral("--json"));
    TaskQuery::ListFilter filter = TaskQuery::ListFilter::today;
    if (rest.contains(QStringLiteral("--overdue")))
        filter = TaskQuery::ListFilter::overdue;
    else if (rest.contains(QStringLiteral("--inbox")))
        filter = TaskQuery::ListFilter::inbox;
    else if (rest.contains(QStringLiteral("--all")))
        filter = TaskQuery::ListFilter::all;
    if (json && filter != TaskQuery::ListFilter::today)
        return listJson(filter);
    // Years of completed tasks are never kept, and where the file is as the
    // store wrote it and their status alone rules them out, not even
    // decoded: only what the filter can show stays in memory.
    std::vector<QUuid> left;
    TaskWorkspaceSnapshot ws = m_s.store.loadWorkspaceKeeping(
        [&](const PelkTaskItem &t) {
            if (TaskQuery::canShow(t, filter, m_now, m_calendar))
                return true;
            left.push_back(t.id);
            return false;
        },
        [&left] { left.clear(); },
        [&](std::string_view, const WorkspaceStoredForm::TaskMark &mark) {
            if (shownByStatus(filter, mark) != false)
                return false;
            const std::optional<QUuid> id = RecordJson::detail::parseUuid(mark.id);
            if (id)
                left.push_back(*id);
            return id.has_value();
        });
    if (cannotRead())
        return 1;
    // Any order that agrees with equality will do: the ids as two machine
    // words compare inline, where QUuid's own ordering asks each side for
    // its variant and a byte comparison is a library call per step.
    static_assert(sizeof(QUuid) == 16);
    const auto words = [](const QUuid &id) {
        std::pair<quint64, quint64> w;
        std::memcpy(&w.first, &id, 8);
        std::memcpy(&w.second, reinterpret_cast<const char *>(&id) + 8, 8);
        return w;
    };
    const auto before = [&words](const QUuid &a, const QUuid &b) { return words(a) < words(b); };
    std::sort(left.begin(), left.end(), before);
    const bool sharesId = std::any_of(ws.tasks.cbegin(), ws.tasks.cend(), [&](const PelkTaskItem &t) {
        return std::binary_search(left.cbegin(), left.cend(), t.id, before);
    });
    if (sharesId) {
        ws = load(); // a damaged file repeats an id: the full list decides
        if (cannotRead())
            return 1;
    }
    const QList<PelkTaskItem> chosen = TaskQuery::select(ws.tasks, filter, m_now, m_calendar);

    if (json) {
        std::string text;
        try {
            Json::StreamWriter writer(text, Json::prettySorted());
            writer.beginArray();
            for (const PelkTaskItem &t : std::as_const(chosen))
                t.writeJson(writer);
            writer.endArray();
        } catch (const Json::EncodeError &) {
            return 0; // nothing is written when the list cannot be encoded
        }
        text.push_back('\n');
        writeJson(m_out, text);
        return 0;
    }
    if (chosen.isEmpty()) {
        say(QStringLiteral("No tasks matching filter."));
        return 0;
    }
    const QHash<QUuid, QString> names = projectNames(ws);
    QString lines;
    lines.reserve(chosen.size() * 64);
    for (const PelkTaskItem &t : std::as_const(chosen)) {
        lines += t.status.isCompleted() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ");
        lines += reference(t.id);
        lines += QStringLiteral("  ");
        lines += t.priority.shortCode();
        lines += QStringLiteral("  ~");
        lines += QString::number(t.remainingEstimatedMinutes());
        lines += QStringLiteral("m  ");
        lines += inert(t.title);
        if (t.projectID) {
            const auto it = names.constFind(*t.projectID);
            if (it != names.cend())
                lines += QStringLiteral(" #") + inert(it.value());
        }
        lines += u'\n';
    }
    write(m_out, lines);
    return 0;
}

// Every filter but today's shows tasks in workspace order, each on its own:
// each is encoded as it is read and no record is kept.
int Run::listJson(TaskQuery::ListFilter filter)
{
    struct Output {
        std::string text;
        std::optional<Json::StreamWriter> writer;
        bool failed = false;
        void begin()
        {
            text.clear();
            writer.emplace(text, Json::prettySorted());
            writer->beginArray();
            failed = false;
        }
    } o;
    // Room for the whole list at once: growing would hold two copies. A
    // file that leaves out optional keys encodes to more than its size, and
    // room never written to costs no memory.
    struct stat st;
    if (::stat(QFile::encodeName(m_s.store.workspacePath()).constData(), &st) == 0)
        o.text.reserve(size_t(std::clamp<qint64>(st.st_size, 0, qint64(1) << 30)) * 2 + 4096);
    o.begin();
    m_s.store.loadWorkspaceKeeping(
        [&](const PelkTaskItem &t) {
            if (!o.failed && TaskQuery::canShow(t, filter, m_now, m_calendar)) {
                try {
                    t.writeJson(*o.writer);
                } catch (const Json::EncodeError &) {
                    o.failed = true;
                }
            }
            return false;
        },
        [&o] { o.begin(); },
        // A task as the store wrote it is what encoding its record writes,
        // one level deeper: where its status decides, it is copied, not
        // decoded and encoded again.
        [&](std::string_view text, const WorkspaceStoredForm::TaskMark &mark) {
            const std::optional<bool> shown = shownByStatus(filter, mark);
            if (!shown)
                return false;
            if (*shown && !o.failed) {
                o.writer->gap();
                appendOneLevelUp(o.text, text);
            }
            return true;
        });
    if (cannotRead())
        return 1;
    if (o.failed)
        return 0; // nothing is written when the list cannot be encoded
    o.writer->endArray();
    o.text.push_back('\n');
    writeJson(m_out, o.text);
    return 0;
}

// Each prefix is its own completion: one that matches nothing, or more than
// one task, is reported and leaves the others to go ahead.
int Run::done(const QStringList &rest)
{
    if (rest.isEmpty() || std::any_of(rest.cbegin(), rest.cend(), [](const QString &p) { return p.isEmpty(); }))
        return fail(QStringLiteral("Usage: pelktask done <id-prefix>"));
    int status = 0;
    for (const QString &prefix : rest) {
        if (doneOne(prefix.toLower()) != 0)
            status = 1;
        if (m_cannotRead)
            break; // the file cannot be read: every other prefix would say so again
    }
    return status;
}

int Run::doneOne(const QString &prefix)
{
    // The task is chosen from the very records the write starts from: one
    // read, and no other writer can slip in between choosing and completing.
    // Only open tasks can be chosen, freed or block one another (a completed
    // blocker counts as resolved, as a missing one does), so completed ones
    // need not be decoded.
    QList<PelkTaskItem> matches;
    TaskCompletionResult result;
    const bool wrote = m_s.store.changeWorkspaceIf(true, [&](TaskWorkspaceSnapshot &ws) {
        matches = TaskQuery::openTasksMatchingPrefix(ws.tasks, prefix);
        if (matches.size() != 1)
            return false;
        result = SharedProductivityStore::completeTask(ws, matches.first().id, m_now, m_calendar);
        return true;
    }, SharedProductivityStore::TasksShown::open);
    if (!wrote) {
        if (cannotRead())
            return 1;
        if (matches.isEmpty())
            return fail(QStringLiteral("No open task found matching prefix '") + prefix + QStringLiteral("'."));
        return ambiguous(prefix, matches);
    }
    if (!writeSucceeded())
        return 1;
    if (!result.completed)
        return 0;
    say(QStringLiteral("Completed: ") + result.completed->title);
    if (result.nextRecurrence)
        say(QStringLiteral("  -> Scheduled next recurrence (") + result.nextRecurrence->recurrence.labelEN() + QStringLiteral(")."));
    if (!result.newlyUnblocked.isEmpty())
        say(QStringLiteral("  -> Unblocked ") + QString::number(result.newlyUnblocked.size()) + QStringLiteral(" dependent task(s)."));
    return 0;
}

int Run::focus(const QStringList &rest)
{
    // One target at most, first, and "--minutes" with the word after it
    // (the first of them counts).
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == u"--minutes") {
            ++i;
            continue;
        }
        if (i == 0 && !rest[i].startsWith(QStringLiteral("--")))
            continue;
        return unexpected(QStringLiteral("focus"), rest[i]);
    }
    const TaskWorkspaceSnapshot ws = load();
    if (cannotRead())
        return 1;
    const QHash<QUuid, QString> names = projectNames(ws);
    const QString target = rest.isEmpty() ? QStringLiteral("next") : rest.first().toLower();
    std::optional<PelkTaskItem> task;
    if (target == u"next" || target.startsWith(QStringLiteral("--"))) {
        const QList<PelkTaskItem> queue = TaskSchedulingEngine::rankedActionableQueue(ws.tasks, false, m_now, m_calendar);
        if (!queue.isEmpty())
            task = queue.first();
    } else {
        const QList<PelkTaskItem> matches = TaskQuery::openTasksMatchingPrefix(ws.tasks, target);
        // An empty target means the first open task, as it always has.
        if (matches.size() > 1 && !target.isEmpty())
            return ambiguous(target, matches);
        if (!matches.isEmpty())
            task = matches.first();
    }
    if (!task)
        return fail(QStringLiteral("No actionable task found for focus."));

    qint64 minutes = task->remainingEstimatedMinutes();
    const qsizetype flag = rest.indexOf(QStringLiteral("--minutes"));
    if (flag >= 0 && flag + 1 < rest.size()) {
        if (const auto n = parseDecimal(rest[flag + 1]))
            minutes = clampMinutes(*n);
    }
    minutes = clampMinutes(minutes);

    std::optional<QString> projectName;
    if (task->projectID) {
        const auto it = names.constFind(*task->projectID);
        if (it != names.cend())
            projectName = it.value();
    }
    const TaskFocusShieldProfile &profile = task->focusProfile;
    const FocusTaskStartPayload payload(task->id, task->title, projectName, minutes, profile.autoEngageAppLock,
                                        profile.autoEngageDomainShield, profile.enableStrictMode, profile.autoStartAmbient,
                                        profile.preferredAmbientProfile);
    const bool sent = m_s.commands().send(PelkSuiteCommandKind::focusStartTaskSession, PelkSuiteApp::pelkTask,
                                        PelkSuiteApp::pelkFocus, std::nullopt, task->title,
                                        payload.encodeToPayloadString(), true, false);
    if (!sent)
        return fail(QStringLiteral("PelkFocus is not installed in Applications. Open PelkTask to use the built-in timer."));
    say(QStringLiteral("Dispatched \"") + task->title + QStringLiteral("\" (") + QString::number(minutes)
        + QStringLiteral("m) to PelkFocus Mini HUD."));
    return 0;
}

int Run::timebox()
{
    const QString dayKey = FocusStorageService::dayKey(m_now, m_calendar);
    qsizetype added = 0;
    m_s.store.mutateWorkspace(false, true, [&](TaskWorkspaceSnapshot &ws) {
        const QList<TimeBlockSlot> blocks =
            TaskSchedulingEngine::autoTimeboxDay(dayKey, ws.tasks, ws.timeBlocks, ws.settings, m_now, m_calendar);
        added = blocks.size();
        ws.timeBlocks.append(blocks);
    });
    if (!writeSucceeded())
        return 1;
    say(QStringLiteral("Auto-Timebox (") + dayKey + QStringLiteral("): scheduled ") + QString::number(added)
        + QStringLiteral(" focus block(s)."));
    return 0;
}

int Run::status(const QStringList &rest)
{
    for (const QString &a : rest)
        if (a != u"--json")
            return unexpected(QStringLiteral("status"), a);
    const bool json = rest.contains(QStringLiteral("--json"));
    // What is shown counts open tasks and tasks completed today: years of
    // completed tasks are decoded, never kept.
    const QDateTime today0 = m_calendar.startOfDay(m_now);
    const TaskWorkspaceSnapshot ws = m_s.store.loadWorkspaceKeeping([&](const PelkTaskItem &t) {
        return !t.status.isCompleted() || !today0.isValid() || (t.completedAt && *t.completedAt >= today0);
    });
    if (cannotRead())
        return 1;
    const QString dayKey = FocusStorageService::dayKey(m_now, m_calendar);
    const QList<ActivitySlice> slices = m_s.focusStorage.loadSlices(dayKey);
    const FocusSummary summary = FocusReportExporter::summarize(slices, m_s.focusStorage.loadSettings());
    const CombinedProductivityMetrics metrics = TaskAnalyticsEngine::computeMetrics(ws, slices, m_now, m_calendar);
    const std::optional<PelkFocusLiveStatus> live = m_s.telemetry().readFocusStatus(m_now, 24);
    const bool installed = PelkSuiteApp(PelkSuiteApp::pelkFocus).isInstalled();
    const qint64 score = summary.focusScorePercent();

    if (json) {
        Json::Node n = Json::Node::object(9);
        n.set("openTasks", qint64(metrics.totalOpenTasks));
        n.set("completedToday", qint64(metrics.completedTodayCount));
        n.set("overdue", qint64(metrics.overdueCount));
        n.set("plannedMinutesToday", qint64(metrics.plannedMinutesToday));
        n.set("capacityMinutes", qint64(metrics.dailyCapacityMinutes));
        n.set("focusScorePercent", score);
        n.set("pelkFocusInstalled", installed);
        n.set("pelkFocusRunning", live && live->isRunning);
        n.set("activeFocusTask", live ? live->activeTaskTitle.value_or(QString()) : QString());
        try {
            writeJson(m_out, Json::write(n, Json::prettySorted()) + '\n');
        } catch (const Json::EncodeError &) {
        }
        return 0;
    }
    say(QString::fromUtf8("PelkTask × PelkFocus Live Status (") + dayKey + u')');
    say(QStringLiteral("  Open Tasks      : ") + QString::number(metrics.totalOpenTasks) + QStringLiteral(" (Overdue: ")
        + QString::number(metrics.overdueCount) + QStringLiteral(", Completed Today: ")
        + QString::number(metrics.completedTodayCount) + u')');
    say(QStringLiteral("  Today Capacity  : ") + QString::number(metrics.plannedMinutesToday) + QStringLiteral("m / ")
        + QString::number(metrics.dailyCapacityMinutes) + QStringLiteral("m (")
        + QString::number(metrics.capacityUtilizationPercent) + QStringLiteral("%)"));
    say(QStringLiteral("  PelkFocus Score : ") + QString::number(score) + QString::fromUtf8("% · Installed: ")
        + (installed ? QStringLiteral("yes") : QStringLiteral("no")));
    if (live && live->isRunning) {
        const qint64 remaining = std::max<qint64>(0, qint64(live->remainingSeconds));
        say(QStringLiteral("  Active Session  : ") + CoreFormat::padded(remaining / 60, 2) + u':'
            + CoreFormat::padded(remaining % 60, 2) + QString::fromUtf8(" — ")
            + live->activeTaskTitle.value_or(live->currentIntention));
    }
    return 0;
}

// A command reads, decodes and, for a change, re-encodes the whole workspace
// in one short run, touching tens of megabytes of fresh memory once. Taken
// 4 KiB page by page those first touches cost more than the decoding itself
// (two thirds of a `list` of 8,000 tasks), so the run keeps every block in
// one heap, reserved up front from the file's size and backed by 2 MiB
// pages. Only address space is reserved; untouched pages cost nothing. When
// the reservation is refused, allocation simply goes on as usual.
void prepareHeap(const QString &workspacePath)
{
    struct stat st;
    const qint64 fileBytes =
        ::stat(QFile::encodeName(workspacePath).constData(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : 0;
    // The parser's tape and index, the text and the records take about 16
    // times the file at most; growth past that is served as usual.
    const size_t reserve = size_t(std::clamp<qint64>(fileBytes, 0, qint64(1) << 30)) * 16 + (64u << 20);
    mallopt(M_MMAP_MAX, 0);                    // large blocks from the heap too
    mallopt(M_TRIM_THRESHOLD, INT32_MAX);      // keep the heap until the run ends
    void *block = std::malloc(reserve);
    if (!block)
        return;
    const uintptr_t hugePage = uintptr_t(2) << 20;
    const uintptr_t begin = (uintptr_t(block) + hugePage - 1) & ~(hugePage - 1);
    const uintptr_t end = (uintptr_t(block) + reserve) & ~(hugePage - 1);
    std::free(block);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}

// What was written must have reached its destination (a full disk, a
// file system that fails on close): a run whose output was lost fails, and
// says so on standard error once. A reader that went away (`| head`) wanted
// no more: the run ends as every pipeline's writer does, without a word and
// with the status a shell gives a writer ended by SIGPIPE.
int finishOutput(int status)
{
    errno = 0;
    bool lost = std::fflush(stdout) != 0 || std::ferror(stdout);
    int why = g_writeFailure ? g_writeFailure : errno;
    errno = 0;
    if (std::fclose(stdout) != 0 && !lost) {
        lost = true;
        why = errno;
    }
    if (lost && why == EPIPE) {
        constexpr int kEndedBySigpipe = 128 + SIGPIPE;
        std::fflush(stderr);
        return status ? status : kEndedBySigpipe;
    }
    if (lost) {
        const QByteArray line = "Cannot write the output: " + SystemErrorText::english(why ? why : EIO).toUtf8() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        status = status ? status : 1;
    }
    if (std::fflush(stderr) != 0 || std::ferror(stderr))
        status = status ? status : 1;
    return status;
}

// Changes the app kept at a quit whose workspace folder did not answer are
// this workspace's until they are in its file: a command that writes puts
// them back first, as the app's next start would (on top of the file as it
// is now, as the app's own save would have), and removes the copies once
// that write has landed; a command that reads says they wait. Copies of
// another workspace are the app's to name.
void putBackKeptChanges(SharedProductivityStore &store, FILE *err, const QDateTime &now)
{
    const KeptWorkspaceChanges::Found found = KeptWorkspaceChanges::earlier(store.workspacePath(), now);
    if (found.forThisWorkspace.isEmpty())
        return;
    const QStringList copies = KeptWorkspaceChanges::pathsOf(found.forThisWorkspace);
    KeptWorkspaceChanges::Summary summary;
    bool heldAlready = false;
    const bool wrote = store.changeWorkspaceIf(true, [&](TaskWorkspaceSnapshot &ws) {
        summary = {};
        TaskWorkspaceSnapshot merged = KeptWorkspaceChanges::putBack(found.forThisWorkspace, ws, &summary);
        heldAlready = merged == ws;
        if (heldAlready)
            return false;
        ws = std::move(merged);
        return true;
    });
    const QString named = copies.join(QStringLiteral(", "));
    if (!(wrote ? store.lastWriteOutcome().ok : heldAlready)) {
        write(err, inert(QStringLiteral("Changes PelkTask kept at its last quit wait in ") + named
                         + QStringLiteral("; they could not be put back into ") + store.workspacePath()
                         + QStringLiteral(" now.\n")));
        return;
    }
    KeptCopies::remove(copies);
    if (wrote && !summary.isEmpty())
        write(err, inert(QStringLiteral("PelkTask kept changes at its last quit (") + named + QStringLiteral("); ")
                         + StudioNoticeText::keptChangesBack(summary.captured, summary.completed, summary.focusCredited,
                                                             summary.otherChanges)
                         + u'\n'));
}

void sayKeptChangesWait(const SharedProductivityStore &store, FILE *err, const QDateTime &now)
{
    const KeptWorkspaceChanges::Found found = KeptWorkspaceChanges::earlier(store.workspacePath(), now);
    if (found.forThisWorkspace.isEmpty())
        return;
    write(err, inert(QStringLiteral("Note: changes PelkTask kept at its last quit wait in ")
                     + KeptWorkspaceChanges::pathsOf(found.forThisWorkspace).join(QStringLiteral(", "))
                     + QStringLiteral(" and are not shown here; the app's next start, or the next pelktask command that "
                                      "changes the workspace, puts them back.\n")));
}

} // namespace

QString usageText()
{
    const QStringList lines = {
        QString::fromUtf8("pelktask — Companion CLI for PelkTask × PelkFocus (shared PelkFocusCore)"),
        QString(),
        QStringLiteral("Usage:"),
        usageLine(QStringLiteral("  pelktask add \"<text>\""), QStringLiteral("Natural-language quick capture (#Proj @tag !1 ~45m today)")),
        QStringLiteral("  pelktask list [--today|--overdue|--inbox|--all|--json]"),
        usageLine(QStringLiteral("  pelktask done <id-prefix>"), QStringLiteral("Complete a task (auto-recurs & unblocks dependents)")),
        QStringLiteral("  pelktask focus [next|<id-prefix>] [--minutes N]"),
        usageLine(QString(), QStringLiteral("Launch PelkFocus Mini HUD directly on a task")),
        usageLine(QStringLiteral("  pelktask timebox"), QStringLiteral("Auto-Timebox today's unscheduled tasks")),
        usageLine(QStringLiteral("  pelktask status [--json]"), QStringLiteral("Combined PelkTask + PelkFocus live telemetry")),
        usageLine(QStringLiteral("  pelktask --version"), QStringLiteral("Show installed CLI version")),
    };
    return lines.join(u'\n') + u'\n';
}

QString resolveVersionString()
{
    return versionLine(QStringLiteral(PELK_SHORT_VERSION), QStringLiteral(PELK_BUILD_NUMBER));
}

QString versionLine(const QString &shortVersion, const QString &build)
{
    if (shortVersion.isEmpty() || build.isEmpty())
        return QStringLiteral("pelktask 1.1.0");
    return QStringLiteral("pelktask ") + shortVersion + QStringLiteral(" (build ") + build + u')';
}

int run(const QStringList &arguments, FILE *out, FILE *err)
{
    if (arguments.isEmpty()) {
        write(out, usageText());
        return 0;
    }
    // Every run with a command sets up the folders of the store and the focus
    // storage, as the app and the sibling expect them.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const Calendar calendar = Calendar::current();
    Services services(now, calendar);
    const QString command = arguments.first();
    const QStringList rest = arguments.mid(1);
    // Help and the version change nothing and print what they always print;
    // an argument after them is not used, and the user is told so.
    const auto unused = [&] {
        if (rest.size() > 0)
            write(err, QStringLiteral("Unexpected argument for ") + inert(command) + QStringLiteral(": ")
                           + inert(rest.first()) + QStringLiteral("; it was not used.\n"));
    };
    if (command == u"--version" || command == u"-v" || command == u"version") {
        unused();
        write(out, resolveVersionString() + u'\n');
        return 0;
    }
    if (command == u"--help" || command == u"-h" || command == u"help") {
        unused();
        write(out, usageText());
        return 0;
    }
    static const QStringList workspaceCommands{QStringLiteral("add"),  QStringLiteral("list"),  QStringLiteral("ls"),
                                               QStringLiteral("done"), QStringLiteral("complete"), QStringLiteral("focus"),
                                               QStringLiteral("timebox"), QStringLiteral("status")};
    // A file that is there but may not be read is not an empty workspace:
    // nothing is shown as if it were, and nothing is written over it.
    if (workspaceCommands.contains(command)) {
        if (const std::optional<WorkspaceFailure> why = services.store.cannotRead()) {
            write(err, inert(WorkspaceFailureText::cannotRead(*why)) + u'\n');
            return 1;
        }
    }
    static const QStringList writingCommands{QStringLiteral("add"), QStringLiteral("done"), QStringLiteral("complete"),
                                             QStringLiteral("timebox")};
    if (writingCommands.contains(command))
        putBackKeptChanges(services.store, err, now);
    else if (workspaceCommands.contains(command))
        sayKeptChangesWait(services.store, err, now);
    Run r(out, err, services, now, calendar);
    if (command == u"add")
        return r.add(rest);
    if (command == u"list" || command == u"ls")
        return r.list(rest);
    if (command == u"done" || command == u"complete")
        return r.done(rest);
    if (command == u"focus")
        return r.focus(rest);
    if (command == u"timebox")
        return rest.isEmpty() ? r.timebox() : r.unexpected(command, rest.first());
    if (command == u"status")
        return r.status(rest);
    write(err, QStringLiteral("Unknown command: ") + inert(command) + QStringLiteral("\n\n"));
    write(out, usageText());
    return 1;
}

int main(int argc, char **argv)
{
    prepareHeap(SharedProductivityStore::standardDirectory() + u'/' + SharedProductivityStore::workspaceFileName);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // No application object here: only a run that reaches the session bus
    // needs one, and the bus module's loader makes it then.
    int status = run(arguments, stdout, stderr);
    return finishOutput(status);
}

} // namespace PelkTaskCLIMain
