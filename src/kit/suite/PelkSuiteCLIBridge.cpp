/*
 * Turns a suite command into a run of another application's command-line tool and the tool's
 * output into a command result. runCLI is the main path: invocation maps the command's kind to an
 * application and arguments, cliExecutableURL finds the tool, and runExecutable runs it under a
 * time limit and has extractSummary pick one line to show. runRawCLI enters at the search with
 * arguments of the caller's own. An empty optional means that no tool run was attempted; a run
 * that was attempted yields a result, with process errors folded into it.
 */
#include "PelkSuiteCLIBridge.h"

#include "PelkDesktopEntry.h"
#include "PelkSuiteCommandBus.h"
#include "foundation/PelkBinaryLocator.h"
#include "foundation/PelkBundle.h"
#include "foundation/PelkKitText.h"
#include "foundation/PelkProcessCancellation.h"
#include "foundation/PelkProcessError.h"
#include "foundation/PelkProcessRunner.h"
#include "foundation/PelkTrimmedText.h"
#include "json/Json.h"
#include "services/PelkDistributedNotification.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

// ------------------------------------------------------------ tool search

QStringList PelkSuiteApp::cliBinaryNames() const
{
    // The order is a preference: within one directory cliExecutableURL takes the first name that
    // is executable. By the default rule PelkGit is sought as "pelkgit-cli", then "pelkgit".
    switch (value) {
    case pelkDownloader:
        return {QStringLiteral("pelkdl"), QStringLiteral("pelkdownloader-cli"), QStringLiteral("pelkdownloader")};
    case pelkVM:
        return {QStringLiteral("pelkvm"), QStringLiteral("pelkvm-cli")};
    default:
        return {lowercasedName() + QStringLiteral("-cli"), lowercasedName()};
    }
}

namespace {

// Where an installed application keeps its tools: beside the program its
// desktop entry starts, and in <prefix>/libexec/<lower-cased name>.
QStringList installedToolDirectories(PelkSuiteApp app)
{
    // A desktop entry starting /opt/demo/bin/PelkGit gives /opt/demo/bin and
    // /opt/demo/libexec/pelkgit. Without an entry or a readable command line the list is empty and
    // the search goes on with the other places.
    const auto entry = app.installedURL();
    if (!entry)
        return {};
    const auto command = PelkDesktopEntry::commandLine(*entry);
    if (!command)
        return {};
    const QString programDirectory = QFileInfo(command->first()).absolutePath();
    const QString prefix = QFileInfo(programDirectory).absolutePath();
    return {programDirectory, prefix + QStringLiteral("/libexec/") + app.lowercasedName()};
}

} // namespace

std::optional<QString> PelkSuiteApp::cliExecutableURL(const QStringList &extraSearchDirectories) const
{
    const QStringList names = cliBinaryNames();
    QStringList directories = extraSearchDirectories;
    directories << installedToolDirectories(*this);
    directories << QDir::homePath() + QStringLiteral("/.local/bin");
    // Directories are the outer loop, so a less preferred name in an earlier directory beats the
    // preferred name in a later one. That lets the caller's extra directories override an
    // installed tool.
    for (const QString &directory : std::as_const(directories))
        for (const QString &name : names) {
            const QString candidate = directory + u'/' + name;
            if (PelkBinaryLocator::isExecutableFile(candidate))
                return QDir::cleanPath(candidate);
        }
    // Reached only when none of the directories above held any of the names; here the order of
    // names alone decides.
    const PelkBundle bundle = PelkBundle::main();
    for (const QString &name : names)
        if (auto found = PelkBinaryLocator::locate(name, bundle, {}))
            return found;
    return std::nullopt;
}

