/*
 * Converts catalogue JSON into packs and back. decode() parses the text and passes its root to
 * fromJson(), turning decoding exceptions into an empty result, while decodeFlat() reads the whole
 * document as a single table. Both forms share the same conversion of an object into a string map.
 */
#include "localization/PelkLocalizationPack.h"

namespace {

// The key is a view with its own length, so that length is passed on instead of relying on a
// terminator. When a key occurs twice, the later entry wins.
QMap<QString, QString> stringMap(const Json::Value &value)
{
    QMap<QString, QString> out;
    for (auto [key, entry] : value.toObject())
        out.insert(QString::fromUtf8(key.data(), qsizetype(key.size())), entry.toString());
    return out;
}

Json::Node mapNode(const QMap<QString, QString> &map)
{
    Json::Node n = Json::Node::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        n.set(it.key().toStdString(), Json::Node(it.value()));
    return n;
}

} // namespace

// An absent table stays empty, which callers cannot tell from one that is present but has no
// entries.
PelkLocalizationPack PelkLocalizationPack::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    PelkLocalizationPack p;
    p.code = o.string("code");
    p.nativeName = o.string("nativeName");
    p.englishName = o.string("englishName");
    p.isRTL = o.boolean("isRTL");
    if (auto s = o.get("strings"))
        p.strings = stringMap(*s);
    if (auto t = o.get("templates"))
        p.templates = stringMap(*t);
    return p;
}

// The document must stay alive until fromJson() has copied everything out. The error text is
// written only on failure and only if the caller passed a pointer.
std::optional<PelkLocalizationPack> PelkLocalizationPack::decode(const QByteArray &json, QString *error)
{
    Json::Document doc;
    if (!doc.parse(json)) {
        if (error)
            *error = doc.error();
        return std::nullopt;
    }
    try {
        return fromJson(doc.root());
    } catch (const Json::DecodeError &e) {
        if (error)
            *error = e.description();
    } catch (const simdjson::simdjson_error &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

std::optional<QMap<QString, QString>> PelkLocalizationPack::decodeFlat(const QByteArray &json)
{
    return Json::decodeBytes(json, [](const Json::Value &v) { return stringMap(v); });
}

Json::Node PelkLocalizationPack::toJson() const
{
    Json::Node n = Json::Node::object();
    n.set("code", Json::Node(code));
    n.set("nativeName", Json::Node(nativeName));
    n.set("englishName", Json::Node(englishName));
    n.set("isRTL", Json::Node(isRTL));
    n.set("strings", mapNode(strings));
    n.set("templates", mapNode(templates));
    return n;
}
