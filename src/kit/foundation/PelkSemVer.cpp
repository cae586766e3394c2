/*
 * Parses, bumps and serialises three-part versions and checks the step from one to the next. Text
 * goes through component() piece by piece, and parsed text and JSON both end in the constructor
 * that turns negatives into 0. validateTransition() uses exactBump() instead of bumped(), because
 * bumped() stays put at the 64-bit maximum and would make such a version look like its own
 * successor.
 */
#include "PelkSemVer.h"

#include "PelkSemVerError.h"

#include <limits>

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();

// A whole piece as a decimal integer with at most one leading sign, within
// 64 bits and not negative ("-0" is zero, so it passes).
std::optional<qint64> component(QStringView piece)
{
    if (piece.isEmpty())
        return std::nullopt;
    bool negative = false;
    // Only one sign is taken off: in "+-1" the "-" then fails the digit test, and a lone "+"
    // leaves an empty piece, refused below.
    if (piece.front() == u'+' || piece.front() == u'-') {
        negative = piece.front() == u'-';
        piece = piece.mid(1);
    }
    if (piece.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    // Overflow is tested before multiplying. The maximum is 9223372036854775807, so a value of
    // 922337203685477580 still accepts the digit 7, as (max - 7) / 10 equals it, but with 8 the
    // limit drops to 922337203685477579 and the piece is refused. Leading zeros add nothing, so
    // "01" reads as 1.
    for (QChar c : piece) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Negative values may reach one further, but they are refused anyway
        // unless they are zero.
        if (value > (kMax - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

qint64 plusOne(qint64 v)
{
    return v == kMax ? v : v + 1;
}

// The bump when every incremented component has a successor.
std::optional<PelkSemVer> exactBump(const PelkSemVer &v, PelkVersionBumpKind kind)
{
    switch (kind) {
    // A build bump leaves the three components alone, so the one transition accepted for this kind
    // is from a version to itself.
    case PelkVersionBumpKind::build:
        return v;
    case PelkVersionBumpKind::patch:
        if (v.patch == kMax)
            return std::nullopt;
        break;
    case PelkVersionBumpKind::minor:
        if (v.minor == kMax)
            return std::nullopt;
        break;
    case PelkVersionBumpKind::major:
        if (v.major == kMax)
            return std::nullopt;
        break;
    }
    return v.bumped(kind);
}

} // namespace

PelkSemVer::PelkSemVer(qint64 major, qint64 minor, qint64 patch)
    : major(major < 0 ? 0 : major), minor(minor < 0 ? 0 : minor), patch(patch < 0 ? 0 : patch)
{
}

std::optional<PelkSemVer> PelkSemVer::parsing(const QString &text)
{
    QStringView rest = QStringView(text).trimmed();
    // The prefix goes after the trim and only once, so "vv1.2.3" and "v 1.2.3" both fail in
    // component().
    if (!rest.isEmpty() && (rest.front() == u'v' || rest.front() == u'V'))
        rest = rest.mid(1);
    // Empty parts are kept so that "1..3" still counts as three pieces and is refused for its
    // empty middle one, instead of shrinking to two.
    const auto pieces = rest.split(u'.', Qt::KeepEmptyParts);
    if (pieces.size() != 3)
        return std::nullopt;
    const auto major = component(pieces[0]);
    const auto minor = component(pieces[1]);
    const auto patch = component(pieces[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    return PelkSemVer(*major, *minor, *patch);
}

PelkSemVer PelkSemVer::parse(const QString &text)
{
    if (auto v = parsing(text))
        return *v;
    throw PelkSemVerError::invalidFormat(text);
}

// Raising a component resets those to its right: 1.4.7 becomes 1.4.8 for patch, 1.5.0 for minor
// and 2.0.0 for major.
PelkSemVer PelkSemVer::bumped(PelkVersionBumpKind kind) const
{
    switch (kind) {
    case PelkVersionBumpKind::build:
        break;
    case PelkVersionBumpKind::patch:
        return PelkSemVer(major, minor, plusOne(patch));
    case PelkVersionBumpKind::minor:
        return PelkSemVer(major, plusOne(minor), 0);
    case PelkVersionBumpKind::major:
        return PelkSemVer(plusOne(major), 0, 0);
    }
    return *this;
}

void PelkSemVer::validateTransition(const PelkSemVer &from, const PelkSemVer &to, PelkVersionBumpKind kind)
{
    // Versions compare by major, then minor, then patch, so 2.0.0 to 1.9.9 is a downgrade. Equal
    // versions pass this test.
    if (to < from)
        throw PelkSemVerError::downgradeNotAllowed(from.description(), to.description());
    if (exactBump(from, kind) == to)
        return;
    // Both sides are non-negative, so these differences cannot overflow.
    const bool multiStep = to.major != from.major   ? to.major - from.major >= 2
                           : to.minor != from.minor ? to.minor - from.minor >= 2
                                                    : to.patch - from.patch >= 2;
    // Only the highest component that differs is measured. 1.2.3 to 1.4.0 moves minor by 2 and is
    // blocked here; 1.2.3 to 1.3.1 moves it by 1 and falls through to the error below.
    if (multiStep)
        throw PelkSemVerError::multiStepJumpBlocked(from.description(), to.description());
    // Equal versions also end here unless the kind is build.
    throw PelkSemVerError::unexpectedBumpKind(kind, from.description(), to.description());
}

QString PelkSemVer::description() const
{
    return QString::number(major) + u'.' + QString::number(minor) + u'.' + QString::number(patch);
}

Json::Node PelkSemVer::toJson() const
{
    return Json::Node::object().set("major", major).set("minor", minor).set("patch", patch);
}

PelkSemVer PelkSemVer::fromJson(const Json::Value &value)
{
    const Json::Object o = value.toObject();
    // Unlike parsing(), which returns nothing for "-1.0.0", a negative number here becomes 0 in
    // the constructor.
    return PelkSemVer(o.requireInteger("major"), o.requireInteger("minor"), o.requireInteger("patch"));
}
