#pragma once
// What the feedback composer asks of the outside world. The defaults use the
// application's clipboard, a file dialog, the shared network manager and the
// desktop's browser; tests pass fakes.

#include "cloud/PelkFeedbackReport.h"
#include "cloud/PelkFeedbackResult.h"
#include "cloud/PelkFeedbackScreenshot.h"

#include <QStringList>

#include <functional>
#include <optional>

struct PelkFeedbackSheetSeams {
    using UploadCompletion = std::function<void(const PelkFeedbackResult &)>;

    std::function<std::optional<PelkFeedbackScreenshot>()> readClipboard;
    // The chosen files in the dialog's order; empty when the user cancelled.
    std::function<QStringList()> pickFiles;
    // Must answer asynchronously, on the calling thread.
    std::function<void(const PelkFeedbackReport &, UploadCompletion)> upload;
    std::function<void(const QString &appName, const PelkAppVersion &, PelkFeedbackKind, PelkLanguage,
                       const std::optional<QString> &baseURL)>
        openInBrowser;

    // The real ones; the network manager is shared by every composer.
    static PelkFeedbackSheetSeams desktop();
    // Any member left empty takes its desktop version.
    PelkFeedbackSheetSeams completed() const;
};
