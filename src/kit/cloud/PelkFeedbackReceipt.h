#pragma once
// The feedback site's answer to an accepted report.

#include <QString>

struct PelkFeedbackReceipt {
    QString referenceCode;
    qint64 attachmentsCount = 0;
    QString message;

    friend bool operator==(const PelkFeedbackReceipt &, const PelkFeedbackReceipt &) = default;
};
