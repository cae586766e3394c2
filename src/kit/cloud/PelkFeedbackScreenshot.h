#pragma once
// One attachment of a feedback report: a picture's file bytes with the name
// and content type it is sent under.

#include <QByteArray>
#include <QString>
#include <QUuid>

struct PelkFeedbackScreenshot {
    QUuid id;
    QString filename;
    QString mimeType;
    QByteArray data;

    // The byte count as the kit writes file sizes ("1.2 MB").
    QString formattedSize() const;

    friend bool operator==(const PelkFeedbackScreenshot &, const PelkFeedbackScreenshot &) = default;
};
