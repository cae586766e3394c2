#pragma once
// The site and keyword lists the focus side ships with. They are plain
// configuration: changing a host here changes the preset rules (and their
// derived ids) built from it, nothing else.

#include <array>

namespace FocusBuiltInLists {

// Bare lower-case hosts, no scheme, port or "www.". Order = rule order.
inline constexpr std::array<const char *, 6> socialMediaDomains = {
    "facebook.com", "instagram.com", "x.com", "twitter.com", "reddit.com", "tiktok.com"};
inline constexpr std::array<const char *, 3> videoStreamingDomains = {"youtube.com", "twitch.tv", "netflix.com"};
inline constexpr std::array<const char *, 2> newsDistractionDomains = {"news.ycombinator.com", "9gag.com"};

// The social network host among the classifier's distraction keywords. It is
// matched as a plain substring of titles and bundle ids, so it must not be a
// short host that hides inside unrelated names ("x.com" is in "dropbox.com").
inline constexpr const char *classifierSocialNetworkHost = "facebook.com";

} // namespace FocusBuiltInLists
