/*
 * Holds the text tables and fixed lengths behind the four focus vocabularies, together with the
 * lookups that read them. Each method indexes its table directly with the enum value and checks no
 * bounds. Adding or moving a case therefore means changing each table of that vocabulary in the
 * same way.
 */
#include "FocusEnums.h"

#include <iterator>

using EnumText::utf8;

namespace {
// These names are the text form used by rawValue and fromRaw, so renaming one changes what is
// written to and accepted from stored data. The labels below can change freely.
const char *const kCategoryNames[] = {"deepWork", "design", "communication", "research", "distraction", "neutral"};
const char *const kCategoryEN[] = {"Deep Work", "Design & Media", "Communication", "Research & Docs", "Distraction", "General"};
const char *const kCategoryTR[] = {"Derin Çalışma", "Tasarım & Medya", "İletişim", "Araştırma & Doküman", "Dikkat Dağıtıcı", "Genel"};
const char *const kCategorySymbols[] = {"bolt.fill", "paintbrush.pointed.fill", "bubble.left.and.bubble.right.fill",
                                        "book.fill", "exclamationmark.triangle.fill", "circle.grid.2x2.fill"};

const char *const kModeNames[] = {"pomodoro25", "deepWork50", "sprint90", "shortBreak5", "longBreak", "custom"};
const char *const kModeEN[] = {"Pomodoro 25m", "Deep Work 50m", "Flow Sprint 90m", "Break 5m", "Long Break", "Custom"};
const char *const kModeTR[] = {"Pomodoro 25 dk", "Derin Çalışma 50 dk", "Akış Sprinti 90 dk", "Mola 5 dk", "Uzun Mola", "Özel Süre"};
// Seconds in the order of kModeNames: 1500 is 25 minutes, 3000 is 50, 5400 is 90, 300 is 5, 900 is
// 15 and 2100 is 35. The last two equal the default long break and custom length in FocusSettings,
// but nothing links them, so a change there must be repeated here.
const qint64 kModeSeconds[] = {1500, 3000, 5400, 300, 900, 2100};

const char *const kSoundNames[] = {"deepOcean", "brownNoise", "softRain", "focusPulse"};
const char *const kSoundEN[] = {"Deep Sea Surf", "Warm Brown Noise", "Soft Rain", "Alpha Focus Hum"};
const char *const kSoundTR[] = {"Derin Deniz Dalgası", "Kahverengi Gürültü", "Hafif Yağmur", "Alfa Odak Tonu"};
const char *const kSoundSymbols[] = {"water.waves", "waveform", "cloud.drizzle.fill", "brain.head.profile"};

// Settings store the enforcement mode by these names, not by number, so reordering the cases
// leaves stored files readable while the tables here must move along.
const char *const kLockNames[] = {"shieldAndHide", "shieldOverlayOnly", "terminateLockedApps"};
const char *const kLockEN[] = {"Lock Shield + Auto-Hide (Unbreakable)", "Lock Curtain Over Windows (Keep Open)", "Auto-Quit Locked Apps"};
const char *const kLockTR[] = {"Kilit Perdesi + Otomatik Gizle (Tam Koruma)", "Pencere Üstü Kilit Perdesi (Açık Ama Kilitli)",
                               "Kilitli Uygulamaları Zorla Kapat"};
} // namespace

// Defines rawValue, fromRaw and allCases. For example, fromRaw("design") finds index 1 and returns
// Case(1), which is design.
PELK_ENUM_RAW_IMPL(FocusCategory, kCategoryNames)
QString FocusCategory::labelEN() const { return utf8(kCategoryEN[value]); }
QString FocusCategory::labelTR() const { return utf8(kCategoryTR[value]); }
QString FocusCategory::symbolName() const { return QLatin1String(kCategorySymbols[value]); }

PELK_ENUM_RAW_IMPL(FocusSessionMode, kModeNames)
QString FocusSessionMode::labelEN() const { return utf8(kModeEN[value]); }
QString FocusSessionMode::labelTR() const { return utf8(kModeTR[value]); }
// For longBreak and custom this gives 900 and 2100 whatever the user has configured; code that
// wants the configured length must take it from the settings.
qint64 FocusSessionMode::durationSeconds() const { return kModeSeconds[value]; }

PELK_ENUM_RAW_IMPL(AmbientSoundProfile, kSoundNames)
QString AmbientSoundProfile::labelEN() const { return utf8(kSoundEN[value]); }
QString AmbientSoundProfile::labelTR() const { return utf8(kSoundTR[value]); }
QString AmbientSoundProfile::symbolName() const { return QLatin1String(kSoundSymbols[value]); }

PELK_ENUM_RAW_IMPL(AppLockEnforcementMode, kLockNames)
QString AppLockEnforcementMode::labelEN() const { return utf8(kLockEN[value]); }
QString AppLockEnforcementMode::labelTR() const { return utf8(kLockTR[value]); }
