#pragma once
// Everything one upload sends, exactly as the composer holds it: the service
// trims and checks, the caller does not.

#include "PelkFeedbackKind.h"
#include "PelkFeedbackScreenshot.h"
#include "foundation/PelkAppVersion.h"
#include "localization/PelkLanguage.h"

#include <QList>
#include <QString>

#include <optional>

struct PelkFeedbackReport {
    QString appName;
    PelkAppVersion version;
    PelkFeedbackKind kind = PelkFeedbackKind::feature;
    QString email;
    QString senderName;
    QString subject;
    QString message;
    QList<PelkFeedbackScreenshot> screenshots;
    PelkLanguage language = PelkLanguage::en;
    std::optional<QString> baseURL;
};
