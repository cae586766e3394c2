#pragma once
// The privacy permissions an application may ask about, with the pages of
// the system settings where they are granted.

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

struct PelkSystemPermissionKind {
    enum Case : quint8 { accessibility, screenRecording, systemAudio };

    constexpr PelkSystemPermissionKind(Case c = accessibility) : value(c) {}
    Case value;
    constexpr operator Case() const { return value; }

    QString rawValue() const;
    QString id() const { return rawValue(); }
    static std::optional<PelkSystemPermissionKind> fromRaw(QStringView text);
    static QList<PelkSystemPermissionKind> allCases();

    QString settingsURLText() const;
    std::optional<QUrl> settingsURL() const;

    friend size_t qHash(PelkSystemPermissionKind kind, size_t seed = 0) { return qHash(kind.rawValue(), seed); }
};
