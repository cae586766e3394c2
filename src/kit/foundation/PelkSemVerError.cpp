/*
 * Builds the errors for refused versions and transitions and words their messages. The factories
 * all go through one private constructor, which formats the message once and stores it for what().
 */
#include "PelkSemVerError.h"

PelkSemVerError::PelkSemVerError(Kind kind, QString from, QString to, PelkVersionBumpKind expected)
    : m_kind(kind), m_from(std::move(from)), m_to(std::move(to)), m_expected(expected)
{
    // This has to follow the member initialisers, since errorDescription() reads them. The stored
    // text is UTF-8.
    m_what = errorDescription().toStdString();
}

PelkSemVerError PelkSemVerError::invalidFormat(const QString &text)
{
    // The empty second text and the build kind are fillers; for this error only the rejected text
    // carries meaning.
    return PelkSemVerError(Kind::invalidFormat, text, QString(), PelkVersionBumpKind::build);
}

PelkSemVerError PelkSemVerError::downgradeNotAllowed(const QString &from, const QString &to)
{
    return PelkSemVerError(Kind::downgradeNotAllowed, from, to, PelkVersionBumpKind::build);
}

PelkSemVerError PelkSemVerError::multiStepJumpBlocked(const QString &from, const QString &to)
{
    return PelkSemVerError(Kind::multiStepJumpBlocked, from, to, PelkVersionBumpKind::build);
}

PelkSemVerError PelkSemVerError::unexpectedBumpKind(PelkVersionBumpKind expected, const QString &from, const QString &to)
{
    return PelkSemVerError(Kind::unexpectedBumpKind, from, to, expected);
}

QString PelkSemVerError::errorDescription() const
{
    switch (m_kind) {
    case Kind::invalidFormat:
        return u"Invalid SemVer 2.0.0 string: '" + m_from + u"' (expected MAJOR.MINOR.PATCH).";
    case Kind::downgradeNotAllowed:
        return u"Version downgrade blocked: " + m_from + u" -> " + m_to + u'.';
    case Kind::multiStepJumpBlocked:
        return u"Multi-step version jump blocked by QuespoOn policy: " + m_from + u" -> " + m_to
               + u". Only +1 increments are permitted.";
    case Kind::unexpectedBumpKind:
        // Handled by the return after the switch, so the function yields a text on every path.
        break;
    }
    return u"Transition " + m_from + u" -> " + m_to + u" does not match requested '" + m_expected.rawValue()
           + u"' bump.";
}
