#pragma once
// A project: groups tasks, carries billing terms and a focus category, and
// two patterns that link the focus application's tracked activity to it.

#include "json/Json.h"
#include "json/JsonSink.h"
#include "models/FocusEnums.h"
#include "models/RecordContext.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

struct TaskProject {
    QUuid id;
    QString name;
    QString summary;
    quint32 colorHex;              // 0xRRGGBB
    QString symbolName;
    bool isBillable;
    double hourlyRate;             // never negative after construction and decoding
    FocusCategory focusCategory;
    QString linkedBundleContains;  // empty: no pattern
    QString linkedTitleContains;   // empty: no pattern
    bool isArchived;
    QDateTime createdAt;

    // A negative or NaN rate becomes 0; everything else is stored as given.
    TaskProject(QUuid id, QString name, QString summary, quint32 colorHex, QString symbolName, bool isBillable,
                double hourlyRate, FocusCategory focusCategory, QString linkedBundleContains,
                QString linkedTitleContains, bool isArchived, QDateTime createdAt);

    // Members a newer version wrote that this one does not know; written
    // back unchanged.
    Json::UnknownMembers unknownMembers;

    bool operator==(const TaskProject &) const = default;

    // Lenient, key by key; throws Json::DecodeError.
    static TaskProject fromJson(const Json::Value &value, const RecordContext &context = RecordContext::current());
    Json::Node toJson() const;
    void writeJson(Json::Sink &sink) const;
};

size_t qHash(const TaskProject &project, size_t seed = 0);
