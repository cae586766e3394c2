#include "engine/WorkspaceMerge.h"

#include "json/JsonNodeBuilder.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_set>

namespace {

using Json::Node;

// How a field both sides changed is merged (see the header).
enum class Rule {
    ours,     // our value
    together, // with the other fields of its group: ours when we changed any of them
    asSet,    // a list of strings: theirs without what we removed, then what we added
    byId,     // a list of objects with ids: merged element by element as records are
    counter,  // a count both sides only add to: ours + theirs - base
};

struct FieldRule {
    std::string_view key;
    Rule rule;
    int group = 0; // the fields of one group hold together; 0: none
};

// One row per field whose rule is not the one its shape gives: a field
// without a row (one added later, or a newer version's member) is merged as
// a set when it is a list of strings, by id when a list of objects with ids,
// else ours.
constexpr FieldRule kTaskFields[] = {
    {"status", Rule::together, 1},
    {"completedAt", Rule::together, 1},
    {"tags", Rule::asSet},
    {"blockedByTaskIDs", Rule::asSet},
    {"subtasks", Rule::byId},
    // The app, the focus app and the CLI each credit a session by adding to
    // these: both credits stay.
    {"trackedFocusSeconds", Rule::counter},
    {"completedPomodoros", Rule::counter},
};
constexpr FieldRule kSettingsFields[] = {
    {"workdayStartHour", Rule::together, 1},
    {"workdayEndHour", Rule::together, 1},
    {"miniPanelOriginX", Rule::together, 2},
    {"miniPanelOriginY", Rule::together, 2},
};
using FieldRules = std::span<const FieldRule>;

const FieldRule *ruleOf(FieldRules rules, std::string_view key)
{
    const auto row = std::find_if(rules.begin(), rules.end(), [key](const FieldRule &r) { return r.key == key; });
    return row == rules.end() ? nullptr : &*row;
}

// One list of records after another process wrote while our changes waited:
// theirs, with what we added, changed or removed since the file last held
// `base` on top. A record they removed that we did not touch stays removed;
// one only we changed is ours, one both changed is `both(base, mine,
// theirs)`. Records we put ahead of every older one stay ahead.
template <typename Record, typename IdOf, typename Both>
QList<Record> mergeRecords(const QList<Record> &base, const QList<Record> &mine, const QList<Record> &theirs,
                           IdOf idOf, Both both)
{
    using Id = std::decay_t<decltype(idOf(std::declval<const Record &>()))>;
    QHash<Id, qsizetype> inBase;
    QHash<Id, qsizetype> inMine;
    for (qsizetype i = 0; i < base.size(); ++i)
        inBase.insert(idOf(base[i]), i);
    for (qsizetype i = 0; i < mine.size(); ++i)
        inMine.insert(idOf(mine[i]), i);
    const auto ours = [&](const Record &r) {
        const auto b = inBase.constFind(idOf(r));
        return b == inBase.cend() || !(base[*b] == r);
    };
    QList<Record> merged;
    merged.reserve(std::max(mine.size(), theirs.size()));
    QSet<Id> placed;
    qsizetype lead = 0;
    while (lead < mine.size() && !inBase.contains(idOf(mine[lead])))
        ++lead;
    QSet<Id> inTheirs;
    for (const Record &t : theirs)
        inTheirs.insert(idOf(t));
    for (qsizetype i = 0; i < lead; ++i)
        if (!inTheirs.contains(idOf(mine[i])) && !placed.contains(idOf(mine[i]))) {
            merged.append(mine[i]);
            placed.insert(idOf(mine[i]));
        }
    for (const Record &t : theirs) {
        const Id id = idOf(t);
        if (placed.contains(id))
            continue;
        const auto m = inMine.constFind(id);
        const auto b = inBase.constFind(id);
        if (m == inMine.cend()) {
            if (b == inBase.cend())
                merged.append(t); // theirs alone
            // else: we removed it
        } else if (!ours(mine[*m])) {
            merged.append(t);
        } else if (b != inBase.cend() && !(base[*b] == t) && !(mine[*m] == t)) {
            merged.append(both(base[*b], mine[*m], t));
        } else {
            merged.append(mine[*m]);
        }
        placed.insert(id);
    }
    for (const Record &r : mine)
        if (!placed.contains(idOf(r)) && ours(r)) {
            merged.append(r);
            placed.insert(idOf(r));
        }
    return merged;
}

bool same(const Node *a, const Node *b)
{
    return a == b || (a && b && *a == *b);
}

QString elementId(const Node &element)
{
    const Node *id = element.find("id");
    return id ? QString::fromStdString(id->stringValue()) : QString();
}

// Every element an object with a text id of its own.
bool identified(const Node &list)
{
    QSet<QString> seen;
    for (const Node &e : list.elements()) {
        if (e.type() != Node::Type::Object)
            return false;
        const Node *id = e.find("id");
        if (!id || id->type() != Node::Type::String || seen.contains(elementId(e)))
            return false;
        seen.insert(elementId(e));
    }
    return true;
}

bool allStrings(const Node &list)
{
    return std::all_of(list.elements().cbegin(), list.elements().cend(),
                       [](const Node &e) { return e.type() == Node::Type::String; });
}

// Theirs without what we removed since `base`, then what we added.
Node mergeSet(const Node &base, const Node &mine, const Node &theirs)
{
    const auto holds = [](const Node &list, const Node &e) {
        return std::find(list.elements().cbegin(), list.elements().cend(), e) != list.elements().cend();
    };
    Node merged = Node::array(theirs.elements().size() + mine.elements().size());
    for (const Node &e : theirs.elements())
        if (!(holds(base, e) && !holds(mine, e)) && !holds(merged, e))
            merged.push(e);
    for (const Node &e : mine.elements())
        if (!holds(base, e) && !holds(merged, e))
            merged.push(e);
    return merged;
}

Node mergeObject(const Node &base, const Node &mine, const Node &theirs, FieldRules rules = {});

Node mergeById(const Node &base, const Node &mine, const Node &theirs)
{
    const auto list = [](const Node &n) { return QList<Node>(n.elements().cbegin(), n.elements().cend()); };
    const QList<Node> merged = mergeRecords(list(base), list(mine), list(theirs), elementId,
                                            [](const Node &b, const Node &m, const Node &t) { return mergeObject(b, m, t); });
    Node out = Node::array(size_t(merged.size()));
    for (const Node &e : merged)
        out.push(e);
    return out;
}

bool isNumber(const Node *n)
{
    return n && (n->type() == Node::Type::Integer || n->type() == Node::Type::Double);
}

double numberOf(const Node &n)
{
    return n.type() == Node::Type::Double ? n.doubleValue() : double(n.intValue());
}

// Both sides added to a count: the base once, and what each side added.
// Nothing when either side lowered it (a reset wins as ours) or a value is
// not a number.
std::optional<Node> addedUp(const Node *base, const Node &mine, const Node &theirs)
{
    if (!isNumber(base) || !isNumber(&mine) || !isNumber(&theirs))
        return std::nullopt;
    if (numberOf(mine) < numberOf(*base) || numberOf(theirs) < numberOf(*base))
        return std::nullopt;
    if (base->type() == Node::Type::Integer && mine.type() == Node::Type::Integer
        && theirs.type() == Node::Type::Integer) {
        qint64 sum = 0;
        if (__builtin_add_overflow(mine.intValue(), theirs.intValue() - base->intValue(), &sum))
            return std::nullopt;
        return Node(sum);
    }
    return Node(numberOf(mine) + (numberOf(theirs) - numberOf(*base)));
}

// The value of one field both sides may have changed, by its rule (none:
// the field has no row, and its shape decides); nothing: absent.
std::optional<Node> mergeValue(const Node *base, const Node *mine, const Node *theirs, std::optional<Rule> rule)
{
    const auto value = [](const Node *n) { return n ? std::optional<Node>(*n) : std::nullopt; };
    if (same(mine, base))
        return value(theirs);
    if (same(theirs, base) || !mine || !theirs)
        return value(mine);
    // Two equal counts each side reached on its own are two additions.
    if (rule == Rule::counter)
        if (std::optional<Node> sum = addedUp(base, *mine, *theirs))
            return sum;
    if (same(theirs, mine))
        return value(mine);
    if ((!rule || rule == Rule::asSet || rule == Rule::byId) && mine->type() == Node::Type::Array
        && theirs->type() == Node::Type::Array) {
        const Node none = Node::array();
        const Node &was = base && base->type() == Node::Type::Array ? *base : none;
        if (rule != Rule::byId && allStrings(was) && allStrings(*mine) && allStrings(*theirs))
            return mergeSet(was, *mine, *theirs);
        if (rule != Rule::asSet && identified(was) && identified(*mine) && identified(*theirs))
            return mergeById(was, *mine, *theirs);
    }
    return value(mine);
}

Node mergeObject(const Node &base, const Node &mine, const Node &theirs, FieldRules rules)
{
    const auto find = [](const Node &object, std::string_view key) {
        return object.type() == Node::Type::Object ? object.find(key) : nullptr;
    };
    // The groups we changed any field of.
    std::unordered_set<int> oursWhole;
    for (const FieldRule &row : rules)
        if (row.rule == Rule::together && !same(find(mine, row.key), find(base, row.key)))
            oursWhole.insert(row.group);
    Node merged = Node::object(std::max(mine.members().size(), theirs.members().size()));
    std::unordered_set<std::string_view> done;
    for (const Node *side : {&mine, &theirs, &base})
        for (const auto &member : side->members()) {
            const std::string &key = member.first;
            if (!done.insert(key).second)
                continue;
            const FieldRule *row = ruleOf(rules, key);
            std::optional<Node> value;
            if (row && row->rule == Rule::together) {
                if (const Node *n = find(oursWhole.contains(row->group) ? mine : theirs, key))
                    value = *n;
            } else {
                value = mergeValue(find(base, key), find(mine, key), find(theirs, key),
                                   row ? std::optional<Rule>(row->rule) : std::nullopt);
            }
            if (value)
                merged.set(key, std::move(*value));
        }
    return merged;
}

// The record merged over its JSON form and read back as the file would be.
// Ours whole should the form not be written (a value JSON cannot carry) or
// not be read back.
template <typename Record, typename Decode>
Record mergeFields(const Record &base, const Record &mine, const Record &theirs, FieldRules rules, Decode decode)
{
    try {
        const Node merged = mergeObject(Json::toNode(base), Json::toNode(mine), Json::toNode(theirs), rules);
        if (std::optional<Record> read = Json::decodeBytes(Json::writeBytes(merged, Json::compact()), decode))
            return std::move(*read);
    } catch (const Json::EncodeError &) {
    }
    return mine;
}

// A record of a list, merged over its JSON form.
template <typename Record>
Record mergeListed(const Record &base, const Record &mine, const Record &theirs, FieldRules rules = {})
{
    // Every key is written, so nothing falls back on the context.
    return mergeFields(base, mine, theirs, rules,
                       [](const Json::Value &v) { return Record::fromJson(v, RecordContext::at(QDateTime())); });
}

template <typename Record>
QList<Record> mergeRecordList(const QList<Record> &base, const QList<Record> &mine, const QList<Record> &theirs)
{
    return mergeRecords(
        base, mine, theirs, [](const Record &r) { return r.id; },
        [](const Record &b, const Record &m, const Record &t) { return WorkspaceMerge::mergeRecord(b, m, t); });
}

} // namespace

