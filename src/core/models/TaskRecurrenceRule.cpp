/*
 * Turns a repeat rule into English and Turkish labels and into and out of its one-key JSON object.
 * The kind is the index into the name and label tables, so their order has to follow the enum.
 * customDays is the exception: it has a stored name but no label row, and its label is built from
 * the day count.
 */
#include "TaskRecurrenceRule.h"

#include "json/JsonNodeBuilder.h"
#include "models/EnumText.h"

namespace {
// These are also the stored keys, so renaming or reordering an entry changes what saved documents
// mean.
const char *const kNames[] = {"none", "daily", "weekdays", "weekly", "biweekly", "monthly", "customDays"};
const char *const kEN[] = {"No Repeat", "Daily", "Weekdays (Mon–Fri)", "Weekly", "Every 2 Weeks", "Monthly"};
const char *const kTR[] = {"Tekrarsız", "Her Gün", "Hafta İçi (Pzt–Cum)", "Her Hafta", "2 Haftada Bir", "Her Ay"};

// Zero and negative intervals are shown as 1; the stored value never changes.
QString shownDays(qint64 n)
{
    return QString::number(n >= 2 ? n : 1);
}
} // namespace

QString TaskRecurrenceRule::labelEN() const
{
    // customDays is 6 and the label tables end at index 5, so this test must come before the
    // lookup.
    if (m_kind == customDays)
        return QStringLiteral("Every ") + shownDays(m_days) + QStringLiteral(" Days");
    return QString::fromUtf8(kEN[m_kind]);
}

QString TaskRecurrenceRule::labelTR() const
{
    if (m_kind == customDays)
        return QStringLiteral("Her ") + shownDays(m_days) + QString::fromUtf8(" Günde Bir");
    return QString::fromUtf8(kTR[m_kind]);
}

QList<TaskRecurrenceRule> TaskRecurrenceRule::standardCases()
{
    return {none, daily, weekdays, weekly, biweekly, monthly};
}

Json::Node TaskRecurrenceRule::toJson() const
{
    return Json::toNode(*this);
}

void TaskRecurrenceRule::writeJson(Json::Sink &sink) const
{
    sink.beginObject();
    sink.key(kNames[m_kind]);
    sink.beginObject();
    if (m_kind == customDays)
        sink.member("_0", m_days);
    sink.endObject();
    sink.endObject();
}

TaskRecurrenceRule TaskRecurrenceRule::fromJson(const Json::Value &value)
{
    const Json::Object obj = value.toObject();
    int found = -1;
    Json::Value inner;
    // Unknown keys are passed over: {"weekly":{},"x":{}} counts 1 and decodes as weekly, while {}
    // counts 0 and {"daily":{},"weekly":{}} counts 2, and both throw.
    int recognised = 0;
    for (auto [key, v] : obj) {
        for (int i = 0; i < int(std::size(kNames)); ++i) {
            if (key == kNames[i]) {
                ++recognised;
                found = i;
                inner = v;
            }
        }
    }
    if (recognised != 1)
        throw Json::DecodeError(Json::DecodeError::Kind::TypeMismatch, kInvalidKeyCount);
    const Json::Object payload = inner.toObject();
    if (found == customDays)
        return every(payload.requireInteger("_0"));
    return TaskRecurrenceRule(Kind(found));
}
