#pragma once
// The desktop half of the feedback service: opening the web feedback page in
// the default browser and taking a screenshot from the clipboard.

#include "cloud/PelkFeedbackService.h"

#include <QDateTime>

#include <optional>

class QMimeData;

namespace PelkFeedbackService {

// Opens the page link in the default browser. Nothing happens when no link
// can be formed or its address is not a safe remote one. Returns whether a
// link was handed to the desktop (not whether a browser showed it).
bool openInBrowser(const QString &appName, const PelkAppVersion &version, PelkFeedbackKind kind,
                   PelkLanguage language, const std::optional<QString> &baseURL = std::nullopt);

// PNG bytes as they are; TIFF re-encoded as PNG; otherwise any image Qt can
// read from the data, as PNG. Named "clipboard-<seconds since 1970>.png"
// after `now`.
std::optional<PelkFeedbackScreenshot> readScreenshot(const QMimeData *mime, const QDateTime &now);
// The same on the application's clipboard at the current time.
std::optional<PelkFeedbackScreenshot> readScreenshotFromPasteboard();

} // namespace PelkFeedbackService
