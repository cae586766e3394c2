#pragma once
// A file operation the system refused: which operation, on which path, and
// the system's own explanation.

#include <QString>

#include <stdexcept>

class PelkFileError : public std::runtime_error {
public:
    PelkFileError(QString operation, QString path, int errorNumber);

    QString operation() const { return m_operation; }
    QString path() const { return m_path; }
    // errno of the failed call (ENOENT, EACCES, EISDIR, ...).
    int errorNumber() const { return m_errno; }
    QString description() const { return QString::fromUtf8(what()); }

private:
    QString m_operation;
    QString m_path;
    int m_errno;
};
