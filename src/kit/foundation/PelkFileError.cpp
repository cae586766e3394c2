/*
 * Composes the exception's text from the operation, the quoted path and the message for the errno.
 */
#include "PelkFileError.h"

#include <system_error>

namespace {

std::string describe(const QString &operation, const QString &path, int errorNumber)
{
    return QString(operation + u" \u201C" + path + u"\u201D: ").toStdString()
           + std::error_code(errorNumber, std::generic_category()).message();
}

} // namespace

// The base class is initialised first, so describe() reads both strings before they are moved
// away.
PelkFileError::PelkFileError(QString operation, QString path, int errorNumber)
    : std::runtime_error(describe(operation, path, errorNumber)), m_operation(std::move(operation)),
      m_path(std::move(path)), m_errno(errorNumber)
{
}
