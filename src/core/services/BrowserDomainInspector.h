#pragma once
// Asks a supported web browser, by script, for the address of its front tab or
// closes that tab. Script texts are pure; the runs happen on a worker thread
// and the results arrive as futures. No domain matching happens here.

#include "services/ScriptRunner.h"
#include "services/SupportedBrowser.h"

#include <QFuture>
#include <QString>

struct BrowserTabInspectionResult {
    enum Kind : quint8 { activeURL, failed, noActiveURL, unsupportedBrowser };
    Kind kind = noActiveURL;
    QString payload; // the address for activeURL, the message for failed

    static BrowserTabInspectionResult url(QString text) { return {activeURL, std::move(text)}; }
    static BrowserTabInspectionResult failure(QString message) { return {failed, std::move(message)}; }
    static BrowserTabInspectionResult none() { return {noActiveURL, {}}; }
    static BrowserTabInspectionResult unsupported() { return {unsupportedBrowser, {}}; }
    bool operator==(const BrowserTabInspectionResult &) const = default;
};

// The front application, when it is one of the supported browsers.
struct FrontmostBrowser {
    SupportedBrowser browser;
    qint32 pid = 0;
    QString appName;
    bool operator==(const FrontmostBrowser &) const = default;
};

namespace BrowserDomainInspector {

QString activeTabURLScript(SupportedBrowser browser);
QString closeActiveTabScript(SupportedBrowser browser);

// From the front application's identity (both parts may be absent).
std::optional<FrontmostBrowser> frontmostSupportedBrowser(const std::optional<QString> &bundleIdentifier, qint32 pid,
                                                          const std::optional<QString> &localizedName);

// Classifies one script outcome of the address script.
BrowserTabInspectionResult classifyAddressOutcome(const ScriptOutcome &outcome);

// The runs never block the caller: each result is a future that finishes at
// the latest shortly after the time limit.
QFuture<BrowserTabInspectionResult> inspectActiveTabURL(const QString &bundleId, double timeoutSeconds,
                                                        const ScriptRunner &runner = ScriptRunner());
QFuture<bool> closeActiveTab(const QString &bundleId, double timeoutSeconds, const ScriptRunner &runner = ScriptRunner());

} // namespace BrowserDomainInspector
