#pragma once
// What record decoding and record factories read besides their input: the
// time of reading, the user's calendar (for day keys and "now plus n days")
// and a source of fresh identifiers. Passed in so tests are deterministic.

#include "time/Calendar.h"

#include <QDateTime>
#include <QUuid>

#include <functional>

struct RecordContext {
    QDateTime now;
    Calendar calendar;
    // Empty: random version-4 identifiers.
    std::function<QUuid()> idSource;

    QUuid newId() const;

    // The moment given, the user's current calendar, random identifiers.
    static RecordContext at(const QDateTime &now);
    // The present moment, the user's current calendar, random identifiers.
    static RecordContext current();
};
