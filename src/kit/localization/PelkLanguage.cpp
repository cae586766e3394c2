/*
 * Maps language codes and platform tags onto a fixed table of 37 languages and keeps the user's
 * choice among them. A read of the choice runs from current() through storedPreferenceCode() to
 * PelkUserDefaults::value(), which tries the writer's pending values, then the values already
 * read, then the settings file. A change goes the other way: the code enters the read values and
 * the writer, the catalogue is preloaded, and only then is the signal emitted. The environment,
 * the suppression depth and the read values are process-wide, each behind its own mutex.
 */
#include "localization/PelkLanguage.h"

#include "localization/PelkLanguageNotifier.h"
#include "localization/PelkLanguageSelection.h"
#include "localization/PelkLocalizationStore.h"
#include "localization/PelkSettingsWriter.h"
#include "localization/PelkUserDefaults.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// The code and shortCode fields are turned into QString as Latin-1 and must stay plain ASCII; the
// two names are read as UTF-8.
struct LanguageRow {
    const char *code;
    const char *englishName;
    const char *nativeName; // UTF-8
    bool rtl;
    const char *shortCode;
};

// In declaration order of PelkLanguage::Case.
constexpr LanguageRow rows[] = {
    {"ar", "Arabic", "العربية", true, "AR"},
    {"az", "Azerbaijani", "Azərbaycanca", false, "AZ"},
    {"bg", "Bulgarian", "Български", false, "BG"},
    {"ca", "Catalan", "Català", false, "CA"},
    {"cs", "Czech", "Čeština", false, "CS"},
    {"da", "Danish", "Dansk", false, "DA"},
    {"de", "German", "Deutsch", false, "DE"},
    {"el", "Greek", "Ελληνικά", false, "EL"},
    {"en", "English", "English", false, "EN"},
    {"es", "Spanish", "Español", false, "ES"},
    {"fa", "Persian", "فارسی", true, "FA"},
    {"fi", "Finnish", "Suomi", false, "FI"},
    {"fr", "French", "Français", false, "FR"},
    {"he", "Hebrew", "עברית", true, "HE"},
    {"hi", "Hindi", "हिन्दी", false, "HI"},
    {"hr", "Croatian", "Hrvatski", false, "HR"},
    {"hu", "Hungarian", "Magyar", false, "HU"},
    {"id", "Indonesian", "Bahasa Indonesia", false, "ID"},
    {"it", "Italian", "Italiano", false, "IT"},
    {"ja", "Japanese", "日本語", false, "JA"},
    {"ko", "Korean", "한국어", false, "KO"},
    {"ms", "Malay", "Bahasa Melayu", false, "MS"},
    {"nb", "Norwegian Bokmål", "Norsk Bokmål", false, "NB"},
    {"nl", "Dutch", "Nederlands", false, "NL"},
    {"pl", "Polish", "Polski", false, "PL"},
    {"pt-BR", "Portuguese (Brazil)", "Português (Brasil)", false, "PT"},
    {"pt-PT", "Portuguese (Portugal)", "Português (Portugal)", false, "PT-PT"},
    {"ro", "Romanian", "Română", false, "RO"},
    {"ru", "Russian", "Русский", false, "RU"},
    {"sk", "Slovak", "Slovenčina", false, "SK"},
    {"sv", "Swedish", "Svenska", false, "SV"},
    {"th", "Thai", "ไทย", false, "TH"},
    {"tr", "Turkish", "Türkçe", false, "TR"},
    {"uk", "Ukrainian", "Українська", false, "UK"},
    {"vi", "Vietnamese", "Tiếng Việt", false, "VI"},
    {"zh-Hans", "Chinese (Simplified)", "简体中文", false, "ZH"},
    {"zh-Hant", "Chinese (Traditional)", "繁體中文", false, "ZH-TW"},
};
constexpr int languageCount = int(std::size(rows));
// Ties the table to the enum at both ends, so a language added to only one of them stops the
// build. It does not see two rows swapped in the middle: that order has to be kept by hand.
static_assert(languageCount == 37 && PelkLanguage::zhHant == 36);

