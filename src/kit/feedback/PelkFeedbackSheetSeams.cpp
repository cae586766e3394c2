/*
 * Supplies the composer's outside actions as replaceable functions: clipboard, file dialog, upload
 * and browser. desktop() builds the real set, and completed() fills the gaps of a partial set from
 * it, so a caller can replace one action and keep the rest.
 */
#include "PelkFeedbackSheetSeams.h"

#include "PelkFeedbackDesktop.h"
#include "appshell/PelkDialogFolder.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QPointer>

namespace {

QNetworkAccessManager &sharedManager()
{
    // The application object owns the manager and deletes it. The QPointer then turns null, so a
    // later call creates a new one instead of using a dangling pointer.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

// One filter offering all four picture types, then each on its own.
QStringList imageNameFilters()
{
    static const char *types[] = {"image/png", "image/jpeg", "image/webp", "image/gif"};
    QMimeDatabase db;
    QStringList all;
    QStringList each;
    for (const char *name : types) {
        const QMimeType type = db.mimeTypeForName(QLatin1String(name));
        const QStringList globs = type.globPatterns();
        // A type without file patterns in the MIME database would give a useless filter, so it is
        // left out of both the combined entry and the single ones.
        if (globs.isEmpty())
            continue;
        all << globs;
        each << type.filterString();
    }
    // If only PNG were known, with the pattern *.png, the first entry would read "Images (*.png)".
    return QStringList{QCoreApplication::translate("PelkFeedbackSheet", "Images") + u" (" + all.join(u' ') + u')'}
        + each;
}

QStringList pickImageFiles()
{
    QFileDialog dialog;
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(imageNameFilters());
    return PelkDialogFolder::run(dialog);
}

} // namespace

PelkFeedbackSheetSeams PelkFeedbackSheetSeams::desktop()
{
    PelkFeedbackSheetSeams seams;
    seams.readClipboard = [] { return PelkFeedbackService::readScreenshotFromPasteboard(); };
    seams.pickFiles = pickImageFiles;
    seams.upload = [](const PelkFeedbackReport &report, UploadCompletion completion) {
        PelkFeedbackService::submit(report, sharedManager(), std::move(completion));
    };
    // The result of openInBrowser is dropped, since this function type returns nothing.
    seams.openInBrowser = [](const QString &appName, const PelkAppVersion &version, PelkFeedbackKind kind,
                             PelkLanguage language, const std::optional<QString> &baseURL) {
        PelkFeedbackService::openInBrowser(appName, version, kind, language, baseURL);
    };
    return seams;
}

PelkFeedbackSheetSeams PelkFeedbackSheetSeams::completed() const
{
    // Fills a copy and leaves this object as it was. In the result all four members can be called;
    // calling an empty std::function would throw.
    PelkFeedbackSheetSeams out = *this;
    const PelkFeedbackSheetSeams real = desktop();
    if (!out.readClipboard)
        out.readClipboard = real.readClipboard;
    if (!out.pickFiles)
        out.pickFiles = real.pickFiles;
    if (!out.upload)
        out.upload = real.upload;
    if (!out.openInBrowser)
        out.openInBrowser = real.openInBrowser;
    return out;
}
