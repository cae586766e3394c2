#pragma once
// The workspace file as the store writes it, recognised again on a later
// turn, so that a change to a few tasks leaves every other task as the very
// bytes it was read as instead of decoding and encoding them all.
//
// Every write labels the new file with an extended attribute naming this
// encoded form and a hash of the contents. A file whose contents still hash
// to its label is exactly what the encoder wrote: each task in it is what
// the encoder writes again for the record it decodes to, and its layout can
// be read off the text, because a string never holds a raw line break, so a
// line break followed by one level's indentation starts a member or element
// of that level and nothing else. Any other file (no label, another form's
// label, contents changed since, a file system without attributes) gives
// nothing here and is read the usual way.

#include "models/RecordContext.h"
#include "models/TaskWorkspaceSnapshot.h"
#include "util/AtomicFile.h"
#include "util/ContentDigest.h"

#include <QByteArray>
#include <QString>

#include <chrono>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace WorkspaceStoredForm {

// The whole-document parser stops at its depth limit (simdjson's default,
// 1024); a task sits two levels below the top, so a parser of one task must
// stop two levels earlier.
inline constexpr size_t taskDepth = 2;
inline constexpr size_t taskParserDepth = 1024 - taskDepth;

// Which tasks a change is shown; the others are only carried.
enum class View {
    open, // every task that is not completed
    none,
};

// Whether the file written from `workspace` may carry the label: its layout
// can be read off its text only while every member kept as it was read
// (Json::UnknownMembers) stays on one line, as the encoder lays out nothing
// else. A file that may not is read the usual way.
bool mayLabel(const TaskWorkspaceSnapshot &workspace);

// The label for a file holding `pieces`, one after the other.
AtomicFile::Attribute label(std::span<const std::string_view> pieces);
// The same label from the contents' digest, for contents that arrive piece
// by piece.
AtomicFile::Attribute label(const ContentDigest::Value &digest);

struct Read {
    QByteArray bytes; // the whole file
    // Everything the file holds, with only the tasks in view, in file order.
    TaskWorkspaceSnapshot snapshot = TaskWorkspaceSnapshot::empty(QDateTime());
    // The tasks array in file order: a task's text in `bytes`, and for a task
    // in view its position in snapshot.tasks as read (-1 for the others).
    struct Element {
        qsizetype begin;
        qsizetype end;
        qsizetype inView;
    };
    std::vector<Element> elements;
    QList<QUuid> viewIds; // the ids of the tasks in view, as read
};

// The file at `path` when it is in the labelled form; nothing otherwise, or
// when a task in view shares its id with one that is not (a damaged file:
// only the whole read can tell which of them a change means), or when the
// tasks' text is not sound (Json::isSoundText): a label can be planted, and
// carried bytes must never make a file that readers reject. Nothing too for
// a file still changing as `deadline` passes (see AtomicFile::readBefore).
std::optional<Read> read(const QString &path, const RecordContext &context, View view,
                         std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

struct Encoded {
    std::string text;                    // what was encoded afresh
    std::vector<std::string_view> pieces; // the whole file, in order: views of `text` and the read's bytes
};

// A task's text as the store writes it: its id and status texts, and
// whether the status is one of the completed ones. Nothing when either
// member is missing.
struct TaskMark {
    std::string_view id;
    std::string_view status;
    bool completed;
};
std::optional<TaskMark> taskMark(std::string_view task);

// Checks a file read piece by piece against its label, for a reader that
// must not hold the whole file: the pieces go in as they are read, and once
// the last is in, whether they are exactly what the store labelled. A file
// with no label of this form is never matched.
class LabelCheck {
public:
    // `fd` is the open file about to be read from its start.
    explicit LabelCheck(int fd);
    ~LabelCheck();
    LabelCheck(const LabelCheck &) = delete;
    LabelCheck &operator=(const LabelCheck &) = delete;

    bool labelled() const { return !m_label.isEmpty(); }
    void add(std::string_view piece);
    bool matches() const;

private:
    QByteArray m_label;
    std::unique_ptr<ContentDigest> m_digest;
};

// The file for `changed`, the read's snapshot after a change: byte for byte
// what encoding the whole workspace gives when the change edits tasks in
// place and puts new ones first, as single-task changes do. A task in view
// that the change removed is left out; new tasks come first. Throws
// Json::EncodeError as the whole encoding does.
void encode(const Read &read, const TaskWorkspaceSnapshot &changed, Encoded &out);

} // namespace WorkspaceStoredForm
