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
using KeyGroup = std::array<std::string_view, 2>;

// Keys whose values only hold together (see the header).
constexpr std::array<KeyGroup, 1> kTaskGroups{{{"status", "completedAt"}}};
constexpr std::array<KeyGroup, 2> kSettingsGroups{{{"workdayStartHour", "workdayEndHour"},
                                                    {"miniPanelOriginX", "miniPanelOriginY"}}};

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

Node mergeObject(const Node &base, const Node &mine, const Node &theirs, std::span<const KeyGroup> groups = {});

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

// The value of one field both sides may have changed; nothing: absent.
std::optional<Node> mergeValue(const Node *base, const Node *mine, const Node *theirs)
{
    const auto value = [](const Node *n) { return n ? std::optional<Node>(*n) : std::nullopt; };
    if (same(mine, base))
        return value(theirs);
    if (same(theirs, base) || same(theirs, mine) || !mine || !theirs)
        return value(mine);
    if (mine->type() == Node::Type::Array && theirs->type() == Node::Type::Array) {
        const Node none = Node::array();
        const Node &was = base && base->type() == Node::Type::Array ? *base : none;
        if (allStrings(was) && allStrings(*mine) && allStrings(*theirs))
            return mergeSet(was, *mine, *theirs);
        if (identified(was) && identified(*mine) && identified(*theirs))
            return mergeById(was, *mine, *theirs);
    }
    return value(mine);
}

Node mergeObject(const Node &base, const Node &mine, const Node &theirs, std::span<const KeyGroup> groups)
{
    const auto find = [](const Node &object, std::string_view key) {
        return object.type() == Node::Type::Object ? object.find(key) : nullptr;
    };
    std::unordered_set<std::string_view> grouped;
    std::unordered_set<std::string_view> ourGroupKeys;
    for (const KeyGroup &group : groups) {
        const bool ours = std::any_of(group.cbegin(), group.cend(),
                                      [&](std::string_view k) { return !same(find(mine, k), find(base, k)); });
        for (std::string_view k : group) {
            grouped.insert(k);
            if (ours)
                ourGroupKeys.insert(k);
        }
    }
    Node merged = Node::object(std::max(mine.members().size(), theirs.members().size()));
    std::unordered_set<std::string_view> done;
    for (const Node *side : {&mine, &theirs, &base})
        for (const auto &member : side->members()) {
            const std::string &key = member.first;
            if (!done.insert(key).second)
                continue;
            std::optional<Node> value;
            if (grouped.contains(key)) {
                const Node *n = find(ourGroupKeys.contains(key) ? mine : theirs, key);
                if (n)
                    value = *n;
            } else {
                value = mergeValue(find(base, key), find(mine, key), find(theirs, key));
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
Record mergeFields(const Record &base, const Record &mine, const Record &theirs, std::span<const KeyGroup> groups,
                   Decode decode)
{
    try {
        const Node merged = mergeObject(Json::toNode(base), Json::toNode(mine), Json::toNode(theirs), groups);
        if (std::optional<Record> read = Json::decodeBytes(Json::writeBytes(merged, Json::compact()), decode))
            return std::move(*read);
    } catch (const Json::EncodeError &) {
    }
    return mine;
}

// A record of a list, merged over its JSON form.
template <typename Record>
Record mergeListed(const Record &base, const Record &mine, const Record &theirs, std::span<const KeyGroup> groups = {})
{
    // Every key is written, so nothing falls back on the context.
    return mergeFields(base, mine, theirs, groups,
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
    return mergeListed(base, mine, theirs, kTaskGroups);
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
    return mergeFields(base, mine, theirs, kSettingsGroups,
                       [](const Json::Value &v) { return TaskWorkspaceSettings::fromJson(v); });
}
