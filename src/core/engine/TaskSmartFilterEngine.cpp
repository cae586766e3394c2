#include "TaskSmartFilterEngine.h"

#include "engine/TaskDependencyIndex.h"

#include <QHash>
#include <QTextBoundaryFinder>
#include <QVarLengthArray>

#include <algorithm>
#include <vector>

namespace TaskSmartFilterEngine {

namespace {

// ---------------------------------------------------------------------------
// Lower-cased text without allocating for plain ASCII, which is nearly every
// title, note and tag. Lower-casing maps ASCII to ASCII, so an ASCII text can
// never hold a non-ASCII needle.

bool isAscii(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// ASCII and no carriage return: every code unit is one user-perceived
// character (a CR LF pair would be one).
bool isSimpleAscii(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80 || c.unicode() == u'\r')
            return false;
    return true;
}

inline char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// A needle that is already trimmed and lower-cased.
struct Needle {
    QString text;
    bool ascii = true;

    explicit Needle(QString lowered) : text(std::move(lowered)), ascii(isAscii(text)) {}
};

bool asciiLowerMatchesAt(QStringView text, qsizetype at, QStringView lowerNeedle)
{
    for (qsizetype i = 0; i < lowerNeedle.size(); ++i)
        if (asciiLower(text[at + i].unicode()) != lowerNeedle[i].unicode())
            return false;
    return true;
}

// Plain substring test on the lower-cased text. One pass while the text is
// ASCII; lower-casing only touches later positions when it meets the first
// non-ASCII character, so a match found before it stands.
bool lowerContains(QStringView text, const Needle &needle)
{
    const qsizetype m = needle.text.size();
    if (m == 0)
        return true;
    const char16_t first = needle.text.front().unicode();
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        if (unit >= 0x80)
            return text.toString().toLower().contains(needle.text);
        if (asciiLower(unit) == first && at + m <= text.size() && isAscii(text.mid(at, m))
            && asciiLowerMatchesAt(text, at, needle.text))
            return true;
    }
    return false;
}

bool lowerEquals(QStringView text, const Needle &needle)
{
    if (isAscii(text))
        return needle.ascii && text.size() == needle.text.size() && asciiLowerMatchesAt(text, 0, needle.text);
    return text.toString().toLower() == needle.text;
}

// ---------------------------------------------------------------------------
// Fuzzy matching on user-perceived characters (grapheme clusters). Both sides
// are lower-cased and, beyond ASCII, put into composed form, so that "é" typed
// as one code point matches "é" stored as "e" plus a combining accent. A
// combining mark belongs to its base letter: "e" alone does not match "é".

constexpr qint64 kExactScore = 200;
constexpr qint64 kPrefixScore = 150;
constexpr qint64 kContainsScore = 100;

using Bounds = QVarLengthArray<qsizetype, 64>;

Bounds graphemeBounds(const QString &text)
{
    Bounds bounds;
    bounds.append(0);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype at;
    while ((at = finder.toNextBoundary()) > 0)
        bounds.append(at);
    if (bounds.back() != text.size())
        bounds.append(text.size());
    return bounds;
}

QString foldedForMatching(QString lowered)
{
    return isAscii(lowered) ? lowered : lowered.normalized(QString::NormalizationForm_C);
}

struct FuzzyQuery {
    QString text; // trimmed, lower-cased, composed
    bool simpleAscii = true;
    // Composition turns a few symbols into ";" and "`"; a query without them
    // can trust a quick "no" from the code-unit pass of preparedMatches.
    bool quickRejectSafe = true;
    Bounds bounds;

