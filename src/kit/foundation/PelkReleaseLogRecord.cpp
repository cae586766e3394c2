/*
 * Converts release log entries between JSON and records, and picks the text for a language.
 * decode() passes a line's parsed value to fromJson(), which starts from a default record and
 * overwrites what the JSON supplies; toJson() writes the same key names back. The summary and
 * detail lookups share one template, which falls back through related languages to the
 * untranslated field.
 */
#include "PelkReleaseLogRecord.h"

namespace {

// The variant whose text stands in when a regional one has none.
QStringView parentLanguage(QStringView code)
{
    // The fallback runs one way: pt-BR and zh-Hans have no parent here, so they go straight to
    // English.
    if (code == u"pt-PT")
        return u"pt-BR";
    if (code == u"zh-Hant")
        return u"zh-Hans";
    return {};
}

template <typename T>
T localized(const QMap<QString, T> &byLanguage, QStringView code, const T &base)
{
    // For pt-PT the keys tried are pt-PT, pt-BR and en. A code such as tr has no parent, so its
    // middle key is empty and skipped. Codes match exactly: "pt-pt" finds neither a pt-PT entry
    // nor the parent.
    for (QStringView key : {code, parentLanguage(code), QStringView(u"en")}) {
        if (key.isEmpty())
            continue;
        const auto it = byLanguage.constFind(key.toString());
        // An entry that is present but empty counts as missing, so a blank translation does not
        // hide a usable fallback.
        if (it != byLanguage.constEnd() && !it->isEmpty())
            return *it;
    }
    return base;
}

} // namespace

PelkReleaseLogRecord::PelkReleaseLogRecord(QString timestamp, QString app, QString fromVersion, QString toVersion,
                                           qint64 fromBuild, qint64 toBuild, QString bumpKind, QString section,
                                           QString summary, QStringList details, QMap<QString, QString> summaryI18n,
                                           QMap<QString, QStringList> detailsI18n, QString gitCommit)
    : timestamp(std::move(timestamp)), app(std::move(app)), fromVersion(std::move(fromVersion)),
      toVersion(std::move(toVersion)), fromBuild(fromBuild), toBuild(toBuild), bumpKind(std::move(bumpKind)),
      section(std::move(section)), summary(std::move(summary)), details(std::move(details)),
      summaryI18n(std::move(summaryI18n)), detailsI18n(std::move(detailsI18n)), gitCommit(std::move(gitCommit))
{
}

QString PelkReleaseLogRecord::id() const
{
    // Only these four fields take part, so two records for the same time stamp, application,
    // version and build share an id even when their section or summary differs.
    return timestamp + u'-' + app + u'-' + toVersion + u'-' + QString::number(toBuild);
}

QString PelkReleaseLogRecord::shortDate() const
{
    // left() returns a shorter text whole, so an empty time stamp gives an empty date.
    return timestamp.left(10);
}

QString PelkReleaseLogRecord::localizedSummary(QStringView languageCode) const
{
    return localized(summaryI18n, languageCode, summary);
}

QStringList PelkReleaseLogRecord::localizedDetails(QStringView languageCode) const
{
    return localized(detailsI18n, languageCode, details);
}

PelkReleaseLogRecord PelkReleaseLogRecord::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    PelkReleaseLogRecord r;
    // The default record's own values serve as fallbacks, which keeps the struct's member
    // initialisers the single place where defaults are set.
    r.timestamp = o.string("timestamp", r.timestamp);
    r.app = o.string("app", r.app);
    r.fromVersion = o.string("fromVersion", r.fromVersion);
    r.toVersion = o.string("toVersion", r.toVersion);
    r.fromBuild = o.integer("fromBuild", r.fromBuild);
    r.toBuild = o.integer("toBuild", r.toBuild);
    r.bumpKind = o.string("bumpKind", r.bumpKind);
    r.section = o.string("section", r.section);
    r.summary = o.string("summary", r.summary);
    r.details = o.stringList("details");
    if (auto map = o.get("summary_i18n")) {
        for (auto [code, text] : map->toObject())
            r.summaryI18n.insert(QString::fromUtf8(code.data(), qsizetype(code.size())), text.toString());
    }
    if (auto map = o.get("details_i18n")) {
        for (auto [code, lines] : map->toObject()) {
            // A language with an empty array is still stored, as an empty list; localized() later
            // passes over it.
            QStringList list;
            for (Json::Value line : lines.toArray())
                list.append(line.toString());
            r.detailsI18n.insert(QString::fromUtf8(code.data(), qsizetype(code.size())), list);
        }
    }
    r.gitCommit = o.string("gitCommit", r.gitCommit);
    return r;
}

std::optional<PelkReleaseLogRecord> PelkReleaseLogRecord::decode(const QByteArray &line)
{
    return Json::decodeBytes(line, [](const Json::Value &v) { return fromJson(v); });
}

Json::Node PelkReleaseLogRecord::toJson() const
{
    // Both language maps are written even when they have no entries, as objects without keys, and
    // fromJson() reads those back as empty maps.
    Json::Node summaries = Json::Node::object();
    for (auto it = summaryI18n.cbegin(); it != summaryI18n.cend(); ++it)
        summaries.set(it.key().toStdString(), it.value());
    Json::Node detailLists = Json::Node::object();
    for (auto it = detailsI18n.cbegin(); it != detailsI18n.cend(); ++it)
        detailLists.set(it.key().toStdString(), it.value());
    return Json::Node::object()
        .set("timestamp", timestamp)
        .set("app", app)
        .set("fromVersion", fromVersion)
        .set("toVersion", toVersion)
        .set("fromBuild", fromBuild)
        .set("toBuild", toBuild)
        .set("bumpKind", bumpKind)
        .set("section", section)
        .set("summary", summary)
        .set("details", details)
        .set("summary_i18n", std::move(summaries))
        .set("details_i18n", std::move(detailLists))
        .set("gitCommit", gitCommit);
}
