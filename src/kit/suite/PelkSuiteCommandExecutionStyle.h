#pragma once
// How the command bus delivers a kind: headless work (the target's tool, or
// its command file when it runs; never a launch), a floating overlay of the
// target (command file, launch when asked, never to the front), or a window
// of the target (command file, launch when asked, to the front when asked).

#include <QHashFunctions>
#include <QString>

#include <optional>

struct PelkSuiteCommandExecutionStyle {
    enum Case : quint8 { headlessFeature, overlayOrMiniUI, openUI };

    constexpr PelkSuiteCommandExecutionStyle(Case c = Case(0)) : value(c) {}
    Case value;
    constexpr operator Case() const { return value; }
    friend size_t qHash(PelkSuiteCommandExecutionStyle s, size_t seed = 0) { return ::qHash(int(s.value), seed); }

    QString rawValue() const;
    static std::optional<PelkSuiteCommandExecutionStyle> fromRaw(QStringView text);
};
