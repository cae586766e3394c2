/*
 * Holds a program's dictionary and resource root, and keeps one process-wide bundle behind a
 * mutex. main() hands out a copy, so a later setMain() leaves bundles already obtained unchanged.
 * The built-in root comes from builtInResourceRoot(), which registers the compiled-in resources
 * before it returns their path.
 */
#include "PelkBundle.h"

#include <QFileInfo>

#include <mutex>

// Resources of a static library are only linked in when something refers to
// their initialiser; this function is that reference. It must live outside
// any namespace.
static void initKitResources()
{
    Q_INIT_RESOURCE(foundation_resources);
}

namespace {

std::mutex &mainMutex()
{
    // Built on first use, so it is ready even for a call made while other files' statics are still
    // being initialised.
    static std::mutex m;
    return m;
}

std::optional<PelkBundle> &registeredMain()
{
    static std::optional<PelkBundle> bundle;
    return bundle;
}

} // namespace

QString PelkBundle::builtInResourceRoot()
{
    // The initialiser of a local static runs once, even when several threads arrive together.
    static const bool initialised = [] {
        initKitResources();
        return true;
    }();
    Q_UNUSED(initialised);
    return QStringLiteral(":/bundle");
}

PelkBundle::PelkBundle(QVariantMap infoDictionary, QString resourceRoot)
    : m_info(std::move(infoDictionary)), m_resourceRoot(std::move(resourceRoot))
{
}

PelkBundle PelkBundle::forVersion(const QString &shortVersion, const QString &buildNumber, const QString &resourceRoot)
{
    QVariantMap info;
    info.insert(QLatin1String(shortVersionKey), shortVersion);
    info.insert(QLatin1String(versionKey), buildNumber);
    return PelkBundle(std::move(info), resourceRoot);
}

PelkBundle PelkBundle::main()
{
    {
        std::lock_guard lock(mainMutex());
        // The returned copy is complete before the guard unlocks, so setMain() cannot change the
        // bundle halfway through it.
        if (registeredMain())
            return *registeredMain();
    }
    return PelkBundle();
}

void PelkBundle::setMain(const PelkBundle &bundle)
{
    std::lock_guard lock(mainMutex());
    registeredMain() = bundle;
}

std::optional<QString> PelkBundle::resourcePath(const QString &name, const QString &extension) const
{
    if (m_resourceRoot.isEmpty())
        return std::nullopt;
    const QString path = m_resourceRoot + u'/' + name + u'.' + extension;
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}
