#include "WorkspaceDamagedText.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace WorkspaceDamagedText {

namespace {

// Where each element of the top-level "tasks" array lies in valid JSON
// text, for naming the task a mended text belongs to.
std::vector<std::pair<size_t, size_t>> taskSpans(std::string_view text)
{
    std::vector<std::pair<size_t, size_t>> spans;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    size_t stringStart = 0;
    std::string_view lastString;
    std::string_view key;
    enum { before, inside, after } tasks = before;
    size_t elementStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"') {
                inString = false;
                lastString = text.substr(stringStart, i - stringStart);
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            stringStart = i + 1;
            break;
        case ':':
            if (depth == 1)
                key = lastString;
            break;
        case '{':
        case '[':
            if (depth == 1 && c == '[' && tasks == before && key == "tasks")
                tasks = inside;
            else if (depth == 2 && tasks == inside)
                elementStart = i;
            ++depth;
            break;
        case '}':
        case ']':
            --depth;
            if (depth == 2 && tasks == inside)
                spans.emplace_back(elementStart, i + 1);
            else if (depth == 1 && tasks == inside)
                tasks = after;
            break;
        default:
            break;
        }
    }
    return spans;
}

// The string that holds the offset `at` of valid JSON text: its text
// (quotes left out) and whether it is a member's name.
std::pair<std::string_view, bool> stringAround(std::string_view text, size_t at)
{
    // Within a string a quote is escaped by an odd run of backslashes.
    size_t begin = at;
    for (;;) {
        begin = text.rfind('"', begin == 0 ? 0 : begin - 1);
        if (begin == std::string_view::npos)
            return {{}, false};
        size_t slashes = 0;
        while (begin > slashes && text[begin - 1 - slashes] == '\\')
            ++slashes;
        if (slashes % 2 == 0)
            break;
    }
    size_t end = at;
    for (; end < text.size() && text[end] != '"'; ++end)
        if (text[end] == '\\')
            ++end;
    if (end >= text.size())
        return {{}, false};
    size_t after = end + 1;
    while (after < text.size() && (text[after] == ' ' || text[after] == '\n' || text[after] == '\r' || text[after] == '\t'))
        ++after;
    return {text.substr(begin + 1, end - begin - 1), after < text.size() && text[after] == ':'};
}

} // namespace

// Where the mended sequences lie: the first task, how many more, and a
// member name among them.
DamagedTextPlace place(std::string_view mended, const std::vector<size_t> &at,
                                  const QList<PelkTaskItem> &tasks)
{
    const std::vector<std::pair<size_t, size_t>> spans = taskSpans(mended);
    std::vector<qsizetype> hit;
    DamagedTextPlace place;
    for (const size_t offset : at) {
        if (place.key.isEmpty()) {
            const auto [string, isKey] = stringAround(mended, offset);
            if (isKey)
                place.key = QString::fromUtf8(string.data(), qsizetype(string.size()));
        }
        const auto it = std::upper_bound(spans.cbegin(), spans.cend(), offset,
                                         [](size_t o, const std::pair<size_t, size_t> &s) { return o < s.first; });
        if (it == spans.cbegin() || offset >= std::prev(it)->second) {
            place.elsewhere = true;
            continue;
        }
        const qsizetype index = std::prev(it) - spans.cbegin();
        if (hit.empty() || hit.back() != index)
            hit.push_back(index);
    }
    if (!hit.empty() && spans.size() == size_t(tasks.size())) {
        place.task = tasks[hit.front()].title;
        place.otherTasks = qsizetype(hit.size()) - 1;
    } else {
        place.elsewhere = true;
    }
    return place;
}

// For a decoding failure on mended text that lies in damaged text: the
// task (by its title as read), the field and the value.
std::optional<DamagedValue> value(const Json::DecodeError &e, simdjson::dom::element root)
{
    const std::string &path = e.path();
    const std::string_view replacement = "\xEF\xBF\xBD";
    if (e.valueText().find(replacement) == std::string::npos && path.find(replacement) == std::string::npos)
        return std::nullopt;
    DamagedValue damaged;
    damaged.field = QString::fromStdString(path);
    damaged.value = QString::fromStdString(e.valueText());
    size_t index = 0;
    const char *digits = path.data() + 6;
    if (path.starts_with("tasks[")) {
        const auto [end, error] = std::from_chars(digits, path.data() + path.size(), index);
        std::string_view title;
        if (error == std::errc() && *end == ']' && !root["tasks"].at(index)["title"].get(title)) {
            damaged.task = QString::fromUtf8(title.data(), qsizetype(title.size()));
            damaged.field = QString::fromUtf8(end + 1 + (end[1] == '.' ? 1 : 0));
        }
    }
    return damaged;
}

} // namespace WorkspaceDamagedText
