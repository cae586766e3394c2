#include "SystemErrorText.h"

#include <cerrno>
#include <cstring>

namespace SystemErrorText {

QString english(int code)
{
    // Never strerror: it follows the locale, and would put a German or
    // French reason inside an English sentence.
    if (const char *text = ::strerrordesc_np(code))
        return QString::fromUtf8(text);
    return QStringLiteral("Unknown error ") + QString::number(code);
}

} // namespace SystemErrorText
