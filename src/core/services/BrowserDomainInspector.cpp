/*
 * Builds AppleScript texts for a supported browser, runs them on Qt's global thread pool and turns
 * each outcome into a future. The bundle identifier is matched first, and an unknown browser gets
 * a finished future without any script being run. The words the scripts return are the contract
 * with the functions that read the outcome, so both sides must change together.
 */
#include "BrowserDomainInspector.h"

#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace BrowserDomainInspector {

namespace {

// The browser's identifier and its tab reference fill the gaps between these pieces. A browser
// without windows, or a tab without an address, yields empty text.
const QLatin1String kOpening("tell application id \"");
const QLatin1String kAddressMiddle("\"\n    if (count of windows) > 0 then\n        set tabURL to URL of ");
const QLatin1String kAddressEnd("\n        if tabURL is missing value then return \"\"\n        return tabURL as text\n"
                                "    end if\nend tell\nreturn \"\"");
// The answer is "closed" after the close command and "none" when there is no window.
const QLatin1String kCloseMiddle("\"\n    if (count of windows) > 0 then\n        close ");
const QLatin1String kCloseEnd("\n        return \"closed\"\n    end if\nend tell\nreturn \"none\"");

// Runs the script on the global pool and hands the mapped outcome to a future.
template <typename T, typename Map>
QFuture<T> runDetached(ScriptRunner runner, QString script, double timeoutSeconds, Map map)
{
    // The pool stores the task as a copyable function while QPromise can only be moved, hence the
    // shared pointer. It also keeps the promise alive until the task has finished.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    // Everything is captured by value because the caller may have returned before the task runs.
    QThreadPool::globalInstance()->start([promise, runner = std::move(runner), script = std::move(script), timeoutSeconds, map] {
        promise->addResult(map(runner.run(script, timeoutSeconds)));
        promise->finish();
    });
    return future;
}

} // namespace

QString activeTabURLScript(SupportedBrowser browser)
{
    return kOpening + browser.bundleIdentifier() + kAddressMiddle + browser.tabReference() + kAddressEnd;
}

QString closeActiveTabScript(SupportedBrowser browser)
{
    return kOpening + browser.bundleIdentifier() + kCloseMiddle + browser.tabReference() + kCloseEnd;
}

std::optional<FrontmostBrowser> frontmostSupportedBrowser(const std::optional<QString> &bundleIdentifier, qint32 pid,
                                                          const std::optional<QString> &localizedName)
{
    const auto browser = SupportedBrowser::matching(bundleIdentifier);
    if (!browser)
        return std::nullopt;
    // The browser's own display name stands in when the system gave none.
    return FrontmostBrowser{*browser, pid, localizedName ? *localizedName : browser->displayName()};
}

BrowserTabInspectionResult classifyAddressOutcome(const ScriptOutcome &outcome)
{
    // Missing output means the run failed and carries its message. Output that is blank after
    // trimming means there was no address, which is not a failure.
    if (!outcome.output)
        return BrowserTabInspectionResult::failure(outcome.failure);
    const QString text = outcome.output->trimmed();
    return text.isEmpty() ? BrowserTabInspectionResult::none() : BrowserTabInspectionResult::url(text);
}

QFuture<BrowserTabInspectionResult> inspectActiveTabURL(const QString &bundleId, double timeoutSeconds,
                                                        const ScriptRunner &runner)
{
    const auto browser = SupportedBrowser::matching(bundleId);
    if (!browser)
        return QtFuture::makeReadyFuture(BrowserTabInspectionResult::unsupported());
    return runDetached<BrowserTabInspectionResult>(runner, activeTabURLScript(*browser), timeoutSeconds,
                                                   &classifyAddressOutcome);
}

QFuture<bool> closeActiveTab(const QString &bundleId, double timeoutSeconds, const ScriptRunner &runner)
{
    const auto browser = SupportedBrowser::matching(bundleId);
    if (!browser)
        return QtFuture::makeReadyFuture(false);
    return runDetached<bool>(runner, closeActiveTabScript(*browser), timeoutSeconds, [](const ScriptOutcome &outcome) {
        // A failed run and the answer "none" both give false.
        return outcome.output && outcome.output->trimmed() == QLatin1String("closed");
    });
}

} // namespace BrowserDomainInspector
