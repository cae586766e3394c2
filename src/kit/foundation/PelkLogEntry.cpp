/*
 * Turns a log entry into a JSON line and back, and into a plain text line. appendJsonLine() adds
 * to the caller's string, so many entries can share one buffer, and jsonLine() wraps it for a
 * single entry.
 */
#include "PelkLogEntry.h"

#include "json/Json.h"

namespace {

void appendMember(std::string &out, const char *key, const QString &value, bool first = false)
{
    // The comma goes before each member but the first, so none trails at the end.
    if (!first)
        out.push_back(',');
    out.push_back('"');
    // Keys are appended unescaped, so they must be literals without quotes or backslashes.
    out.append(key);
    out.append("\":");
    const QByteArray utf8 = value.toUtf8();
    Json::appendEscaped(out, std::string_view(utf8.constData(), size_t(utf8.size())));
}

} // namespace

void PelkLogEntry::appendJsonLine(std::string &out) const
{
    // Keys in sorted order, as the file format fixes them.
    out.push_back('{');
    appendMember(out, "build", build, true);
    appendMember(out, "category", category);
    appendMember(out, "id", id);
    appendMember(out, "level", level.rawValue());
    appendMember(out, "message", message);
    appendMember(out, "timestamp", timestamp);
    appendMember(out, "version", version);
    out.append("}\n");
}

QByteArray PelkLogEntry::jsonLine() const
{
    std::string out;
    appendJsonLine(out);
    return QByteArray(out.data(), qsizetype(out.size()));
}

std::optional<PelkLogEntry> PelkLogEntry::decode(QByteArrayView line)
{
    return Json::decodeBytes(line.toByteArray(), [](const Json::Value &v) {
        const Json::Object o = v.toObject();
        return PelkLogEntry(o.requireString("id"), o.requireString("timestamp"),
                            o.requireEnumeration<PelkLogLevel>("level", "PelkLogLevel"), o.requireString("category"),
                            o.requireString("message"), o.requireString("version"), o.requireString("build"));
    });
}

QString PelkLogEntry::plainTextLine() const
{
    // The message is not escaped here, so a line feed inside it starts a new line in the output.
    return u'[' + timestamp + u"] [" + level.label() + u"] [v" + version + u'#' + build + u"] [" + category + u"] "
           + message;
}
