#include "WorkspaceStreamReader.h"

#include "WorkspaceStoredForm.h"

#include "json/JsonText.h"
#include "util/AtomicFile.h"

#include <QScopeGuard>

#include <simdjson.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace WorkspaceStreamReader {

namespace {

// Small enough that the buffer's first touch, a page fault per page, costs
// little next to the reading; each read asks for at least this much.
constexpr size_t kChunk = size_t(64) << 10;

bool isSpace(int c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Where JSON text stands, byte by byte: inside a string or not, right after
// a backslash in one, and how many brackets are open. Brackets are only
// counted, not matched: the parser judges the text.
struct Scanner {
    enum class Step { other, stringOpened, escape, stringClosed, opened, closed };

    int depth = 0;
    bool inString = false;
    bool escaped = false;

    Step feed(char c)
    {
        if (inString) {
            if (escaped) {
                escaped = false;
                return Step::other;
            }
            if (c == '\\') {
                escaped = true;
                return Step::escape;
            }
            if (c == '"') {
                inString = false;
                return Step::stringClosed;
            }
            return Step::other;
        }
        switch (c) {
        case '"':
            inString = true;
            return Step::stringOpened;
        case '{':
        case '[':
            ++depth;
            return Step::opened;
        case '}':
        case ']':
            --depth;
            return Step::closed;
        default:
            return Step::other;
        }
    }
};

// The file in pieces of kChunk bytes. Bytes from the mark on stay in memory
// until the mark is dropped, so one task's text is always in one piece.
class Input {
public:
    // The buffer is left uninitialised: only bytes read into it are looked at.
    // Room for two pieces: the text of the task under way that is kept at
    // the front on a refill leaves room for a whole piece after it, so the
    // one buffer serves the whole file unless a single task outgrows a piece.
    // Every byte read also goes to `check` when there is one.
    // Once `deadline` has passed, a file that changed since it was opened
    // reads as a read error.
    Input(int fd, WorkspaceStoredForm::LabelCheck *check, std::chrono::steady_clock::time_point deadline)
        : m_fd(fd)
        , m_check(check)
        , m_buffer(new char[2 * kChunk])
        , m_capacity(2 * kChunk)
        , m_deadline(deadline)
    {
        if (::fstat(m_fd, &m_opened) != 0)
            m_deadline = std::chrono::steady_clock::time_point::max();
    }
    ~Input() { ::close(m_fd); }
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;

    // The next byte, or -1 at the end of the file or on a read error.
    int get()
    {
        if (m_pos == m_end && !refill())
            return -1;
        return static_cast<unsigned char>(m_buffer[m_pos++]);
    }
    int getNonSpace()
    {
        int c;
        do
            c = get();
        while (isSpace(c));
        return c;
    }
    bool failed() const { return m_failed; }
    // The file was still changing once the deadline had passed.
    bool gaveUp() const { return m_gaveUp; }

    // Marks the byte get() returned last.
    void markLast() { m_mark = m_pos - 1; }
    std::string_view marked() const { return {m_buffer.get() + m_mark, m_pos - m_mark}; }
    void dropMark() { m_mark = kNone; }

    // Reads past the rest of a value whose opening bracket get() returned
    // last, up to and including its closing bracket. False when the file ends
    // first.
    bool skipRestOfValue()
    {
        Scanner scanner;
        scanner.depth = 1;
        for (;;) {
            const char *p = m_buffer.get() + m_pos;
            const char *const end = m_buffer.get() + m_end;
            while (p < end) {
#if defined(__SSE2__)
                // Most of the text is plain: step over 16 bytes at a time
                // up to the next byte that matters.
                if (!scanner.escaped && end - p >= 16) {
                    const int mask = interesting(p, scanner.inString);
                    if (mask == 0) {
                        p += 16;
                        continue;
                    }
                    p += __builtin_ctz(unsigned(mask));
                }
#endif
                if (scanner.feed(*p++) == Scanner::Step::closed && scanner.depth == 0) {
                    m_pos = size_t(p - m_buffer.get());
                    return true;
                }
            }
            m_pos = m_end;
            if (!refill())
                return false;
        }
    }

private:
    static constexpr size_t kNone = size_t(-1);

#if defined(__SSE2__)
    // One bit for each of the 16 bytes at `p` that can change the state:
    // quotes and backslashes in a string, quotes and brackets outside.
    static int interesting(const char *p, bool inString)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
        if (inString)
            return _mm_movemask_epi8(_mm_or_si128(quote, _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
        // "[" and "]" differ from "{" and "}" only in the 0x20 bit.
        const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
        const __m128i brackets =
            _mm_or_si128(_mm_cmpeq_epi8(folded, _mm_set1_epi8('{')), _mm_cmpeq_epi8(folded, _mm_set1_epi8('}')));
        return _mm_movemask_epi8(_mm_or_si128(quote, brackets));
    }
#endif

    bool refill()
    {
        if (m_atEnd)
            return false;
        const size_t keepFrom = m_mark == kNone ? m_pos : m_mark;
        std::memmove(m_buffer.get(), m_buffer.get() + keepFrom, m_end - keepFrom);
        m_end -= keepFrom;
        m_pos -= keepFrom;
        if (m_mark != kNone)
            m_mark = 0;
        if (m_capacity - m_end < kChunk) {
            // One task longer than the room left: grow, keeping what is read,
            // by doubling so a very long task is not copied over and over.
            const size_t capacity = std::max(2 * m_capacity, m_end + kChunk);
            std::unique_ptr<char[]> larger(new char[capacity]);
            std::memcpy(larger.get(), m_buffer.get(), m_end);
            m_buffer = std::move(larger);
            m_capacity = capacity;
        }
        if (changedPastDeadline()) {
            m_failed = true;
            m_gaveUp = true;
            m_atEnd = true;
            return false;
        }
        for (;;) {
            const ssize_t n = ::read(m_fd, m_buffer.get() + m_end, m_capacity - m_end);
            if (n > 0) {
                if (m_check)
                    m_check->add({m_buffer.get() + m_end, size_t(n)});
                m_end += size_t(n);
                return true;
            }
            if (n < 0 && errno == EINTR)
                continue;
            m_failed = n < 0;
            m_atEnd = true;
            return false;
        }
    }

    bool changedPastDeadline()
    {
        // Looked at every few pieces: the clock and the file's times cost
        // a system call each.
        if (++m_refills % 4 != 0 || std::chrono::steady_clock::now() < m_deadline)
            return false;
        struct stat now;
        return ::fstat(m_fd, &now) == 0
            && (now.st_size != m_opened.st_size || now.st_mtim.tv_sec != m_opened.st_mtim.tv_sec
                || now.st_mtim.tv_nsec != m_opened.st_mtim.tv_nsec);
    }

    int m_fd;
    WorkspaceStoredForm::LabelCheck *m_check;
    std::unique_ptr<char[]> m_buffer;
    size_t m_capacity;
    size_t m_pos = 0;
    size_t m_end = 0;
    size_t m_mark = kNone;
    bool m_atEnd = false;
    bool m_failed = false;
    bool m_gaveUp = false;
    std::chrono::steady_clock::time_point m_deadline;
    struct stat m_opened {};
    unsigned m_refills = 0;
};

// Decodes the elements of the "tasks" array whose "[" get() returned last,
// up to and including its "]". False for anything but objects separated by
// commas, or a task that fails. With `take`, the store's layout is trusted
// until the label says.
bool readTasks(Input &in, simdjson::dom::parser &parser, const RecordContext &context, const Keep &keep,
               const Take *take, QList<PelkTaskItem> &kept)
{
    int c = in.getNonSpace();
    if (c == ']')
        return true;
    for (;;) {
        if (c != '{')
            return false;
        in.markLast();
        if (!in.skipRestOfValue())
            return false;
        const std::string_view text = in.marked();
        // The label vouches for the layout, not for the text: a task handed
        // over as bytes must be text every reader takes.
        const auto mark = take && Json::isSoundText(text) ? WorkspaceStoredForm::taskMark(text) : std::nullopt;
        if (mark && (*take)(text, *mark)) {
            in.dropMark();
        } else {
            Json::Source source;
            if (source.parse(parser, text, false, WorkspaceStoredForm::taskDepth))
                return false;
            PelkTaskItem task = PelkTaskItem::fromJson(source.root(), context);
            in.dropMark();
            if (keep(task))
                kept.append(std::move(task));
        }
        c = in.getNonSpace();
        if (c == ']')
            return true;
        if (c != ',')
            return false;
        c = in.getNonSpace();
    }
}

} // namespace

std::optional<TaskWorkspaceSnapshot> read(const QString &path, const RecordContext &context, const Keep &keep,
                                          const Take &take, const std::function<void()> &restart,
                                          std::chrono::steady_clock::time_point deadline, bool *changing)
{
    const int fd = AtomicFile::openForReading(path);
    if (fd < 0)
        return std::nullopt;
    // A file without the label is read the usual way from the start.
    std::optional<WorkspaceStoredForm::LabelCheck> check;
    if (take) {
        check.emplace(fd);
        if (!check->labelled())
            check.reset();
    }
    Input in(fd, check ? &*check : nullptr, deadline);
    // However the read ends, a file given up on as still changing says so.
    const auto tell = qScopeGuard([&in, changing] {
        if (changing && in.gaveUp())
            *changing = true;
    });
    simdjson::dom::parser parser;
    if (parser.allocate(64 * 1024, WorkspaceStoredForm::taskParserDepth))
        return std::nullopt;

    // Everything but the tasks array's elements, checked and decoded by the
    // usual decoder as one small document once the file has been read.
    std::string rest;
    QList<PelkTaskItem> kept;
    bool streamed = false;
    try {
        // Only the top-level object's keys matter here; deeper brackets are
        // counted so they are not taken for the top level.
        Scanner scanner;
        bool keyEscaped = false;
        size_t stringStart = 0;
        size_t stringEnd = 0;
        bool tasksSeen = false;
        bool tasksValueNext = false;
        for (int c = in.get(); c >= 0; c = in.get()) {
            if (tasksValueNext && !isSpace(c)) {
                tasksValueNext = false;
                if (c == '[') {
                    if (!readTasks(in, parser, context, keep, check ? &take : nullptr, kept))
                        return std::nullopt;
                    rest += "[]";
                    streamed = true;
                    continue;
                }
            }
            rest.push_back(char(c));
            switch (scanner.feed(char(c))) {
            case Scanner::Step::stringOpened:
                stringStart = rest.size();
                keyEscaped = false;
                break;
            case Scanner::Step::escape:
                keyEscaped = true;
                break;
            case Scanner::Step::stringClosed:
                stringEnd = rest.size() - 1;
                break;
            case Scanner::Step::other:
                if (c != ':' || scanner.inString || scanner.depth != 1)
                    break;
                // A key spelt with escapes could be "tasks" in disguise: only
                // the whole-document decoder compares keys as it should.
                if (keyEscaped)
                    return std::nullopt;
                if (!tasksSeen && std::string_view(rest).substr(stringStart, stringEnd - stringStart) == "tasks") {
                    tasksSeen = true;
                    tasksValueNext = true;
                }
                break;
            default:
                break;
            }
        }
        if (in.failed())
            return std::nullopt;
        if (check && !check->matches()) {
            if (restart)
                restart();
            return read(path, context, keep, {}, {}, deadline, changing);
        }

        Json::Document document;
        if (!document.parse(rest))
            return std::nullopt;
        TaskWorkspaceSnapshot snapshot = TaskWorkspaceSnapshot::fromJson(document.root(), context);
        if (snapshot.schemaVersion > TaskWorkspaceSnapshot::kCurrentSchemaVersion)
            return std::nullopt;
        if (streamed) {
            snapshot.tasks = std::move(kept);
        } else {
            // No tasks array of the usual shape: whatever tasks there are
            // were decoded with the rest.
            snapshot.tasks.removeIf([&keep](const PelkTaskItem &t) { return !keep(t); });
        }
        return snapshot;
    } catch (const Json::DecodeError &) {
        return std::nullopt;
    } catch (const simdjson::simdjson_error &) {
        return std::nullopt;
    }
}

} // namespace WorkspaceStreamReader
