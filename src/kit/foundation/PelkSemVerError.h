/*
 * Carries the kind of refusal together with the texts involved, so a catcher can branch on kind()
 * and still has a finished message in what(). The constructor is private, so new errors are made
 * through the static factories.
 */
#pragma once
// Why a version text or a release transition was refused. English only.

#include "PelkVersionBumpKind.h"

#include <QString>

#include <exception>
#include <string>

class PelkSemVerError : public std::exception {
public:
    // PelkSemVer::parse() throws the first; validateTransition() tests for the other three in the
    // order listed.
    enum class Kind { invalidFormat, downgradeNotAllowed, multiStepJumpBlocked, unexpectedBumpKind };

    static PelkSemVerError invalidFormat(const QString &text);
    static PelkSemVerError downgradeNotAllowed(const QString &from, const QString &to);
    static PelkSemVerError multiStepJumpBlocked(const QString &from, const QString &to);
    static PelkSemVerError unexpectedBumpKind(PelkVersionBumpKind expected, const QString &from, const QString &to);

    Kind kind() const { return m_kind; }
    // The rejected text (invalidFormat) or the version texts of the transition.
    QString text() const { return m_from; }
    QString from() const { return m_from; }
    // Empty for invalidFormat, which has a single text.
    QString to() const { return m_to; }
    // Meaningful for unexpectedBumpKind only; the other factories store build as a filler.
    PelkVersionBumpKind expected() const { return m_expected; }

    QString errorDescription() const;
    const char *what() const noexcept override { return m_what.c_str(); }

    friend bool operator==(const PelkSemVerError &a, const PelkSemVerError &b)
    {
        // The expected kind counts only where it was really given, and m_what is left out because
        // it derives from the other members.
        return a.m_kind == b.m_kind && a.m_from == b.m_from && a.m_to == b.m_to
               && (a.m_kind != Kind::unexpectedBumpKind || a.m_expected == b.m_expected);
    }

private:
    PelkSemVerError(Kind kind, QString from, QString to, PelkVersionBumpKind expected);

    Kind m_kind;
    QString m_from;
    QString m_to;
    PelkVersionBumpKind m_expected;
    // Stored because what() is noexcept and returns a pointer that must outlive the call.
    std::string m_what;
};