// The enum value is used directly as the index, so it must be one of the declared cases;
// fromRaw(), match() and allCases() build theirs from a table index or a named case.
const LanguageRow &row(PelkLanguage l)
{
    return rows[int(l.value)];
}

// Storing the choice is suppressed while a follow-system host applies the
// system language (see applyFollowSystem).
struct PersistenceGuard {
    // A depth rather than a flag, so that when applyFollowSystem() is nested, the end of the inner
    // call does not switch storing back on for the outer one. The depth belongs to the process,
    // not to one thread.
    QMutex lock;
    int suppressDepth = 0;
    static PersistenceGuard &shared()
    {
        static PersistenceGuard guard;
        return guard;
    }
};

struct EnvironmentHolder {
    QMutex lock;
    PelkLanguage::Environment environment;
    static EnvironmentHolder &shared()
    {
        static EnvironmentHolder holder;
        return holder;
    }
};

// Returns a copy, so that the lock is released before the caller runs preferredLanguages. That
// callback may then use the environment itself without blocking on a mutex its own thread holds.
PelkLanguage::Environment environment()
{
    EnvironmentHolder &h = EnvironmentHolder::shared();
    QMutexLocker locker(&h.lock);
    return h.environment;
}

void storePreference(const QString &code)
{
    PelkUserDefaults::write(QLatin1String(PelkLanguage::defaultsKey), code);
}

// The order of the tags is the order of preference. For "xx", "de-AT", "fr" the first matches
// nothing and the second is reduced to "de", so German is returned and "fr" is not looked at.
std::optional<PelkLanguage> firstMatch(const QStringList &tags)
{
    for (const QString &tag : tags)
        if (auto l = PelkLanguage::match(tag))
            return l;
    return std::nullopt;
}

// The catalogue is loaded before the signal, because receivers on this thread run inside the emit
// and will ask for texts at once.
void announce(PelkLanguage language)
{
    PelkLocalizationStore::shared().preloadIfNeeded(language);
    Q_EMIT PelkLanguageNotifier::shared().pelkLanguageDidChange(language);
}

} // namespace

QString PelkLanguage::rawValue() const
{
    return QLatin1String(row(*this).code);
}

QString PelkLanguage::englishName() const
{
    return QString::fromUtf8(row(*this).englishName);
}

QString PelkLanguage::nativeName() const
{
    return QString::fromUtf8(row(*this).nativeName);
}

QString PelkLanguage::displayName() const
{
    const QString native = nativeName();
    const QString english = englishName();
    if (native.compare(english, Qt::CaseInsensitive) == 0)
        return native;
    return native + QStringLiteral(" (") + english + u')';
}

bool PelkLanguage::isRTL() const
{
    return row(*this).rtl;
}

QString PelkLanguage::shortCode() const
{
    return QLatin1String(row(*this).shortCode);
}

QLocale PelkLanguage::locale() const
{
    return QLocale(rawValue());
}

// The parents have no parent of their own, so a lookup needs just one step back and cannot loop.
std::optional<PelkLanguage> PelkLanguage::fallbackParent() const
{
    switch (value) {
    case ptPT:
        return PelkLanguage(ptBR);
    case zhHant:
        return PelkLanguage(zhHans);
    default:
        return std::nullopt;
    }
}

// The strict counterpart of match(): "pt-BR" is found, while "pt-br" and "pt_BR" are not.
std::optional<PelkLanguage> PelkLanguage::fromRaw(QStringView code)
{
    for (int i = 0; i < languageCount; ++i)
        if (code == QLatin1String(rows[i].code))
            return PelkLanguage(Case(i));
    return std::nullopt;
}

