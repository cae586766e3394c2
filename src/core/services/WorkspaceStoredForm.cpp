#include "WorkspaceStoredForm.h"

#include "json/JsonStreamWriter.h"

#include <simdjson.h>

#include <QFile>
#include <QHash>

#include <unordered_set>

#include <string.h>

#include <sys/xattr.h>

#include "json/JsonText.h"
#include "util/ContentDigest.h"

namespace WorkspaceStoredForm {

namespace {

constexpr const char *kAttributeName = "user.quespoon.stored-form";
// Names the encoded form: a change to how records are written must change it,
// or files written before would be taken for the new form.
constexpr std::string_view kForm = "workspace-1 ";

// The layout of the pretty, sorted form at the levels that matter here: the
// root object's members, the tasks array's elements and a task's members.
constexpr std::string_view kTasksMember = "\n  \"tasks\" : [";
constexpr std::string_view kTaskStart = "\n    {";
constexpr std::string_view kTaskEnd = "\n    }";
constexpr std::string_view kTasksEnd = "\n  ]";
constexpr std::string_view kIdMember = "\n      \"id\" : \"";
constexpr std::string_view kStatusMember = "\n      \"status\" : \"";

static_assert(WorkspaceStoredForm::taskParserDepth == simdjson::DEFAULT_MAX_DEPTH - 2);

// The form's name and the contents' 128-bit digest in 32 hex digits. Labels
// of earlier versions held a shorter hash: they never match, and such a
// file is read whole until the next write labels it again.
QByteArray labelOf(const ContentDigest::Value &digest)
{
    QByteArray value(kForm.data(), qsizetype(kForm.size()));
    for (const quint64 part : {digest[1], digest[0]})
        value += QByteArray::number(part, 16).rightJustified(16, '0');
    return value;
}

QByteArray labelValue(std::span<const std::string_view> pieces)
{
    return labelOf(ContentDigest::of(pieces));
}

// The label a file carries when it is one of this form; empty otherwise.
QByteArray storedLabel(ssize_t size, const char *value)
{
    if (size <= 0 || !std::string_view(value, size_t(size)).starts_with(kForm))
        return {};
    return QByteArray(value, qsizetype(size));
}

// The text of a string member of a task, or nothing.
std::optional<std::string_view> member(std::string_view task, std::string_view key)
{
    // Keys start with a line break, the commonest byte of the text: a plain
    // find would stop at every line, the library's search skips ahead.
    const void *found = ::memmem(task.data(), task.size(), key.data(), key.size());
    if (!found)
        return std::nullopt;
    const size_t begin = size_t(static_cast<const char *>(found) - task.data()) + key.size();
    const size_t end = task.find('"', begin);
    if (end == std::string_view::npos)
        return std::nullopt;
    return task.substr(begin, end - begin);
}

// Where the task that starts at `from` ends: its closing line. Closing
// braces are far rarer than line breaks, so they are looked for first.
size_t taskEnd(std::string_view text, size_t from)
{
    constexpr std::string_view kIndent = kTaskEnd.substr(0, kTaskEnd.size() - 1);
    for (size_t at = text.find('}', from); at != std::string_view::npos; at = text.find('}', at + 1))
        if (at - from >= kIndent.size() && text.substr(at - kIndent.size(), kIndent.size()) == kIndent)
            return at - kIndent.size();
    return std::string_view::npos;
}

bool isCompletedStatus(std::string_view status)
{
    return status == "done" || status == "archived";
}

} // namespace

bool mayLabel(const TaskWorkspaceSnapshot &workspace)
{
    if (workspace.unknownMembers.spansLines() || workspace.settings.unknownMembers.spansLines())
        return false;
    for (const TaskProject &p : workspace.projects)
        if (p.unknownMembers.spansLines())
            return false;
    for (const TimeBlockSlot &b : workspace.timeBlocks)
        if (b.unknownMembers.spansLines())
            return false;
    for (const PelkTaskItem &t : workspace.tasks) {
        if (t.unknownMembers.spansLines())
            return false;
        for (const TaskSubtask &s : t.subtasks)
            if (s.unknownMembers.spansLines())
                return false;
    }
    return true;
}

AtomicFile::Attribute label(std::span<const std::string_view> pieces)
{
    return AtomicFile::Attribute{kAttributeName, labelValue(pieces)};
}

AtomicFile::Attribute label(const ContentDigest::Value &digest)
{
    return AtomicFile::Attribute{kAttributeName, labelOf(digest)};
}

std::optional<TaskMark> taskMark(std::string_view task)
{
    // Members come in key order, so the status is looked for past the id.
    const std::optional<std::string_view> id = member(task, kIdMember);
    if (!id)
        return std::nullopt;
    const size_t pastId = size_t(id->data() + id->size() - task.data());
    const std::optional<std::string_view> status = member(task.substr(pastId), kStatusMember);
    if (!status)
        return std::nullopt;
    return TaskMark{*id, *status, isCompletedStatus(*status)};
}

LabelCheck::LabelCheck(int fd)
{
    // Taken from the open file, so a file renamed over the path meanwhile
    // cannot lend its label to this one.
    char stored[64];
    m_label = storedLabel(::fgetxattr(fd, kAttributeName, stored, sizeof stored), stored);
    if (!m_label.isEmpty())
        m_digest = std::make_unique<ContentDigest>();
}

LabelCheck::~LabelCheck() = default;

void LabelCheck::add(std::string_view piece)
{
    if (m_digest)
        m_digest->add(piece);
}

bool LabelCheck::matches() const
{
    return m_digest && labelOf(m_digest->value()) == m_label;
}

std::optional<Read> read(const QString &path, const RecordContext &context, View view,
                         std::chrono::steady_clock::time_point deadline)
{
    char stored[64];
    const QByteArray storedValue =
        storedLabel(::lgetxattr(QFile::encodeName(path).constData(), kAttributeName, stored, sizeof stored), stored);
    if (storedValue.isEmpty())
        return std::nullopt;
    bool changing = false;
    std::optional<QByteArray> bytes = AtomicFile::readBefore(path, deadline, 0, nullptr, &changing);
    if (!bytes)
        return std::nullopt;
    const std::string_view text(bytes->constData(), size_t(bytes->size()));
    if (labelValue({&text, 1}) != storedValue)
        return std::nullopt;

    Read result;
    // Moving keeps the bytes where they are: `text` still views them.
    result.bytes = std::move(*bytes);
    size_t at = text.find(kTasksMember);
    if (at == std::string_view::npos)
        return std::nullopt;
    const size_t open = at + kTasksMember.size(); // just past "["
    size_t close = open;                          // at "]"
    if (text.substr(open, 1) != "]") {
        for (at = open;;) {
            if (text.substr(at, kTaskStart.size()) != kTaskStart)
                return std::nullopt;
            const size_t begin = at + kTaskStart.size() - 1;
            const size_t end = taskEnd(text, begin);
            if (end == std::string_view::npos)
                return std::nullopt;
            at = end + kTaskEnd.size();
            result.elements.push_back({qsizetype(begin), qsizetype(at), -1});
            if (text.substr(at, 1) == ",") {
                ++at;
                continue;
            }
            if (text.substr(at, kTasksEnd.size()) != kTasksEnd)
                return std::nullopt;
            close = at + kTasksEnd.size() - 1;
            break;
        }
    }

    // The label only says the bytes are what a store wrote, not that the
    // store wrote sound text: tasks that are carried as bytes must be text
    // every reader takes.
    if (!Json::isSoundText(text.substr(open, close - open)))
        return std::nullopt;

    try {
        // Everything but the tasks, decoded as the whole read decodes it.
        std::string rest;
        rest.reserve(open + text.size() - close);
        rest.append(text.substr(0, open)).append(text.substr(close));
        Json::Document document;
        if (!document.parse(rest))
            return std::nullopt;
        result.snapshot = TaskWorkspaceSnapshot::fromJson(document.root(), context);
        if (result.snapshot.schemaVersion > TaskWorkspaceSnapshot::kCurrentSchemaVersion)
            return std::nullopt;

        if (view == View::none)
            return result;
        simdjson::dom::parser parser;
        if (parser.allocate(64 * 1024, WorkspaceStoredForm::taskParserDepth))
            return std::nullopt;
        std::unordered_set<std::string_view> viewIds;
        std::vector<std::string_view> otherIds;
        for (Read::Element &e : result.elements) {
            const std::string_view task = text.substr(size_t(e.begin), size_t(e.end - e.begin));
            const std::optional<TaskMark> mark = taskMark(task);
            if (!mark)
                return std::nullopt;
            if (mark->completed) {
                otherIds.push_back(mark->id);
                continue;
            }
            Json::Source source;
            if (source.parse(parser, task, false, WorkspaceStoredForm::taskDepth))
                return std::nullopt;
            e.inView = result.snapshot.tasks.size();
            result.snapshot.tasks.append(PelkTaskItem::fromJson(source.root(), context));
            result.viewIds.append(result.snapshot.tasks.constLast().id);
            viewIds.insert(mark->id);
        }
        if (!viewIds.empty())
            for (const std::string_view id : otherIds)
                if (viewIds.contains(id))
                    return std::nullopt;
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    } catch (const simdjson::simdjson_error &) {
        return std::nullopt;
    }
    return result;
}

void encode(const Read &read, const TaskWorkspaceSnapshot &changed, Encoded &out)
{
    // Each task in view is matched with the first unmatched changed task of
    // its id; changed tasks left unmatched are new.
    QHash<QUuid, QList<qsizetype>> byId;
    for (qsizetype i = 0; i < changed.tasks.size(); ++i)
        byId[changed.tasks[i].id].append(i);
    std::vector<qsizetype> slot(read.viewIds.size(), -1);
    std::vector<bool> matched(size_t(changed.tasks.size()), false);
    for (qsizetype v = 0; v < read.viewIds.size(); ++v) {
        auto it = byId.find(read.viewIds[v]);
        if (it == byId.end() || it->isEmpty())
            continue;
        slot[size_t(v)] = it->takeFirst();
        matched[size_t(slot[size_t(v)])] = true;
    }

    out.text.clear();
    out.pieces.clear();
    // Where a run of carried tasks goes in `text`, and which bytes of the file.
    struct Gap {
        size_t at;
        qsizetype begin;
        qsizetype end;
    };
    std::vector<Gap> gaps;
    out.text.reserve(size_t(4096 + changed.projects.size() * 500 + changed.timeBlocks.size() * 300
                            + changed.tasks.size() * 1400));
    Json::StreamWriter writer(out.text, Json::prettySorted());
    changed.writeJson(writer, [&] {
        for (qsizetype i = 0; i < changed.tasks.size(); ++i)
            if (!matched[size_t(i)])
                changed.tasks[i].writeJson(writer);
        // Neighbouring carried tasks go in one piece, the separators between
        // them included: they are what the writer puts there.
        std::optional<Gap> run;
        const auto endRun = [&] {
            if (run)
                gaps.push_back(*run);
            run.reset();
        };
        for (const Read::Element &e : read.elements) {
            if (e.inView < 0) {
                if (run)
                    run->end = e.end;
                else
                    run = Gap{writer.gap(), e.begin, e.end};
                continue;
            }
            endRun();
            if (const qsizetype s = slot[size_t(e.inView)]; s >= 0)
                changed.tasks[s].writeJson(writer);
        }
        endRun();
    });

    const std::string_view text(out.text);
    size_t from = 0;
    for (const Gap &g : gaps) {
        out.pieces.push_back(text.substr(from, g.at - from));
        out.pieces.emplace_back(read.bytes.constData() + g.begin, size_t(g.end - g.begin));
        from = g.at;
    }
    out.pieces.push_back(text.substr(from));
}

} // namespace WorkspaceStoredForm
