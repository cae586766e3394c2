/*
 * Each environment change goes through one method that logs the earlier value, and the destructor
 * replays that log backwards, so a test may override the same variable repeatedly and it still
 * ends with the value it had at first.
 */
#include "CreditsTestSupport.h"

#include "localization/PelkLanguage.h"
#include "localization/PelkUserDefaults.h"

#include <QSettings>

namespace PelkTest {

CreditsSandbox::CreditsSandbox()
{
    for (const char *name : {"QUESPOON_ACCOUNT_DIR", "QUESPOSEO_ACCOUNT_DIR", "QUESPOON_API_URL"})
        setEnvironment(name, std::nullopt);
    PelkLanguage::setEnvironment({m_dir.filePath(QStringLiteral("defaults.ini")), [] { return QStringList{"en-US"}; }});
}

CreditsSandbox::~CreditsSandbox()
{
    PelkLanguage::setEnvironment({});
    // Newest first: for a variable changed twice, the log holds the original and then the first
    // override, and only a backward walk ends on the original.
    for (auto it = m_savedEnvironment.crbegin(); it != m_savedEnvironment.crend(); ++it) {
        if (it->second)
            qputenv(it->first.constData(), *it->second);
        else
            qunsetenv(it->first.constData());
    }
}

void CreditsSandbox::setEnvironment(const char *name, const std::optional<QByteArray> &value)
{
    // Has to run before the write below; nullopt means unset, which differs from set but empty.
    m_savedEnvironment.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

void CreditsSandbox::setDefault(const QString &key, const QVariant &value)
{
    auto defaults = PelkUserDefaults::open();
    defaults->setValue(key, value);
    defaults->sync();
}

} // namespace PelkTest
