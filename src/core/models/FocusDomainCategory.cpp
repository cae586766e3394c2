/*
 * Supplies the names, labels and symbols of the site categories from four parallel tables indexed
 * by the enum value. A new case needs an entry at the same position in each table, or a lookup
 * returns a neighbour's text or reads past the end.
 */
#include "FocusDomainCategory.h"

#include <iterator>

using EnumText::utf8;

namespace {
const char *const kCategoryNames[] = {"socialMedia", "videoStreaming", "newsDistractions", "custom"};
const char *const kCategoryEN[] = {"Social Media", "Video & Streaming", "News & Distractions", "Custom"};
const char *const kCategoryTR[] = {"Sosyal Medya", "Video & Yayın", "Haber & Dikkat Dağıtıcı", "Özel"};
const char *const kCategorySymbols[] = {"bubble.left.and.exclamationmark.bubble.right.fill", "play.tv.fill",
                                        "newspaper.fill", "globe"};
} // namespace

PELK_ENUM_RAW_IMPL(FocusDomainCategory, kCategoryNames)
QString FocusDomainCategory::labelEN() const { return utf8(kCategoryEN[value]); }
QString FocusDomainCategory::labelTR() const { return utf8(kCategoryTR[value]); }
QString FocusDomainCategory::symbolName() const { return QLatin1String(kCategorySymbols[value]); }