QList<PelkLanguage> PelkLanguage::allCases()
{
    QList<PelkLanguage> out;
    out.reserve(languageCount);
    for (int i = 0; i < languageCount; ++i)
        out.append(PelkLanguage(Case(i)));
    return out;
}

QList<PelkLanguage> PelkLanguage::sortedCases()
{
    // Built once, on the first call; initialisation of a local static is thread-safe. The
    // lower-cased names are computed beforehand so that the comparison does not build them again
    // for each pair.
    static const QList<PelkLanguage> sorted = [] {
        QList<std::pair<QString, PelkLanguage>> keyed;
        for (PelkLanguage l : allCases())
            keyed.append({l.englishName().toLower(), l});
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QList<PelkLanguage> out;
        for (const auto &k : keyed)
            out.append(k.second);
        return out;
    }();
    return sorted;
}

// Goes from the most exact reading to the loosest: the whole tag, then the language families that
// need their own rule, then the base language alone. "en_US" becomes "en-US", equals no code,
// belongs to no special family and ends as "en".
std::optional<PelkLanguage> PelkLanguage::match(QStringView rawTag)
{
    QString tag = rawTag.trimmed().toString();
    tag.replace(u'_', u'-');
    if (tag.isEmpty())
        return std::nullopt;
    // Ignores case, so "PT-br" or "ZH-HANT" is settled here, before the family rules.
    for (int i = 0; i < languageCount; ++i)
        if (tag.compare(QLatin1String(rows[i].code), Qt::CaseInsensitive) == 0)
            return PelkLanguage(Case(i));

    tag = tag.toLower();
    // Asks for the whole subtag: "no" and "no-no" belong to Norwegian, but a longer code that
    // merely begins with the same letters does not.
    auto isOrStartsWith = [&](const char *base) {
        return tag == QLatin1String(base) || tag.startsWith(QLatin1String(base) + u'-');
    };
    if (isOrStartsWith("zh")) {
        // Looks for the script or the region anywhere in the lower-cased tag: "zh-hant-tw" and
        // "zh-hk" give zhHant, while "zh" and "zh-sg" contain none of the four and give zhHans.
        for (const char *traditional : {"hant", "-tw", "-hk", "-mo"})
            if (tag.contains(QLatin1String(traditional)))
                return PelkLanguage(zhHant);
        return PelkLanguage(zhHans);
    }
    // Only tags starting with "pt-pt" lead to the European form; a bare "pt" or "pt-ao" gives
    // ptBR.
    if (isOrStartsWith("pt"))
        return PelkLanguage(tag.startsWith(QLatin1String("pt-pt")) ? ptPT : ptBR);
    // The table has a single Norwegian row, so the general code and Nynorsk lead to Bokmål too.
    if (isOrStartsWith("no") || isOrStartsWith("nb") || isOrStartsWith("nn"))
        return PelkLanguage(nb);

    // Takes the first piece that is not empty, so a stray leading separator does no harm: "-de-de"
    // splits into "", "de", "de" and gives "de". The views point into tag, which must not change
    // from here on.
    QStringView base = tag;
    for (QStringView piece : QStringView(tag).split(u'-')) {
        if (!piece.isEmpty()) {
            base = piece;
            break;
        }
    }
    // The withdrawn ISO 639 codes of Hebrew and Indonesian.
    if (base == u"iw")
        return PelkLanguage(he);
    if (base == u"in")
        return PelkLanguage(id);
    // The base is lower case and has no hyphen, so the codes with a region or script cannot match
    // here; their families have returned above.
    for (int i = 0; i < languageCount; ++i)
        if (base == QLatin1String(rows[i].code))
            return PelkLanguage(Case(i));
    return std::nullopt;
}

PelkLanguage PelkLanguage::resolve(const QStringList &tags)
{
    return firstMatch(tags).value_or(PelkLanguage(en));
}