    explicit FuzzyQuery(const QString &trimmedLowered)
        : text(foldedForMatching(trimmedLowered)), simpleAscii(isSimpleAscii(text)),
          quickRejectSafe(!text.contains(u';') && !text.contains(u'`')), bounds(graphemeBounds(text))
    {
    }
};

inline qint64 subsequenceStep(qint64 &run, bool atWordStart)
{
    ++run;
    return 3 * run + 8 + (atWordStart ? 10 : 0);
}

qint64 asciiScore(const FuzzyQuery &q, QStringView c)
{
    const qsizetype n = c.size();
    const qsizetype m = q.text.size();
    if (n >= m && asciiLowerMatchesAt(c, 0, q.text))
        return n == m ? kExactScore : kPrefixScore;
    for (qsizetype at = 1; at + m <= n; ++at)
        if (asciiLowerMatchesAt(c, at, q.text))
            return kContainsScore;

    qint64 total = 0;
    qint64 run = 0;
    qsizetype pos = 0;
    for (const QChar wanted : q.text) {
        while (true) {
            if (pos >= n)
                return 0;
            if (asciiLower(c[pos].unicode()) == wanted.unicode())
                break;
            run = 0;
            ++pos;
        }
        const bool wordStart = pos == 0 || c[pos - 1].isSpace() || c[pos - 1] == u'-';
        total += subsequenceStep(run, wordStart);
        ++pos;
    }
    return total;
}

qint64 graphemeScore(const FuzzyQuery &q, const QString &rawCandidate)
{
    const QString c = foldedForMatching(rawCandidate.toLower());
    const Bounds cb = graphemeBounds(c);
    const auto isBoundary = [&cb](qsizetype at) { return std::binary_search(cb.cbegin(), cb.cend(), at); };
    const qsizetype m = q.text.size();

    if (c == q.text)
        return kExactScore;
    if (c.startsWith(q.text) && isBoundary(m))
        return kPrefixScore;
    for (qsizetype at = c.indexOf(q.text); at >= 0; at = c.indexOf(q.text, at + 1))
        if (isBoundary(at) && isBoundary(at + m))
            return kContainsScore;

    const auto cluster = [](const QString &text, const Bounds &bounds, qsizetype i) {
        return QStringView(text).mid(bounds[i], bounds[i + 1] - bounds[i]);
    };
    const qsizetype qCount = q.bounds.size() - 1;
    const qsizetype cCount = cb.size() - 1;
    qint64 total = 0;
    qint64 run = 0;
    qsizetype pos = 0;
    for (qsizetype qi = 0; qi < qCount; ++qi) {
        const QStringView wanted = cluster(q.text, q.bounds, qi);
        while (true) {
            if (pos >= cCount)
                return 0;
            if (cluster(c, cb, pos) == wanted)
                break;
            run = 0;
            ++pos;
        }
        bool wordStart = pos == 0;
        if (!wordStart) {
            const QStringView before = cluster(c, cb, pos - 1);
            wordStart = before.front().isSpace() || before == u"-";
        }
        total += subsequenceStep(run, wordStart);
        ++pos;
    }
    return total;
}

qint64 preparedScore(const FuzzyQuery &q, const QString &candidate)
{
    if (q.text.isEmpty())
        return 1;
    if (q.simpleAscii && isSimpleAscii(candidate))
        return asciiScore(q, candidate);
    // A cluster with a non-ASCII code unit never equals an ASCII one.
    if (!isAscii(q.text) && isSimpleAscii(candidate))
        return 0;
    return graphemeScore(q, candidate);
}

// Whether the query matches the candidate at all (a score above 0): its
// characters appear in order. The search runs on every keystroke over the
// whole workspace, so an ASCII title is decided in one pass without
// allocating, and for other titles a pass over code units (each lower-cased
// on its own) rules most of them out before the grapheme comparison. That
// pass never misses a real match: lower-casing and composition only ever
// produce fewer plain letters, digits and spaces than it sees.
bool preparedMatches(const FuzzyQuery &q, const QString &candidate)
{
    if (q.text.isEmpty())
        return true;
    if (!q.simpleAscii)
        return preparedScore(q, candidate) > 0;
    const qsizetype n = candidate.size();
    const qsizetype m = q.text.size();
    qsizetype matched = 0;
    qsizetype pos = 0;
    for (; pos < n && matched < m; ++pos) {
        const char16_t unit = candidate[pos].unicode();
        if (unit >= 0x80 || unit == u'\r')
            break;
        if (asciiLower(unit) == q.text[matched].unicode())
            ++matched;
    }
    if (matched == m) {
        // Plain ASCII up to here; the last match is a character of its own
        // unless a combining mark follows it.
        if (pos == n || candidate[pos].unicode() < 0x80)
            return true;
        return preparedScore(q, candidate) > 0;
    }
    if (pos == n)
        return false;
    for (; pos < n && matched < m; ++pos)
        if (QChar::toLower(candidate[pos].unicode()) == q.text[matched].unicode())
            ++matched;
    if (matched < m && q.quickRejectSafe)
        return false;
    return preparedScore(q, candidate) > 0;
}

// ---------------------------------------------------------------------------
// Lenses

// Code-point order for UTF-16 text: code units compare correctly except that
// surrogates (U+D800…U+DFFF, standing for code points above U+FFFF) must sort
// after U+E000…U+FFFF.
inline char16_t codePointRank(char16_t unit)
{
    if (unit >= 0xE000)
        return char16_t(unit - 0x800);
    if (unit >= 0xD800)
        return char16_t(unit + 0x2000);
    return unit;
}

QString codePointKey(const QString &text)
{
    QString key(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        key[i] = QChar(codePointRank(text[i].unicode()));
    return key;
}

// Whether a task belongs to a lens, the one rule behind filtering and the
// per-lens counts. Blockers are looked up only when an index is asked for.
class LensRule {
public:
    LensRule(const QList<PelkTaskItem> *allTasks, const QDateTime &now, const Calendar &calendar)
        : m_today(calendar.startOfDay(now)), m_horizon(calendar.addingDays(m_today, 8))
    {
        if (!m_horizon.isValid())
            m_horizon = m_today;
        if (allTasks)
            m_blockers.emplace(*allTasks);
    }

    bool passes(TaskSmartLens lens, const PelkTaskItem &task) const
    {
        const bool done = task.status == TaskStatus::done;
        switch (lens.value) {
        case TaskSmartLens::allActive:
            return true;
        case TaskSmartLens::inbox:
            return task.status == TaskStatus::inbox;
        case TaskSmartLens::upcoming7Days:
            return !done && task.dueDate && *task.dueDate >= m_today && *task.dueDate < m_horizon;
        case TaskSmartLens::recurring:
            return !done && task.recurrence.isRecurring();
        case TaskSmartLens::blocked:
            return task.status == TaskStatus::blocked || (!done && m_blockers->hasUnresolvedBlocker(task));
        case TaskSmartLens::deepFocusOnly:
            return !done && task.energyLevel == TaskEnergyLevel::deep;
        }
        return false;
    }

private:
    QDateTime m_today;
    QDateTime m_horizon;
    std::optional<TaskDependencyIndex> m_blockers;
};

} // namespace

QList<PelkTaskItem> filter(const QList<PelkTaskItem> &tasks, const QList<PelkTaskItem> &allTasks,
                           const QList<TaskProject> &projects, TaskSmartLens lens,
                           const std::optional<QUuid> &projectID, const std::optional<TaskPriority> &priority,
                           const std::optional<QString> &tag, const QString &query, const QDateTime &now,
                           const Calendar &calendar)
{
    // Everything that does not depend on the task is prepared once.
    const QString loweredQuery = query.trimmed().toLower();
    const Needle q(loweredQuery);
    std::optional<FuzzyQuery> fuzzy;
    QHash<QUuid, QString> projectNames;
    // "#name" also finds the tasks of projects whose name holds `name`, and
    // "@tag" the tasks with a tag holding `tag`, as the search field promises;
    // a bare "#" or "@" is searched as typed.
    enum class Prefix { none, project, tag } prefix = Prefix::none;
    std::optional<Needle> prefixed;
    if (loweredQuery.size() > 1 && (loweredQuery.front() == u'#' || loweredQuery.front() == u'@')) {
        QString rest = loweredQuery.mid(1).trimmed();
        if (!rest.isEmpty()) {
            prefix = loweredQuery.front() == u'#' ? Prefix::project : Prefix::tag;
            prefixed.emplace(std::move(rest));
        }
    }
    if (!loweredQuery.isEmpty()) {
        fuzzy.emplace(loweredQuery);
        projectNames.reserve(projects.size());
        // With two projects sharing an id, the first one's name is searched.
        for (const TaskProject &project : projects)
            if (!projectNames.contains(project.id))
                projectNames.insert(project.id, project.name.toLower());
    }
    std::optional<Needle> tagFilter;
    if (tag) {
        QString t = tag->trimmed().toLower();
        if (!t.isEmpty())
            tagFilter.emplace(std::move(t));
    }
    const LensRule lensRule(lens == TaskSmartLens::blocked ? &allTasks : nullptr, now, calendar);
    const auto passesLens = [&](const PelkTaskItem &task) { return lensRule.passes(lens, task); };
    const auto matchesQuery = [&](const PelkTaskItem &task) {
        if (preparedMatches(*fuzzy, task.title) || lowerContains(task.notes, q))
            return true;
        for (const QString &t : task.tags)
            if (lowerContains(t, q))
                return true;
        if (task.projectID) {
            const auto name = projectNames.constFind(*task.projectID);
            if (name != projectNames.cend()
                && (name->contains(q.text) || (prefix == Prefix::project && name->contains(prefixed->text))))
                return true;
        }
        if (prefix == Prefix::tag)
            for (const QString &t : task.tags)
                if (lowerContains(t, *prefixed))
                    return true;
        return false;
    };

    // Positions first, then one exact allocation: a task record is large and
    // growing the result list would copy every kept record again.
    std::vector<qsizetype> keptAt;
    keptAt.reserve(size_t(tasks.size()));
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const PelkTaskItem &task = tasks[i];
        if (task.status == TaskStatus::archived || !passesLens(task))
            continue;
        if (projectID && task.projectID != projectID)
            continue;
        if (priority && task.priority != *priority)
            continue;
        if (tagFilter
            && std::none_of(task.tags.cbegin(), task.tags.cend(),
                            [&](const QString &t) { return lowerEquals(t, *tagFilter); }))
            continue;
        if (fuzzy && !matchesQuery(task))
            continue;
        keptAt.push_back(i);
    }
    QList<PelkTaskItem> kept;
    kept.reserve(qsizetype(keptAt.size()));
    for (const qsizetype i : keptAt)
        kept.append(tasks[i]);
    return kept;
}

