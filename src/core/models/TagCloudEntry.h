#pragma once
// One tag of the sidebar's tag cloud with how often open tasks carry it.

#include <QString>

struct TagCloudEntry {
    QString tag; // trimmed, lower-cased; also the entry's identity
    qint64 openTaskCount = 0;

    TagCloudEntry() = default;
    TagCloudEntry(QString tag, qint64 openTaskCount) : tag(std::move(tag)), openTaskCount(openTaskCount) {}

    QString id() const { return tag; }

    bool operator==(const TagCloudEntry &) const = default;
};