QStringList PelkLanguage::preferredLanguageTags()
{
    const Environment env = environment();
    if (env.preferredLanguages)
        return env.preferredLanguages();
    return QLocale::system().uiLanguages();
}

PelkLanguage PelkLanguage::systemResolved()
{
    return resolve(preferredLanguageTags());
}

// Never returns an empty text: a missing or blank value becomes the "system" code. Whether the
// text names a known language is not checked here.
QString PelkLanguage::storedPreferenceCode()
{
    const QVariant stored = PelkUserDefaults::value(QLatin1String(defaultsKey));
    const QString text = stored.isValid() ? stored.toString().trimmed() : QString();
    return text.isEmpty() ? QLatin1String(systemPreferenceCode) : text;
}

bool PelkLanguage::isFollowingSystem()
{
    return storedPreferenceCode().compare(QLatin1String(systemPreferenceCode), Qt::CaseInsensitive) == 0;
}

// A stored text that matches no language is treated like "system". It goes through match(), so a
// platform form such as "de_DE" is understood as well.
PelkLanguage PelkLanguage::current()
{
    const QString stored = storedPreferenceCode();
    if (stored.compare(QLatin1String(systemPreferenceCode), Qt::CaseInsensitive) != 0)
        if (auto l = match(stored))
            return *l;
    return systemResolved();
}

// The depth is copied and the lock released before anything else happens. Receivers run inside
// announce(), and one that calls setCurrent() again would otherwise wait forever for the mutex
// held by its own thread. A suppressed call skips only the storing; it still announces.
void PelkLanguage::setCurrent(PelkLanguage language)
{
    int depth;
    {
        PersistenceGuard &g = PersistenceGuard::shared();
        QMutexLocker locker(&g.lock);
        depth = g.suppressDepth;
    }
    if (depth < 1)
        storePreference(language.rawValue());
    announce(language);
}

// Stores without looking at the suppression depth, so it takes effect even inside an
// applyFollowSystem() closure.
void PelkLanguage::setFollowSystem()
{
    storePreference(QLatin1String(systemPreferenceCode));
    announce(systemResolved());
}

// "system" is stored first, and the depth raised only afterwards. The lock is not held while the
// closure runs, because the setCurrent() expected inside it takes the same lock. With an empty
// closure the call amounts to setFollowSystem().
void PelkLanguage::applyFollowSystem(const std::function<void()> &apply)
{
    setFollowSystem();
    PersistenceGuard &g = PersistenceGuard::shared();
    {
        QMutexLocker locker(&g.lock);
        ++g.suppressDepth;
    }
    // Lowered again even when the host's closure throws.
    struct Restore {
        PersistenceGuard &g;
        ~Restore()
        {
            QMutexLocker locker(&g.lock);
            g.suppressDepth = std::max(0, g.suppressDepth - 1);
        }
    } restore{g};
    if (apply)
        apply();
}

// A value that is not a string is treated as blank. The exact code is tried before the looser
// match(), so "pt_PT" fails in fromRaw() and is then recognised as ptPT.
PelkLanguage PelkLanguage::fromJson(const Json::Value &value)
{
    const QString text = value.isString() ? value.toString().trimmed() : QString();
    if (text.isEmpty() || text.compare(QLatin1String(systemPreferenceCode), Qt::CaseInsensitive) == 0)
        return systemResolved();
    if (auto l = fromRaw(text))
        return *l;
    if (auto l = match(text))
        return *l;
    return systemResolved();
}

Json::Node PelkLanguage::toJson() const
{
    return Json::Node(rawValue());
}

// Values already read are kept. They are filed under their store, so another defaultsFile gets
// entries of its own, while returning to an earlier file finds the old ones until
// forgetReadValues() is called.
void PelkLanguage::setEnvironment(Environment env)
{
    EnvironmentHolder &h = EnvironmentHolder::shared();
    QMutexLocker locker(&h.lock);
    h.environment = std::move(env);
}

