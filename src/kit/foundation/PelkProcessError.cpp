/*
 * Turns a failure into two texts: a sentence for the user from description(), and from what() a
 * fixed literal that needs no allocation.
 */
#include "PelkProcessError.h"

#include "PelkKitText.h"

QString PelkProcessError::description() const
{
    switch (m_kind) {
    case binaryNotFound:
        return pelkKitText(u"Required executable '" + m_name + u"' was not found.",
                           u"Gerekli '" + m_name + QString::fromUtf8("' aracı bulunamadı."));
    case nonZeroExit: {
        const QString trimmed = m_stderr.trimmed();
        // The child's own words win: "fatal: x\n" shows as "fatal: x", blank output with code 2 as
        // "Process exited with code 2."
        if (!trimmed.isEmpty())
            return trimmed;
        // The fallback sentence is English in every language.
        return u"Process exited with code " + QString::number(m_code) + u'.';
    }
    case cancelled:
        return pelkKitText(QStringLiteral("Operation cancelled."), QString::fromUtf8("İşlem iptal edildi."));
    }
    return {};
}

const char *PelkProcessError::what() const noexcept
{
    switch (m_kind) {
    case binaryNotFound:
        return "PelkProcessError.binaryNotFound";
    case nonZeroExit:
        return "PelkProcessError.nonZeroExit";
    case cancelled:
        return "PelkProcessError.cancelled";
    }
    return "PelkProcessError";
}
