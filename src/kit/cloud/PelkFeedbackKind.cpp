/*
 * Keeps each kind's wire value, symbol name and two titles in one table, which the accessors index
 * by the enum value and fromRaw() searches in the other direction.
 */
#include "PelkFeedbackKind.h"

#include "localization/PelkLocalizationStore.h"

namespace {

struct KindRow {
    const char16_t *raw;
    const char16_t *symbol;
    const char16_t *titleEN;
    const char16_t *titleTR;
};

// Row order must match the order of Case, because row() indexes by it and fromRaw() casts the
// index back: "new_app" sits at index 2, the value of newApp. Swapped rows would still compile but
// send the wrong type.
constexpr KindRow rows[] = {
    {u"bug", u"ladybug.fill", u"Bug Report", u"Hata Bildirimi"},
    {u"feature", u"sparkles", u"Feature & Improvement", u"Özellik & İyileştirme"},
    {u"new_app", u"lightbulb.fill", u"New App Idea", u"Yeni Program Fikri"},
    {u"general", u"bubble.left.and.bubble.right.fill", u"General Feedback", u"Genel Görüş"},
};

const KindRow &row(PelkFeedbackKind kind)
{
    return rows[int(kind.value)];
}

} // namespace

QString PelkFeedbackKind::rawValue() const
{
    return QString::fromUtf16(row(*this).raw);
}

QString PelkFeedbackKind::symbolName() const
{
    return QString::fromUtf16(row(*this).symbol);
}

QString PelkFeedbackKind::title(PelkLanguage language) const
{
    return pelkText(QString::fromUtf16(row(*this).titleEN), QString::fromUtf16(row(*this).titleTR), language);
}

std::optional<PelkFeedbackKind> PelkFeedbackKind::fromRaw(QStringView text)
{
    for (int i = 0; i < int(std::size(rows)); ++i)
        if (text == QStringView(rows[i].raw))
            return PelkFeedbackKind(Case(i));
    return std::nullopt;
}

QList<PelkFeedbackKind> PelkFeedbackKind::allCases()
{
    return {bug, feature, newApp, general};
}
