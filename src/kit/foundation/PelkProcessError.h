#pragma once
// Failures a caller of the process runner reports to the user. The runner
// itself raises only `cancelled`; a child that cannot be started surfaces as
// the platform's own std::system_error.

#include <QString>

#include <exception>

class PelkProcessError : public std::exception {
public:
    enum Kind { binaryNotFound, nonZeroExit, cancelled };

    static PelkProcessError makeBinaryNotFound(const QString &name) { return PelkProcessError(binaryNotFound, name, 0, {}); }
    static PelkProcessError makeNonZeroExit(qint32 code, const QString &stderrText) { return PelkProcessError(nonZeroExit, {}, code, stderrText); }
    static PelkProcessError makeCancelled() { return PelkProcessError(cancelled, {}, 0, {}); }

    Kind kind() const { return m_kind; }
    QString name() const { return m_name; }
    qint32 code() const { return m_code; }
    QString stderrText() const { return m_stderr; }

    // The user-facing text in the current interface language.
    QString description() const;
    const char *what() const noexcept override;

    bool operator==(const PelkProcessError &other) const
    {
        return m_kind == other.m_kind && m_name == other.m_name && m_code == other.m_code && m_stderr == other.m_stderr;
    }

private:
    PelkProcessError(Kind kind, QString name, qint32 code, QString stderrText)
        : m_kind(kind), m_name(std::move(name)), m_code(code), m_stderr(std::move(stderrText)) {}

    Kind m_kind;
    QString m_name;
    qint32 m_code;
    QString m_stderr;
};
