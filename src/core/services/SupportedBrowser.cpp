/*
 * Turns a browser case into its texts and finds the case again from a bundle identifier. The enum
 * value is the index into two parallel tables, so lookups by case are plain array reads. The
 * reverse lookups search the identifier table, one exactly and one leniently.
 */
#include "SupportedBrowser.h"

#include "models/EnumText.h"

#include <iterator>

namespace {
// Both tables must follow the order of `Case`: edge is 4, so index 4 holds its identifier here and
// its name below.
const char *const kBundleIds[] = {"com.apple.Safari",           "com.google.Chrome",     "com.brave.Browser",
                                  "company.thebrowser.Browser", "com.microsoft.edgemac", "com.vivaldi.Vivaldi",
                                  "com.operasoftware.Opera"};
const char *const kDisplayNames[] = {"Safari", "Google Chrome", "Brave", "Arc", "Microsoft Edge", "Vivaldi", "Opera"};
} // namespace

QString SupportedBrowser::rawValue() const
{
    return QLatin1String(kBundleIds[value]);
}

QString SupportedBrowser::displayName() const
{
    return QLatin1String(kDisplayNames[value]);
}

QString SupportedBrowser::tabReference() const
{
    return usesSafariTabSyntax() ? QStringLiteral("current tab of front window") : QStringLiteral("active tab of front window");
}

QList<SupportedBrowser> SupportedBrowser::allCases()
{
    QList<SupportedBrowser> out;
    // The identifier table's length sets the count, so a new case needs a row there to be listed.
    for (int i = 0; i < int(std::size(kBundleIds)); ++i)
        out.append(SupportedBrowser(Case(i)));
    return out;
}

std::optional<SupportedBrowser> SupportedBrowser::fromRaw(QStringView text)
{
    if (auto i = EnumText::indexOf(text, kBundleIds))
        return SupportedBrowser(Case(*i));
    return std::nullopt;
}

std::optional<SupportedBrowser> SupportedBrowser::matching(const std::optional<QString> &bundleIdentifier)
{
    if (!bundleIdentifier)
        return std::nullopt;
    // Both sides are lowercased, so " COM.APPLE.SAFARI " matches safari.
    const QString wanted = bundleIdentifier->trimmed().toLower();
    if (wanted.isEmpty())
        return std::nullopt;
    for (SupportedBrowser browser : allCases())
        if (browser.bundleIdentifier().toLower() == wanted)
            return browser;
    return std::nullopt;
}
