#pragma once
// The fixed table of web browsers whose front tab can be asked for by script.
// The raw text of a case is the browser's bundle identifier.

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

struct SupportedBrowser {
    enum Case : quint8 { safari, chrome, brave, arc, edge, vivaldi, opera };

    constexpr SupportedBrowser(Case c = safari) : value(c) {}
    Case value;
    constexpr operator Case() const { return value; }

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString bundleIdentifier() const { return rawValue(); }
    QString displayName() const;
    bool usesSafariTabSyntax() const { return value == safari; }
    // How the scripts name the front window's current tab.
    QString tabReference() const;

    static QList<SupportedBrowser> allCases();
    // Exact raw text, letter case counting.
    static std::optional<SupportedBrowser> fromRaw(QStringView text);
    // Trimmed, case-insensitive lookup; absent or blank input gives nothing.
    static std::optional<SupportedBrowser> matching(const std::optional<QString> &bundleIdentifier);
};
