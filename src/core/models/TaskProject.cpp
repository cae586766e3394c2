/*
 * Decodes, encodes and hashes projects. Decoding fills gaps with defaults, passes the values
 * through the constructor so that the rate rule applies to stored data too, then attaches the
 * members it did not recognise. Encoding hands those members back to the sink, so a read and write
 * cycle keeps them.
 */
#include "TaskProject.h"

#include "json/JsonNodeBuilder.h"
#include "models/RecordJson.h"

#include <QHashFunctions>

#include <cmath>
#include <limits>

namespace {

double rateOrZero(double rate)
{
    // Testing for >= 0 instead of < 0 is what catches NaN, since every ordered comparison with NaN
    // is false: -5 and NaN both give 0, 90 stays 90.
    return rate >= 0 ? rate : 0.0;   // false for NaN too
}

} // namespace

TaskProject::TaskProject(QUuid id_, QString name_, QString summary_, quint32 colorHex_, QString symbolName_,
                         bool isBillable_, double hourlyRate_, FocusCategory focusCategory_,
                         QString linkedBundleContains_, QString linkedTitleContains_, bool isArchived_,
                         QDateTime createdAt_)
    : id(id_)
    , name(std::move(name_))
    , summary(std::move(summary_))
    , colorHex(colorHex_)
    , symbolName(std::move(symbolName_))
    , isBillable(isBillable_)
    , hourlyRate(rateOrZero(hourlyRate_))
    , focusCategory(focusCategory_)
    , linkedBundleContains(std::move(linkedBundleContains_))
    , linkedTitleContains(std::move(linkedTitleContains_))
    , isArchived(isArchived_)
    , createdAt(std::move(createdAt_))
{
}

TaskProject TaskProject::fromJson(const Json::Value &value, const RecordContext &context)
{
    // The enumerators are indexes into kKeys, so both lists must keep the same order: Rate is 6
    // and kKeys[6] is "hourlyRate".
    enum Key { Id, Name, Summary, Color, Symbol, Billable, Rate, Category, Bundle, TitlePattern, Archived, Created };
    static constexpr std::array<std::string_view, 12> kKeys{
        "id", "name", "summary", "colorHex", "symbolName", "isBillable", "hourlyRate", "focusCategory",
        "linkedBundleContains", "linkedTitleContains", "isArchived", "createdAt"};
    const RecordJson::Fields<12> f(value, kKeys);
    // A project stored without an id gets a new one at each decode, so with random identifiers
    // reading the same text twice yields two unequal projects.
    const QUuid id = f.idOrNew(Id, context);
    QString name = f.string(Name, QStringLiteral("Project"));
    QString summary = f.string(Summary);
    quint32 color = 0x5CC4FF;
    if (f.get(Color)) {
        // The range check runs inside decode() so that its error also carries the key and the
        // original text. 4294967295 is accepted, 4294967296 throws; a missing or null colour never
        // gets here and keeps the default.
        color = f.decode(Color, [](const Json::Value &v) {
            // An integer that fits 32 unsigned bits; -1, 1.5 or text fail.
            const qint64 c = v.toInteger();
            if (c < 0 || c > qint64(std::numeric_limits<quint32>::max()))
                throw Json::DecodeError(Json::DecodeError::Kind::DataCorrupted,
                                        "Parsed JSON number <" + std::to_string(c) + "> does not fit in UInt32.");
            return quint32(c);
        });
    }
    QString symbol = f.string(Symbol, QStringLiteral("folder.fill"));
    const bool billable = f.boolean(Billable, true);
    const double rate = f.number(Rate, 90);
    const FocusCategory category = f.enumeration<FocusCategory>(Category, FocusCategory::deepWork, "FocusCategory");
    QString bundle = f.string(Bundle);
    QString titlePattern = f.string(TitlePattern);
    const bool archived = f.boolean(Archived, false);
    // Takes the context's reading time when absent, so a fixed context gives a repeatable result.
    QDateTime createdAt = f.date(Created, context.now);
    TaskProject decoded(id, std::move(name), std::move(summary), color, std::move(symbol), billable, rate, category,
                       std::move(bundle), std::move(titlePattern), archived, std::move(createdAt));
    // The constructor has no parameter for these, so they are set afterwards; without this line
    // the next save would drop them.
    decoded.unknownMembers = f.unknown();
    return decoded;
}

Json::Node TaskProject::toJson() const
{
    return Json::toNode(*this);
}

void TaskProject::writeJson(Json::Sink &sink) const
{
    sink.beginObject(unknownMembers);
    // Widened to a signed 64-bit integer, which holds every quint32 value without turning large
    // ones negative; fromJson reads it back through the same type.
    sink.member("colorHex", qint64(colorHex));
    sink.member("createdAt", createdAt);
    sink.member("focusCategory", RecordJson::rawText(focusCategory));
    sink.member("hourlyRate", hourlyRate);
    sink.member("id", id);
    sink.member("isArchived", isArchived);
    sink.member("isBillable", isBillable);
    sink.member("linkedBundleContains", linkedBundleContains);
    sink.member("linkedTitleContains", linkedTitleContains);
    sink.member("name", name);
    sink.member("summary", summary);
    sink.member("symbolName", symbolName);
    sink.endObject();
}

size_t qHash(const TaskProject &p, size_t seed)
{
    // unknownMembers takes part in operator== but not in the hash. Equal projects still hash
    // alike, as QHash requires; projects differing only there merely collide.
    return qHashMulti(seed, p.id, p.name, p.summary, p.colorHex, p.symbolName, p.isBillable, p.hourlyRate,
                      int(p.focusCategory.value), p.linkedBundleContains, p.linkedTitleContains, p.isArchived,
                      p.createdAt);
}
