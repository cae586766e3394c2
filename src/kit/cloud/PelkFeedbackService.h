#pragma once
// The feedback routes every suite application shares: the site's address,
// the web feedback page link, and the in-app upload of a report as a
// multipart form; also how the running application names itself to the
// suite's web services (feedback reports, the credits gateway's
// calling-application header). Stateless; the desktop half (opening the
// page, reading the clipboard) lives with the kit's UI.

#include "PelkFeedbackKind.h"
#include "PelkFeedbackReport.h"
#include "PelkFeedbackResult.h"
#include "PelkFeedbackScreenshot.h"
#include "foundation/PelkAppVersion.h"
#include "foundation/PelkBundle.h"
#include "localization/PelkLanguage.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace PelkFeedbackService {

// The display name: the bundle's "CFBundleDisplayName", then "CFBundleName",
// then the process name (each trimmed, the first not blank), else `fallback`
// untrimmed.
QString resolvedCurrentAppName(const PelkBundle &bundle, const QString &fallback);
QString resolvedCurrentAppName(const PelkBundle &bundle, const QString &fallback, const QString &processName);
QString currentProcessName();

// The maker's site origin, set at build time (https, no path, no trailing "/").
QString defaultBaseURL();
// Its host, the domain the network-failure text names.
QString feedbackDomain();
inline constexpr const char baseURLDefaultsKey[] = "com.quespoon.feedbackBaseURL";
inline constexpr const char baseURLEnvironmentVariable[] = "QUESPOON_FEEDBACK_BASE_URL";
inline constexpr int maxScreenshots = 5;
inline constexpr qint64 maxScreenshotBytes = 5 * 1024 * 1024;
inline constexpr int defaultTransferTimeoutMs = 25000;
inline constexpr const char uploadPath[] = "/api/v1/feedback";

// Override, then the environment, then the application's settings, then the
// built-in origin; the winner without surrounding blanks and slashes.
QString resolvedBaseURL(const std::optional<QString> &override = std::nullopt);

// Lower-cased letters, marks and digits of any script; nothing else.
QString normalizedAppSlug(const QString &appName);

// "<pretty product name> (<cpu architecture>)".
QString osDescription(const QString &prettyProductName, const QString &cpuArchitecture);
// The running system's text, or what setOSDescriptionOverride() installed.
QString currentOSDescription();
// For tests and screenshots that must not depend on the machine.
void setOSDescriptionOverride(const std::optional<QString> &description);

// "/tr/geri-bildirim" for Turkish, "/<code>/feedback" otherwise.
QString feedbackPagePath(PelkLanguage language);
// The page link with the report's context; none when no URL can be formed.
// A "+" in a value goes out as %2B so the site's form decoding keeps it.
std::optional<QUrl> webFeedbackURL(const QString &appName, const PelkAppVersion &version, PelkFeedbackKind kind,
                                   PelkLanguage language, const std::optional<QString> &baseURL = std::nullopt);

using FormField = std::pair<QString, QString>;

// The form fields of a report in the order they are sent (empty values
// included; the body builder leaves them out).
QList<FormField> formFields(const PelkFeedbackReport &report);
// The multipart/form-data body, built in one allocation.
QByteArray buildMultipartBody(const QString &boundary, const QList<FormField> &fields,
                              const QList<PelkFeedbackScreenshot> &screenshots);
// "PelkFeedback-" and a new upper-case UUID.
QString newBoundary();

// The checks made before anything is sent, in their order; none when the
// report may go out.
std::optional<PelkFeedbackError> validate(const PelkFeedbackReport &report);
// resolvedBaseURL + "/api/v1/feedback" when it is a safe, valid address.
std::optional<QUrl> uploadEndpoint(const std::optional<QString> &baseURL);

// How an answer becomes a result; `attachmentsSent` is the default count.
PelkFeedbackResult interpretAnswer(int httpStatus, const QByteArray &body, qsizetype attachmentsSent,
                                   PelkLanguage language);

struct SubmitOptions {
    int transferTimeoutMs = defaultTransferTimeoutMs;
};
using SubmitCompletion = std::function<void(const PelkFeedbackResult &)>;

// Checks, posts and interprets one report. Returns at once; `completion` runs
// later on the thread of `manager` (always asynchronously, failed checks
// included). A report that fails a check opens no connection.
void submit(const PelkFeedbackReport &report, QNetworkAccessManager &manager, SubmitCompletion completion,
            const SubmitOptions &options = {});

} // namespace PelkFeedbackService
