#pragma once
// Where the catalogue in hand came from. The raw value is the JSON form.

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <optional>

struct PelkAICatalogOrigin {
    enum Case : quint8 { remote, localCache, bundled };

    constexpr PelkAICatalogOrigin(Case c = bundled) : value(c) {}
    Case value;
    constexpr operator Case() const { return value; }
    friend size_t qHash(PelkAICatalogOrigin origin, size_t seed = 0) { return ::qHash(int(origin.value), seed); }

    // "remote", "localCache", "bundled".
    QString rawValue() const;
    // Exact, case-sensitive raw value.
    static std::optional<PelkAICatalogOrigin> fromRaw(QStringView text);
};