TaskWorkspaceSnapshot WorkspaceMerge::merge(const TaskWorkspaceSnapshot &base, const TaskWorkspaceSnapshot &mine,
                                            TaskWorkspaceSnapshot theirs)
{
    theirs.projects = mergeRecordList(base.projects, mine.projects, theirs.projects);
    theirs.tasks = mergeRecordList(base.tasks, mine.tasks, theirs.tasks);
    theirs.timeBlocks = mergeRecordList(base.timeBlocks, mine.timeBlocks, theirs.timeBlocks);
    if (!(mine.settings == base.settings)) {
        if (theirs.settings == base.settings || theirs.settings == mine.settings)
            theirs.settings = mine.settings;
        else
            theirs.settings = mergeRecord(base.settings, mine.settings, theirs.settings);
    }
    return theirs;
}

PelkTaskItem WorkspaceMerge::mergeRecord(const PelkTaskItem &base, const PelkTaskItem &mine, const PelkTaskItem &theirs)
{
    return mergeListed(base, mine, theirs, kTaskFields);
}

TaskProject WorkspaceMerge::mergeRecord(const TaskProject &base, const TaskProject &mine, const TaskProject &theirs)
{
    return mergeListed(base, mine, theirs);
}

TimeBlockSlot WorkspaceMerge::mergeRecord(const TimeBlockSlot &base, const TimeBlockSlot &mine,
                                          const TimeBlockSlot &theirs)
{
    return mergeListed(base, mine, theirs);
}

TaskWorkspaceSettings WorkspaceMerge::mergeRecord(const TaskWorkspaceSettings &base,
                                                  const TaskWorkspaceSettings &mine,
                                                  const TaskWorkspaceSettings &theirs)
{
    return mergeFields(base, mine, theirs, kSettingsFields,
                       [](const Json::Value &v) { return TaskWorkspaceSettings::fromJson(v); });
}