QList<qint64> countsByLens(const QList<PelkTaskItem> &tasks, const QList<PelkTaskItem> &allTasks, const QDateTime &now,
                           const Calendar &calendar)
{
    const QList<TaskSmartLens> lenses = TaskSmartLens::allCases();
    QList<qint64> counts(lenses.size(), 0);
    const LensRule rule(&allTasks, now, calendar);
    for (const PelkTaskItem &task : tasks) {
        if (task.status == TaskStatus::archived)
            continue;
        for (qsizetype i = 0; i < lenses.size(); ++i)
            if (rule.passes(lenses[i], task))
                ++counts[i];
    }
    return counts;
}

qint64 fuzzyScore(const QString &query, const QString &candidate)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return 1;
    return preparedScore(FuzzyQuery(q), candidate);
}

QList<TagCloudEntry> tagCloud(const QList<PelkTaskItem> &tasks, qint64 limit)
{
    QHash<QString, qsizetype> index;
    QList<TagCloudEntry> entries;
    for (const PelkTaskItem &task : tasks) {
        if (task.status.isCompleted())
            continue;
        for (const QString &raw : task.tags) {
            QString tag = raw.trimmed().toLower();
            if (tag.isEmpty())
                continue;
            const auto known = index.constFind(tag);
            if (known != index.cend()) {
                ++entries[*known].openTaskCount;
            } else {
                index.insert(tag, entries.size());
                entries.append(TagCloudEntry(std::move(tag), 1));
            }
        }
    }

    struct Keyed {
        qint64 count;
        QString key;
        qsizetype entry;
    };
    QList<Keyed> order;
    order.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        order.append({entries[i].openTaskCount, codePointKey(entries[i].tag), i});
    std::stable_sort(order.begin(), order.end(), [](const Keyed &a, const Keyed &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.key < b.key;
    });

    const qsizetype wanted = qsizetype(std::min<qint64>(std::max<qint64>(limit, 1), order.size()));
    QList<TagCloudEntry> result;
    result.reserve(wanted);
    for (qsizetype i = 0; i < wanted; ++i)
        result.append(entries[order[i].entry]);
    return result;
}

} // namespace TaskSmartFilterEngine
