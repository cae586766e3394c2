#pragma once
// The compact card a suite application publishes about itself, one per
// application (its `id` is the application's name). Decoding is strict and
// applies no clamp: a progress outside 0...1 stays as written.

#include "PelkSuiteApp.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

struct PelkLiveActivityTile {
    struct Tone {
        enum Case : quint8 { neutral, active, success, warning, danger };
        constexpr Tone(Case c = neutral) : value(c) {}
        Case value;
        constexpr operator Case() const { return value; }
        QString rawValue() const;
        static std::optional<Tone> fromRaw(QStringView text);
        static QList<Tone> allCases();
    };

    // The task application's tile comes first among tiles of lower weight.
    static constexpr qint64 pelkTaskPriority = 64;

    // `progress` is limited to 0...1 (NaN becomes 0); no `symbolName` takes the
    // application's catalogue symbol.
    PelkLiveActivityTile(PelkSuiteApp app, QDateTime timestamp, qint32 senderPID, QString titleEN, QString titleTR,
                         QString primaryMetric, std::optional<QString> secondaryMetric = std::nullopt,
                         std::optional<double> progress = std::nullopt, std::optional<QString> symbolName = std::nullopt,
                         Tone tone = Tone::neutral, qint64 priority = 0);

    PelkSuiteApp app;
    QDateTime timestamp;
    qint32 senderPID;
    QString titleEN;
    QString titleTR;
    QString primaryMetric;
    std::optional<QString> secondaryMetric;
    std::optional<double> progress;
    QString symbolName;
    Tone tone;
    qint64 priority; // higher first

    QString id() const { return app.rawValue(); }

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;

    std::optional<QByteArray> toJson() const;
    static std::optional<PelkLiveActivityTile> fromJson(const QByteArray &bytes);

    bool operator==(const PelkLiveActivityTile &other) const
    {
        return app == other.app && timestamp == other.timestamp && senderPID == other.senderPID
            && titleEN == other.titleEN && titleTR == other.titleTR && primaryMetric == other.primaryMetric
            && secondaryMetric == other.secondaryMetric && progress == other.progress && symbolName == other.symbolName
            && tone == other.tone && priority == other.priority;
    }
};
