/*
 * Sorts one sampled window into a project, category and billing choice, and folds successive
 * samples into a list of time slices. classify() returns at its first match, so the order of its
 * tests is the policy. Its result is then what appendOrMergeSlice() compares with the newest slice
 * to decide between growing that slice and starting another. Nothing is remembered between calls:
 * the caller owns the slice list, and because only its last entry is examined, samples need to
 * arrive in time order.
 */
#include "ActivityClassifierEngine.h"

#include "models/FocusBuiltInLists.h"
#include "util/CoreFormat.h"

#include <QTextBoundaryFinder>

#include <initializer_list>

namespace {

// Keywords in these lists must be lower-case: they are searched case-sensitively in texts that
// classify() has already lower-cased.
const std::initializer_list<const char *> kDistraction = {
    "youtube", "netflix", "twitch", "reddit", FocusBuiltInLists::classifierSocialNetworkHost,
    "twitter", "instagram", "tiktok", "steam"};
const std::initializer_list<const char *> kEngineering = {
    "xcode", "vscode", "cursor", "jetbrains", "terminal", "iterm", "warp", "ghostty", "zed", "antigravity", "pelk"};
const std::initializer_list<const char *> kDesign = {
    "figma", "sketch", "adobe", "blender", "finalcut", "pixelmator", "affinity"};
const std::initializer_list<const char *> kMeetings = {
    "slack", "teams", "zoom", "mail", "messages", "telegram", "whatsapp", "discord"};
const std::initializer_list<const char *> kResearch = {
    "safari", "chrome", "firefox", "arc", "brave", "obsidian", "notion", "preview"};

// Plain substring search, so a keyword also hits inside a longer word; short keywords need care.
bool anyIn(std::initializer_list<const char *> keywords, const QString &a, const QString &b)
{
    for (const char *k : keywords) {
        const QLatin1String keyword(k);
        if (a.contains(keyword) || b.contains(keyword))
            return true;
    }
    return false;
}

// Counts user-perceived characters rather than UTF-16 units, so an emoji or a letter with
// combining marks counts once. The finder returns -1 past the end, which stops the loop.
qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

namespace ActivityClassifierEngine {

std::optional<QString> inferWorkspaceName(const QString &windowTitle)
{
    // The separator is an em dash with a space on both sides, so hyphens inside file names do not
    // split. "main.cpp — pelk — Editor" gives three parts and yields "pelk"; a title without the
    // separator gives one part and no name.
    const QStringList parts = windowTitle.split(QString::fromUtf8(" \u2014 "));
    if (parts.size() < 2)
        return std::nullopt;
    const QString name = parts[1].trimmed();
    if (name.isEmpty() || graphemeCount(name) > 36)
        return std::nullopt;
    return name;
}

ActivityClassification classify(const QString &appName, const QString &bundleIdentifier, const QString &windowTitle,
                                 const FocusSettings &settings)
{
    const QString app = appName.toLower();
    const QString bundle = bundleIdentifier.toLower();
    const QString title = windowTitle.toLower();

    for (const ProjectRule &rule : settings.rules) {
        const QString b = rule.bundleIDContains.trimmed().toLower();
        const QString t = rule.titleContains.trimmed().toLower();
        // A rule with both fields blank would otherwise hold for every sample, since a blank field
        // counts as satisfied below.
        if (b.isEmpty() && t.isEmpty())
            continue;
        // A blank field sets no condition, and filled fields must both hold. The bundle text may
        // also be found in the application name, which helps when the identifier does not contain
        // it.
        const bool bundleHolds = b.isEmpty() || bundle.contains(b) || app.contains(b);
        const bool titleHolds = t.isEmpty() || title.contains(t);
        if (bundleHolds && titleHolds)
            return {rule.projectName, rule.category, rule.isBillable, rule.hourlyRate};
    }

    // Blocked names must equal the whole application name, ignoring case; no substring match here.
    for (const QString &blocked : settings.blockedAppNames)
        if (blocked.toLower() == app)
            return {appName, FocusCategory::distraction, false, 0};

    // Searches the title instead of the application name, and runs before the research list: a
    // Firefox window titled "YouTube" is a distraction here, although "firefox" would make it
    // research further down.
    if (anyIn(kDistraction, title, bundle))
        return {appName, FocusCategory::distraction, false, 0};
    // The workspace name is taken from the original title, not the lower-cased copy, so the
    // project keeps its spelling.
    if (anyIn(kEngineering, bundle, app))
        return {inferWorkspaceName(windowTitle).value_or(QStringLiteral("Engineering")), FocusCategory::deepWork, true,
                settings.defaultHourlyRate};
    if (anyIn(kDesign, bundle, app))
        return {inferWorkspaceName(windowTitle).value_or(QStringLiteral("Design")), FocusCategory::design, true,
                settings.defaultHourlyRate};
    if (anyIn(kMeetings, bundle, app))
        return {QStringLiteral("Meetings & Chat"), FocusCategory::communication, false, 0};
    if (anyIn(kResearch, bundle, app))
        return {QStringLiteral("Research"), FocusCategory::research, true, settings.defaultHourlyRate};
    return {appName.isEmpty() ? QStringLiteral("General") : appName, FocusCategory::neutral, false, 0};
}

void appendOrMergeSlice(QList<ActivitySlice> &slices, const QString &appName, const QString &bundleIdentifier,
                        const QString &windowTitle, const ActivityClassification &classification,
                        const QDateTime &timestamp, double tickDuration, double maxGapSeconds)
{
    // Rounded to whole milliseconds, so a tick of 2.5 s ends 2500 ms after the timestamp.
    const QDateTime end = timestamp.addMSecs(CoreFormat::roundHalfAway(tickDuration * 1000.0));
    if (!slices.isEmpty()) {
        ActivitySlice &last = slices.last();
        // Negative when the sample starts before the last slice ends; that also passes the gap
        // test and merges.
        const double gap = double(last.endedAt.msecsTo(timestamp)) / 1000.0;
        if (last.bundleIdentifier == bundleIdentifier && last.projectName == classification.projectName
            && last.category == classification.category && gap <= maxGapSeconds) {
            // The end only moves forward, so an overlapping or late sample cannot shorten the
            // slice.
            if (end > last.endedAt)
                last.endedAt = end;
            // A sample without a title leaves the last known one in place.
            if (!windowTitle.isEmpty())
                last.windowTitle = windowTitle;
            return;
        }
    }
    slices.append(ActivitySlice(CoreFormat::newUuid(), appName, bundleIdentifier, windowTitle,
                                classification.projectName, classification.category, classification.isBillable,
                                timestamp, end));
}

} // namespace ActivityClassifierEngine
