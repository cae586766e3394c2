#pragma once
// The seven tabs of the studio window. Text form = case name; a text names a
// tab only when it is one of the seven exactly ("Today" is not `today`).

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

struct TaskStudioTab {
    enum Case : quint8 { today, board, timebox, matrix, projects, analytics, settings };

    constexpr TaskStudioTab(Case c = today) : value(c) {}
    Case value;
    constexpr operator Case() const { return value; }

    QString rawValue() const;
    QString id() const { return rawValue(); }
    static std::optional<TaskStudioTab> fromRaw(QStringView text);
    static QList<TaskStudioTab> allCases();

    friend size_t qHash(TaskStudioTab t, size_t seed = 0) { return ::qHash(t.rawValue(), seed); }
};