namespace PelkSuiteCLIBridge {

namespace {

using App = PelkSuiteApp;
using Kind = PelkSuiteCommandKind;
using Result = PelkSuiteCommandResult;
using Transport = PelkSuiteCommandTransport;

// The first line-end character of any kind ends a line.
bool isLineEnd(QChar c)
{
    // CR LF counts as two line ends with an empty line between them, which does no harm because
    // firstTextLine skips blank lines.
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

QString trimSpacesAndTabs(QStringView line)
{
    qsizetype begin = 0, end = line.size();
    while (begin < end && (line[begin] == u' ' || line[begin] == u'\t'))
        ++begin;
    while (end > begin && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
        --end;
    return line.mid(begin, end - begin).toString();
}

std::optional<QString> firstTextLine(const QString &text)
{
    qsizetype start = 0;
    // The index runs up to and including the size, so a last line without a line end is examined
    // too; the size test comes first and keeps text[i] in range. In "\r\n  done\nmore" the first
    // two lines are empty and the third gives "done".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineEnd(text[i]))
            continue;
        const QStringView line = QStringView(text).mid(start, i - start);
        start = i + 1;
        if (!trimSpacesAndTabs(line).isEmpty())
            return line.trimmed().toString();
    }
    return std::nullopt;
}

std::optional<QString> jsonSummary(const QString &stdout, const QString &binaryName)
{
    // Output that is not JSON, or is JSON without a usable text, gives nothing, and extractSummary
    // then falls back to plain lines. An array is summed up by its length, as in "pelkvm: 3
    // item(s)".
    Json::Document document;
    if (!document.parse(stdout.toUtf8()))
        return std::nullopt;
    const Json::Value root = document.root();
    if (root.isArray())
        return binaryName + u": " + QString::number(root.toArray().size()) + u" item(s)";
    if (!root.isObject())
        return std::nullopt;
    const Json::Object object = root.toObject();
    // The order is the priority. A key that is missing, not a text or empty passes the turn to the
    // next one.
    for (const char *key : {"summary", "message", "error"}) {
        const auto value = object.get(key);
        if (value && value->isString() && !value->stringView().empty())
            return value->toString();
    }
    return std::nullopt;
}

// The first of the keys whose value is a text, trimmed.
QString firstText(const Json::Object &object, const char *key, const char *alternative)
{
    // The alternative is consulted only when the first key is missing or not a text. A blank text
    // still wins: {"path": " ", "file": "a.db"} yields an empty path, which fromJsonObject then
    // rejects.
    for (const char *k : {key, alternative})
        if (const auto value = object.get(k); value && value->isString())
            return value->toString().trimmed();
    return {};
}

std::optional<std::pair<QString, QString>> fromJsonObject(const QString &payload)
{
    Json::Document document;
    if (!document.parse(payload.toUtf8()) || !document.root().isObject())
        return std::nullopt;
    const Json::Object object = document.root().toObject();
    const QString path = firstText(object, "path", "file");
    const QString sql = firstText(object, "sql", "query");
    if (path.isEmpty() || sql.isEmpty())
        return std::nullopt;
    return std::pair{path, sql};
}

} // namespace

// The whole payload is compared, in lower case but untrimmed: "ON" and "1" give "on", while an
// unknown word or no payload gives "toggle".
QString normalizeToggleAction(const std::optional<QString> &payload)
{
    if (!payload)
        return QStringLiteral("toggle");
    const QString word = payload->toLower();
    for (const char *on : {"on", "enable", "enabled", "true", "1"})
        if (word == QLatin1String(on))
            return QStringLiteral("on");
    for (const char *off : {"off", "disable", "disabled", "false", "0"})
        if (word == QLatin1String(off))
            return QStringLiteral("off");
    return QStringLiteral("toggle");
}

// Accepts three forms, tried in this order: a JSON object with path and SQL, "path::sql", and
// plain SQL in the payload with the path in the target name. A payload that opens with a brace but
// does not yield both parts is not refused; it goes on to the later forms.
std::optional<std::pair<QString, QString>> parsePathAndSQL(const std::optional<QString> &payload,
                                                           const std::optional<QString> &targetName)
{
    if (!payload)
        return std::nullopt;
    if (payload->startsWith(u'{'))
        if (auto parsed = fromJsonObject(*payload))
            return parsed;
    // The split is at the first "::", so later ones stay in the SQL: "a.db::SELECT x::text" gives
    // "a.db" and "SELECT x::text". If either half is blank, the target name is tried instead.
    if (const qsizetype split = payload->indexOf(QStringLiteral("::")); split >= 0) {
        const QString path = payload->left(split).trimmed();
        const QString sql = payload->mid(split + 2).trimmed();
        if (!path.isEmpty() && !sql.isEmpty())
            return std::pair{path, sql};
    }
    if (targetName)
        return std::pair{*targetName, *payload};
    return std::nullopt;
}

std::optional<PelkSuiteCLIInvocation> invocation(const PelkSuiteCommandEnvelope &envelope)
{
    // P is the payload and T the target name, each empty when blank. pOrT and tOrP differ only
    // when both are present: with payload "a" and target "b" they are "a" and "b". Each case below
    // picks the one that names its object first.
    const std::optional<QString> P = PelkTrimmedText::nonBlank(envelope.payload);
    const std::optional<QString> T = PelkTrimmedText::nonBlank(envelope.targetName);
    const std::optional<QString> pOrT = P ? P : T;
    const std::optional<QString> tOrP = T ? T : P;
    // Process ids 0 and 1 never name a tool's target.
    const qint32 targetPID = envelope.targetPID.value_or(0);
    // An absent id was turned into 0 above, so absent, negative, 0 and 1 all leave pid empty,
    // while 4321 becomes the text "4321".
    const std::optional<QString> pid = targetPID > 1 ? std::optional(QString::number(targetPID)) : std::nullopt;
    const QString json = QStringLiteral("--json");
    using Args = QStringList;
    using Out = std::optional<PelkSuiteCLIInvocation>;

    auto fixed = [](App app, Args arguments) -> Out { return PelkSuiteCLIInvocation{app, std::move(arguments)}; };
    // Never refuses: without a payload the shield command becomes "shield toggle --json".
    auto toggle = [&](App app, const QString &action) -> Out {
        return PelkSuiteCLIInvocation{app, {action, normalizeToggleAction(P), json}};
    };
    // An action on a required object, with options before "--json".
    auto object = [&](App app, const QString &action, const std::optional<QString> &subject, Args options = {}) -> Out {
        // Refusing here keeps a command from reaching the tool without the object it acts on. With
        // options, an upscale reads "upscale a.png --scale 2 --json".
        if (!subject)
            return std::nullopt;
        return PelkSuiteCLIInvocation{app, Args{action, *subject} + options + Args{json}};
    };
    // A missing object is simply left out of the arguments, so the tool is still run.
    auto optionalObject = [&](App app, const QString &action, const std::optional<QString> &subject) -> Out {
        Args arguments{action};
        if (subject)
            arguments << *subject;
        return PelkSuiteCLIInvocation{app, arguments << json};
    };
    // Requires an object like the helper above but adds no "--json", so the summary usually comes
    // from the tool's plain text.
    auto bare = [](App app, const QString &action, const std::optional<QString> &subject, Args extra = {}) -> Out {
        if (!subject)
            return std::nullopt;
        return PelkSuiteCLIInvocation{app, Args{action, *subject} + extra};
    };
    auto query = [&](App app, const QString &action) -> Out {
        const auto parsed = parsePathAndSQL(P, T);
        if (!parsed)
            return std::nullopt;
        return PelkSuiteCLIInvocation{app, {action, parsed->first, parsed->second, json}};
    };

    // The kind alone chooses the application and the verb; the envelope's targetApp is not
    // consulted. Arguments are kept as a list, one element for each value, so a path or title with
    // spaces stays a single argument.
    switch (envelope.kind.value) {
    // The focus application's tool.
    case Kind::focusToggleShield: return toggle(App::pelkFocus, QStringLiteral("shield"));
    case Kind::focusSyncProjectRules: return fixed(App::pelkFocus, {QStringLiteral("sync-rules"), json});
    // This application's own tool; completion prints plain text.
    case Kind::taskCompleteTask: return bare(App::pelkTask, QStringLiteral("done"), P);
    case Kind::taskRefreshFromFocus: return fixed(App::pelkTask, {QStringLiteral("status"), json});
    // Memory manager and process manager.
    case Kind::ramSmartOffload:
        return fixed(App::pelkRAM, {QStringLiteral("offload"), QStringLiteral("--mode"), QStringLiteral("gentle"), json});
    case Kind::ramBalancedOffload:
        return fixed(App::pelkRAM, {QStringLiteral("offload"), QStringLiteral("--mode"), QStringLiteral("balanced"), json});
    case Kind::ramThawAll: return fixed(App::pelkRAM, {QStringLiteral("thaw"), QStringLiteral("--all"), json});
    case Kind::ramFreezePID: {
        // A target name alone cannot freeze anything, since the id is required. With id 4321 and
        // the name Editor the arguments are "freeze 4321 --json --name Editor".
        if (!pid)
            return std::nullopt;
        Args arguments{QStringLiteral("freeze"), *pid, json};
        if (T)
            arguments << QStringLiteral("--name") << *T;
        return fixed(App::pelkRAM, arguments);
    }
    case Kind::killAllFrozen: return fixed(App::pelkKill, {QStringLiteral("kill-frozen"), json});
    case Kind::killProcessTree:
        // The id is preferred because it names one process; the target name, then the payload,
        // stand in when there is no usable id.
        return object(App::pelkKill, QStringLiteral("kill-tree"), pid ? pid : tOrP);
    // Virtual machines.
    case Kind::vmListMachines: return fixed(App::pelkVM, {QStringLiteral("list"), json});
    case Kind::vmStartMachine: return object(App::pelkVM, QStringLiteral("start"), pOrT);
    case Kind::vmStopMachine: return object(App::pelkVM, QStringLiteral("stop"), pOrT);
    case Kind::vmSnapshotMachine: return object(App::pelkVM, QStringLiteral("snapshot"), tOrP);
    // Downloads.
    case Kind::downloaderAddURL: return object(App::pelkDownloader, QStringLiteral("add"), P);
    case Kind::downloaderPauseAll: return fixed(App::pelkDownloader, {QStringLiteral("pause-all"), json});
    // Screenshots: saved to the payload's path (titled after the target
    // name), or to the clipboard.
    case Kind::shotCaptureScreen:
        // Without a path the target name goes unused, as the clipboard form passes no title.
        if (!P)
            return fixed(App::pelkShot, {QStringLiteral("save"), QStringLiteral("--clipboard"), json});
        return fixed(App::pelkShot, Args{QStringLiteral("save"), *P, json}
                                        + (T ? Args{QStringLiteral("--title"), *T} : Args{}));
    case Kind::shotUpscaleImage:
        return object(App::pelkShot, QStringLiteral("upscale"), pOrT, {QStringLiteral("--scale"), QStringLiteral("2")});
    // Network, VPN, battery.
    case Kind::netToggleShield: return toggle(App::pelkNet, QStringLiteral("shield"));
    case Kind::netSpeedTest: return optionalObject(App::pelkNet, QStringLiteral("speedtest"), pOrT);
    case Kind::vpnToggleKillSwitch: return toggle(App::pelkVPN, QStringLiteral("killswitch"));
    case Kind::vpnConnect: return optionalObject(App::pelkVPN, QStringLiteral("connect"), pOrT);
    case Kind::batteryToggleTopUp: return toggle(App::pelkBattery, QStringLiteral("topup"));
    case Kind::batteryStatus: return fixed(App::pelkBattery, {QStringLiteral("status"), json});
    // Disks, cleaning, backups, sync.
    case Kind::diskEjectAll: return fixed(App::pelkDisk, {QStringLiteral("eject-all"), json});
    case Kind::diskAnalyzeUsage:
        // Only the payload can narrow the analysis; a target name is ignored and the root folder
        // is taken.
        return fixed(App::pelkDisk, {QStringLiteral("analyze"), P.value_or(QStringLiteral("/")), json});
    case Kind::cleanScanJunk: return optionalObject(App::pelkClean, QStringLiteral("scan"), tOrP);
    case Kind::cleanPruneCaches: return fixed(App::pelkClean, {QStringLiteral("prune"), json});
    case Kind::backupRunNow:
        // With neither payload nor target name, every backup is asked for through "--all".
        return fixed(App::pelkBackup, {QStringLiteral("run"), pOrT.value_or(QStringLiteral("--all"))});
    case Kind::backupListSnapshots: return optionalObject(App::pelkBackup, QStringLiteral("snapshots"), pOrT);
    case Kind::syncStartAll: return fixed(App::pelkSync, {QStringLiteral("start-all"), json});
    case Kind::syncStopAll: return fixed(App::pelkSync, {QStringLiteral("stop-all"), json});
    // Vault, notes, calendar.
    case Kind::vaultToggleLockdown: return toggle(App::pelkVault, QStringLiteral("lockdown"));
    case Kind::vaultSearchItems:
        return object(App::pelkVault, QStringLiteral("search"), pOrT, {QStringLiteral("--limit"), QStringLiteral("25")});
    case Kind::memoSaveClip: return object(App::pelkMemo, QStringLiteral("save"), P);
    case Kind::memoSearchNotes: return query(App::pelkMemo, QStringLiteral("sql"));
    case Kind::calListToday: return fixed(App::pelkCal, {QStringLiteral("today"), json});
    case Kind::calAddEvent: return object(App::pelkCal, QStringLiteral("add"), P);
    // Audio mixer.
    case Kind::mixerMuteAll: return fixed(App::pelkMixer, {QStringLiteral("mute"), P.value_or(QStringLiteral("all"))});
    case Kind::mixerListDevices: return fixed(App::pelkMixer, {QStringLiteral("devices"), json});
    // Text tools.
    case Kind::translateText: return bare(App::pelkTranslate, QStringLiteral("translate"), P);
    case Kind::ocrRecognizeFile:
        return bare(App::pelkOCR, QStringLiteral("recognize"), tOrP, {QStringLiteral("--headless")});
    case Kind::sqlRunQuery: return query(App::pelkSQL, QStringLiteral("query"));
    // Containers.
    case Kind::boxStartAll: return fixed(App::pelkBox, {QStringLiteral("run"), QStringLiteral("--all")});
    case Kind::boxStopAll: return object(App::pelkBox, QStringLiteral("stop"), pOrT);
    case Kind::boxPruneImages: return object(App::pelkBox, QStringLiteral("prune"), P);
    // Files and archives.
    case Kind::findSearchFiles: return object(App::pelkFind, QStringLiteral("search"), pOrT);
    case Kind::findRebuildIndex: return optionalObject(App::pelkFind, QStringLiteral("reindex"), pOrT);
    case Kind::zipCompressPath:
        // The payload is passed as a second argument only when the target name is the object. When
        // the payload itself is the object, adding it again would pass the same text twice.
        return bare(App::pelkZip, QStringLiteral("compress"), tOrP, T && P ? Args{*P} : Args{});
    case Kind::zipExtractArchive: return bare(App::pelkZip, QStringLiteral("extract"), tOrP);
    // A kind without a case has no command-line form: runCLI then returns nothing and the route
    // reports itself unavailable. A new kind needs a case here to be run by a tool.
    default:
        return std::nullopt;
    }
}

QString extractSummary(const QString &stdout, const QString &stderr, const QString &binaryName, qint32 exitCode)
{
    // JSON on standard output takes precedence even after a failed exit, so a tool's own "error"
    // text is preferred to its standard error.
    if (auto summary = jsonSummary(stdout, binaryName))
        return *summary;
    // Standard error is scanned only for a failed run that wrote some; a successful run's warnings
    // never become its summary.
    const QString &scanned = exitCode != 0 && !stderr.isEmpty() ? stderr : stdout;
    if (auto line = firstTextLine(scanned))
        return *line;
    // The last resort for a tool that failed silently, as in "pelkvm exited with code 3."
    if (exitCode != 0)
        return binaryName + u" exited with code " + QString::number(exitCode) + u'.';
    return binaryName + u" completed.";
}

PelkSuiteCommandResult runExecutable(const QString &executable, const QStringList &arguments, double timeoutSeconds)
{
    const QString binaryName = QFileInfo(executable).fileName();
    // The token and the four variables after it are shared with the watchdog thread by reference.
    // They are declared before the guard object that joins the thread, so they are destroyed only
    // after it has ended.
    PelkProcessCancellation token;

    // The watchdog: after the limit (at least a second) it cancels the token,
    // which asks the child to terminate. It is woken and joined as soon as
    // the run has answered.
    std::mutex lock;
    std::condition_variable wake;
    bool finished = false;
    // NaN is tested first because std::clamp would let it through. A limit of 0 becomes 1 second
    // and infinity becomes 1e9; in nanoseconds that is 1e18, which still fits a 64-bit clock, so
    // the conversion below cannot overflow.
    const double limit = std::isnan(timeoutSeconds) ? 1.0 : std::clamp(timeoutSeconds, 1.0, 1e9);
    std::thread watchdog([&] {
        std::unique_lock guard(lock);
        // A fixed point on the steady clock: spurious wake-ups do not extend the limit, and
        // changes of the system time do not move it.
        const auto deadline = std::chrono::steady_clock::now()
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(limit));
        // The wait gives false only if the deadline passed with finished still unset. The
        // predicate is also tested before sleeping, so a run that ends before the thread gets here
        // is not missed.
        if (!wake.wait_until(guard, deadline, [&] { return finished; }))
            token.cancel();
    });
    // Ends the watchdog on every way out of the function, exceptions included; destroying a thread
    // that is still joinable would terminate the program.
    struct StopWatchdog {
        std::mutex &lock;
        std::condition_variable &wake;
        bool &finished;
        std::thread &watchdog;
        ~StopWatchdog()
        {
            {
                // Setting the flag under the lock keeps the change from slipping between the
                // watchdog's test and its sleep, which would lose the wake-up. The inner scope
                // releases the lock before join, because the watchdog needs it to leave its wait.
                std::lock_guard guard(lock);
                finished = true;
            }
            wake.notify_all();
            watchdog.join();
        }
    } stop{lock, wake, finished, watchdog};

