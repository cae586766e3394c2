#pragma once
// What an executable declares about itself: its information dictionary
// (version keys) and where its shipped resources live. Each program registers
// the values CMake generated for it once at start-up; tests build their own
// bundles with whatever dictionary and resource folder they need.

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class PelkBundle {
public:
    static constexpr const char *shortVersionKey = "CFBundleShortVersionString";
    static constexpr const char *versionKey = "CFBundleVersion";
    // Folder of the resources compiled into the kit (release log and friends).
    static QString builtInResourceRoot();

    explicit PelkBundle(QVariantMap infoDictionary = {}, QString resourceRoot = builtInResourceRoot());
    // Dictionary holding the two version keys as text.
    static PelkBundle forVersion(const QString &shortVersion, const QString &buildNumber,
                                 const QString &resourceRoot = builtInResourceRoot());

    // The running program's bundle: what setMain() registered, otherwise an
    // empty dictionary with the built-in resources. Safe from any thread.
    static PelkBundle main();
    static void setMain(const PelkBundle &bundle);

    const QVariantMap &infoDictionary() const { return m_info; }
    QVariant object(const QString &key) const { return m_info.value(key); }
    QString resourceRoot() const { return m_resourceRoot; }
    // Path of resource `name`.`extension` when the bundle has it.
    std::optional<QString> resourcePath(const QString &name, const QString &extension) const;

private:
    QVariantMap m_info;
    QString m_resourceRoot;
};