// Created once and never deleted, so the reference stays valid even while other static objects are
// destroyed. The metatype is registered first because queued delivery to another thread has to
// copy the argument.
PelkLanguageNotifier &PelkLanguageNotifier::shared()
{
    static PelkLanguageNotifier *notifier = [] {
        qRegisterMetaType<PelkLanguage>();
        auto *n = new PelkLanguageNotifier;
        // Owned by the main thread whichever thread asks first.
        if (QCoreApplication *app = QCoreApplication::instance())
            n->moveToThread(app->thread());
        return n;
    }();
    return *notifier;
}

PelkLanguageSelection PelkLanguageSelection::current()
{
    if (PelkLanguage::isFollowingSystem())
        return system();
    return explicitly(PelkLanguage::current());
}

// Here, beside the environment it reads.
namespace {

// Makes a new object for each call, owned by the caller, so threads do not share a QSettings
// instance. A named file is read as INI; otherwise the platform's own storage for the application
// is used.
std::unique_ptr<QSettings> openDefaultsAt(const QString &file, const QString &application)
{
    if (!file.isEmpty())
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("QuespoOn"), application);
}

// What names the defaults' file for the writer's pending values.
QString defaultsStore(const QString &file, const QString &application)
{
    // The prefix sets application names apart from file paths: an application "demo" becomes
    // "defaults:demo". Reading and writing must build the name the same way, or a pending value
    // would not be found.
    return file.isEmpty() ? QStringLiteral("defaults:") + application : file;
}

} // namespace

std::unique_ptr<QSettings> PelkUserDefaults::open()
{
    return openDefaultsAt(environment().defaultsFile, QCoreApplication::applicationName());
}

namespace {

// Keyed by store and then by key. A key missing from the file is remembered too, as an invalid
// QVariant, so it does not cause another file read.
struct ReadValues {
    QMutex lock;
    std::map<std::pair<QString, QString>, QVariant> values;

    static ReadValues &shared()
    {
        static ReadValues read;
        return read;
    }
};

} // namespace

// The pending values come first, because the file may not hold them yet. The file is opened
// without the lock, so other readers need not wait for the disk; two threads that both miss may
// therefore each read it.
QVariant PelkUserDefaults::value(const QString &key)
{
    const QString file = environment().defaultsFile;
    const QString application = QCoreApplication::applicationName();
    const QString store = defaultsStore(file, application);
    if (std::optional<QVariant> waiting = PelkSettingsWriter::shared().pending(store, key))
        return *waiting;
    ReadValues &read = ReadValues::shared();
    {
        QMutexLocker locker(&read.lock);
        if (const auto it = read.values.find({store, key}); it != read.values.end())
            return it->second;
    }
    const QVariant fromFile = openDefaultsAt(file, application)->value(key);
    QMutexLocker locker(&read.lock);
    read.values[{store, key}] = fromFile;
    return fromFile;
}

// Values still pending in the writer are not affected and keep their precedence in value().
void PelkUserDefaults::forgetReadValues()
{
    ReadValues &read = ReadValues::shared();
    QMutexLocker locker(&read.lock);
    read.values.clear();
}

// The read values are updated before the writer is called, so a following value() returns the new
// value without waiting for the file. The closure holds copies of both names and stays usable
// after this call returns.
void PelkUserDefaults::write(const QString &key, const QVariant &value)
{
    // Named now, on the caller's thread: the writer's thread reads neither
    // the environment nor the application object.
    const QString file = environment().defaultsFile;
    const QString application = QCoreApplication::applicationName();
    {
        ReadValues &read = ReadValues::shared();
        QMutexLocker locker(&read.lock);
        read.values[{defaultsStore(file, application), key}] = value;
    }
    PelkSettingsWriter::shared().write(defaultsStore(file, application),
                                       [file, application] { return openDefaultsAt(file, application); }, key, value);
}