    // The exit code -1 marks a run that ended in an error instead of an exit code. The description
    // serves as both standard error and summary.
    auto failed = [&binaryName](const QString &description) {
        return Result(false, -1, {}, description, Transport::viaCLI(binaryName), description);
    };
    try {
        const PelkProcessResult run =
            PelkProcessRunner::run(executable, arguments, std::nullopt, std::nullopt, true, &token);
        // Both texts are trimmed before use, so output of white space only counts as empty in the
        // result and in the choice of summary.
        const QString out = run.stdoutString().trimmed();
        const QString err = run.stderrString().trimmed();
        // Success depends on the exit code alone; a JSON "error" text with code 0 still counts as
        // a success.
        return Result(run.exitCode == 0, run.exitCode, out, err, Transport::viaCLI(binaryName),
                      extractSummary(out, err, binaryName, run.exitCode));
    } catch (const PelkProcessError &error) {
        return failed(error.description());
    } catch (const std::system_error &error) {
        return failed(QString::fromStdString(error.code().message()));
    }
}

std::optional<PelkSuiteCommandResult> runCLI(const PelkSuiteCommandEnvelope &envelope,
                                             const QStringList &extraSearchDirectories, double timeoutSeconds)
{
    // Nothing is returned both when the kind has no command-line form and when its tool is not
    // found, so the caller cannot tell the two apart. A tool that runs and fails gives a result
    // instead.
    const auto command = invocation(envelope);
    if (!command)
        return std::nullopt;
    const auto tool = command->targetApp.cliExecutableURL(extraSearchDirectories);
    if (!tool)
        return std::nullopt;
    return runExecutable(*tool, command->arguments, timeoutSeconds);
}

PelkSuiteCommandResult runRawCLI(PelkSuiteApp app, const QStringList &arguments, const QStringList &extraSearchDirectories,
                                 double timeoutSeconds)
{
    // Unlike runCLI, a missing tool is answered with a failed result. Its code 127 is the shell's
    // usual one for a command that was not found.
    if (const auto tool = app.cliExecutableURL(extraSearchDirectories))
        return runExecutable(*tool, arguments, timeoutSeconds);
    const QString name = app.rawValue();
    return Result(false, 127, {}, name + u" CLI binary not found.", Transport::none(),
                  pelkKitText(name + u" CLI is not installed.", name + QString::fromUtf8(" CLI aracı kurulu değil.")));
}

QString dataChangedNotificationName(PelkSuiteApp app)
{
    return PelkSuiteCommandBus::dataChangedNotificationName(app);
}

void postDataChanged(PelkSuiteApp app)
{
    PelkDistributedNotification::post(dataChangedNotificationName(app));
}

PelkSuiteCommandLineRoute commandLineRoute()
{
    PelkSuiteCommandLineRoute route;
    // Asks for both a command-line form and an installed tool, searching without extra
    // directories. The answer holds only for that moment: run repeats the search and can still
    // return nothing.
    route.isAvailable = [](const PelkSuiteCommandEnvelope &envelope) {
        return invocation(envelope).has_value() && envelope.targetApp.cliExecutableURL().has_value();
    };
    route.run = runCLI;
    return route;
}

} // namespace PelkSuiteCLIBridge
