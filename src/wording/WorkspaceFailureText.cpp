/*
 * Turns the failures, damaged values and damaged-text places the store reports into English or
 * Turkish sentences. Each sentence is a constant pattern with named parts; a public function
 * copies the report's values into a Parts and hands it to fill, which picks the language's pattern
 * and puts the parts in. Longer sentences are built from the inside out: a reason or clause is
 * worded first and then becomes a part of the sentence around it, as when refusal goes through
 * cannotRead and readProblem. The only data shared between calls is constant, so the functions can
 * be called in any order.
 */
#include "WorkspaceFailureText.h"

#include "util/SystemErrorText.h"

#include <cerrno>
#include <iterator>

namespace WorkspaceFailureText
{

namespace
{

using Kind = WorkspaceFailure::Kind;

// One text in both languages. Parts go in by name ("{path}"), as the two
// languages order them differently; what fills a part is never read again
// for names, so a path holding "{reason}" stays as it is.
struct Words {
    // Plain pointers to string literals keep the tables constexpr, and the literals last as long
    // as the program, so the views that sentences() hands out stay valid.
    const char16_t *english;
    const char16_t *turkish;
    // Parts the English names that the Turkish leaves out on purpose
    // ("{step}"); every other part is named in both.
    const char16_t *turkishLeavesOut = u"";
    QStringView in(Language language) const { return language == Language::turkish ? turkish : english; }
};

// The values one sentence may draw on. A member left unset goes in as nothing, so a caller sets
// just what its pattern can name. A new member also needs a row in kPartNames, or its "{name}"
// stays in the text as written.
struct Parts {
    QString path;
    QString target; // where a link leads, as the link names it
    QString reason; // the system's, in the sentence's language
    QString seconds;
    QString what; // what the file holds, already worded
    QString kept; // where a copy was kept, already worded
    QString step;
    QString task;
    QString field;
    QString value;
    QString count;
    QString key;
    QString line;
    QString column;
};

// Each part by the name a sentence gives it.
const std::pair<QStringView, QString Parts::*> kPartNames[] = {
    {u"path", &Parts::path}, {u"target", &Parts::target}, {u"reason", &Parts::reason},
    {u"seconds", &Parts::seconds}, {u"what", &Parts::what}, {u"kept", &Parts::kept},
    {u"step", &Parts::step}, {u"task", &Parts::task}, {u"field", &Parts::field},
    {u"value", &Parts::value}, {u"count", &Parts::count}, {u"key", &Parts::key},
    {u"line", &Parts::line}, {u"column", &Parts::column},
};

// The result points into `parts`, so it is good only while that object lives; fill uses it at
// once. Null means the name is unknown, which is different from a known part that is empty: the
// first leaves the braces in the text, the second removes them.
const QString *part(const Parts &parts, QStringView name)
{
    for (const auto &[n, member] : kPartNames)
        if (n == name)
            return &(parts.*member);
    return nullptr;
}

// One pass from left to right: a value goes straight to the output while the scan moves on in the
// pattern alone. With path "a{reason}" and reason "disk full", "{path}: {reason}" gives
// "a{reason}: disk full".
QString fill(QStringView pattern, const Parts &parts = {})
{
    QString out;
    out.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'{') {
            // Without a closing brace indexOf gives -1, `close > i` fails and the brace is copied
            // like any other character.
            const qsizetype close = pattern.indexOf(u'}', i);
            if (const QString *p = close > i ? part(parts, pattern.sliced(i + 1, close - i - 1)) : nullptr) {
                out += *p;
                // The loop's own ++i then steps past the closing brace.
                i = close;
                continue;
            }
        }
        // After an unknown name just the opening brace is copied and the scan goes on with the
        // next character, so a known part further in is still found: "{x{path}" becomes "{x"
        // followed by the path.
        out += pattern[i];
    }
    return out;
}

// Parts the chosen language does not name are ignored, so callers fill one Parts for both
// languages.
QString fill(const Words &words, Language language, const Parts &parts = {})
{
    return fill(words.in(language), parts);
}

// Every failure kind, in the order WorkspaceFailure::Kind lists them. For a
// kind that keeps the file from being read, why it could not be read (a
// refused write says "Cannot read <path>: <why>"); for the others, why a
// write was refused.
struct KindWords {
    Kind kind;
    Words words;
};

// The position of a row is its kind's number, as wordsFor indexes the table directly. "{kept}"
// follows its neighbour without a space because the clause that fills it brings its own "; ", and
// the sentence still reads whole when no copy was kept.
constexpr KindWords kKinds[] = {
    {Kind::none, {u"", u""}},
    {Kind::lockFileIsLink, {u"the lock file {path} is a symbolic link", u"kilit dosyası {path} sembolik bir bağlantı"}},
    {Kind::lockFileCannotOpen,
     {u"cannot open the lock file {path}: {reason}", u"kilit dosyası {path} açılamıyor: {reason}"}},
    {Kind::lockFileNotRegular,
     {u"the lock file {path} is not a regular file", u"kilit dosyası {path} normal bir dosya değil"}},
    {Kind::cannotLock, {u"cannot lock {path}: {reason}", u"{path} kilitlenemiyor: {reason}"}},
    {Kind::lockBusy,
     {u"another program holds the lock on {path}", u"{path} üzerindeki kilidi başka bir program tutuyor"}},
    {Kind::lockHeldTooLong,
     {u"another program held the lock on {path} for more than {seconds} s",
      u"{path} üzerindeki kilidi başka bir program {seconds} sn'den uzun süre tuttu"}},
    {Kind::linkLeadsNowhere,
     {u"it is a symbolic link to {target}, which does not exist",
      u"bu, {target} hedefine giden sembolik bir bağlantı ve hedef yok"}},
    {Kind::linkCannotBeFollowed,
     {u"it is a symbolic link to {target}, which cannot be followed ({reason})",
      u"bu, {target} hedefine giden sembolik bir bağlantı ve hedef izlenemiyor ({reason})"}},
    {Kind::linkNotRegularFile,
     {u"it is a symbolic link to {target}, which is not a regular file",
      u"bu, {target} hedefine giden sembolik bir bağlantı ve hedef normal bir dosya değil"}},
    {Kind::cannotOpen, {u"{reason}", u"{reason}"}},
    {Kind::fileChanging,
     {u"another program is writing it, and it was not whole after {seconds} s; try again once that program is done",
      u"başka bir program dosyayı yazıyor ve dosya {seconds} sn sonra hâlâ tamamlanmamıştı; o program işini bitirince "
      u"yeniden deneyin"}},
    {Kind::notUnderstood,
     {u"{path} holds {what} that this version does not understand; nothing was changed",
      u"{path}, bu sürümün anlamadığı {what} içeriyor; hiçbir şey değiştirilmedi"}},
    {Kind::damagedValue,
     {u"{path} holds {what}{kept}; nothing was changed", u"{path} içinde bozuk bir değer var{kept}; hiçbir şey değiştirilmedi",
      u"{what}"}},
    {Kind::damagedCopyNotKept,
     {u"Could not keep a copy of the workspace file with damaged text; nothing was changed.",
      u"Bozuk metin içeren çalışma alanı dosyasının bir kopyası saklanamadı; hiçbir şey değiştirilmedi."}},
    {Kind::unreadableNotMovedAside,
     {u"Could not move the unreadable workspace file aside; it was left untouched.",
      u"Okunamayan çalışma alanı dosyası kenara taşınamadı; dosyaya dokunulmadı."}},
    // The step is the writer's own English ("set permissions"): the Turkish leaves it out.
    {Kind::writeFailed, {u"{step}: {reason}", u"dosya yazılamadı: {reason}", u"{step}"}},
    {Kind::changedAtEveryTry,
     {u"another program kept changing {path} while it was being saved; nothing was written",
      u"{path} kaydedilirken başka bir program onu değiştirip durdu; hiçbir şey yazılmadı"}},
    // The English is the encoder's own account.
    {Kind::notEncodable,
     {u"{what}", u"çalışma alanında JSON olarak yazılamayan bir değer var; hiçbir şey değiştirilmedi", u"{what}"}},
};

// Compares each row's kind with its index; being constexpr, it can run inside the static_assert
// below and costs nothing at run time.
constexpr bool inKindOrder()
{
    for (size_t i = 0; i < std::size(kKinds); ++i)
        if (size_t(kKinds[i].kind) != i)
            return false;
    return true;
}
// The length is measured against notEncodable as the last kind. A kind listed after it needs a row
// at the end of the table and has to take its place in this check.
static_assert(std::size(kKinds) == size_t(Kind::notEncodable) + 1 && inKindOrder(),
              "one row for each failure kind, in the order of the kinds");

// There is no bounds check here: the static_assert above is what makes the index match the kind.
const Words &wordsFor(Kind kind)
{
    return kKinds[size_t(kind)].words;
}

// The kinds whose sentence gives just the reason and does not name the file. refusal therefore
// wraps them in "Cannot read <path>: ", and readProblem words them from the table. The sentences
// for notUnderstood and damagedValue name {path} themselves, so adding those kinds here would make
// refusal name the file twice.
bool keepsFromReading(Kind kind)
{
    return kind == Kind::linkLeadsNowhere || kind == Kind::linkCannotBeFollowed || kind == Kind::linkNotRegularFile
        || kind == Kind::cannotOpen || kind == Kind::fileChanging;
}

constexpr Words kCannotRead{u"Cannot read {path}: {what}", u"Okunamıyor: {path}: {what}"};
constexpr Words kKeptCopy{u"; a copy was kept as {kept}", u"; bir kopyası {kept} olarak saklandı"};

// Where a file that is not JSON went wrong first, for the user who mends
// the copy kept aside.
constexpr Words kNotJsonAt{u"not JSON, the first error at line {line}, column {column}",
                           u"JSON değil, ilk hata {line}. satır, {column}. sütunda"};

// What a file this version does not understand holds.
constexpr Words kNewerSchema{u"schemaVersion {value}", u"schemaVersion {value}"};
// The Turkish carries the case ending that the notUnderstood sentence needs around {what}.
constexpr Words kValueAt{u"{value} at {field}", u"{field} alanındaki {value} değerini"};
constexpr Words kUnreadableValueAt{u"an unreadable value at {field}", u"{field} alanında okunamayan bir değer"};

// A value the store must understand that holds damaged text: in the reason
// a refusal gives, and as a clause of its own.
constexpr Words kDamagedInTask{u"damaged text in the {field} of task \"{task}\": {value}",
                               u"\"{task}\" görevinin {field} alanında bozuk metin: {value}"};
// For a value that belongs to no task, which the report marks with a null task.
constexpr Words kDamagedIn{u"damaged text in {field}: {value}", u"{field} içinde bozuk metin: {value}"};
constexpr Words kDamagedHeldInTask{u"the {field} of task \"{task}\" holds damaged text ({value})",
                                   u"\"{task}\" görevinin {field} alanında bozuk metin var ({value})"};
constexpr Words kDamagedHeldIn{u"{field} holds damaged text ({value})", u"{field} içinde bozuk metin var ({value})"};

// Where damaged text was read with U+FFFD in its place.
constexpr Words kInTask{u"task \"{task}\"", u"\"{task}\" görevindeki"};
// English needs a singular and a plural; the Turkish of both rows is the same, since a noun after
// a number stays singular.
constexpr Words kOneMoreTask{u" and {count} more task", u" ve {count} görevdeki daha"};
constexpr Words kMoreTasks{u" and {count} more tasks", u" ve {count} görevdeki daha"};
constexpr Words kAndElsewhere{u" and elsewhere", u" ve başka yerlerdeki"};
constexpr Words kInTheFile{u"the workspace file", u"çalışma alanı dosyasındaki"};
// The Turkish puts "bozuk metin" right after {what}, which is why the Turkish place phrases above
// end in "-deki" or "-daki". A new place phrase has to end the same way.
constexpr Words kReadMended{u"damaged text in {what} was read with U+FFFD (\uFFFD) in its place",
                            u"{what} bozuk metin yerine U+FFFD (\uFFFD) konarak okundu"};
constexpr Words kDamagedName{
    u"; the member \"{key}\" is a damaged name: its value is kept as it was read, and the field it names reads as "
    u"missing",
    u"; \"{key}\" üye adı bozuk: değeri okunduğu gibi saklanır, adlandırdığı alan ise yokmuş gibi okunur"};

// The texts start in lower case and have no full stop, because they land after a colon or inside
// parentheses.
QString turkishSystemError(int code)
{
    switch (code) {
    case ENOSPC:
        return QStringLiteral("aygıtta yer kalmadı");
    case EDQUOT:
        return QStringLiteral("disk kotası doldu");
    case EACCES:
        return QStringLiteral("erişim izni yok");
    case EPERM:
        return QStringLiteral("bu işleme izin verilmiyor");
    case EROFS:
        return QStringLiteral("dosya sistemi salt okunur");
    case EIO:
        return QStringLiteral("giriş/çıkış hatası");
    case ENOENT:
        return QStringLiteral("böyle bir dosya ya da klasör yok");
    case ENOTDIR:
        return QStringLiteral("yoldaki bir öğe klasör değil");
    case EISDIR:
        return QStringLiteral("bu bir klasör");
    case EEXIST:
        return QStringLiteral("dosya zaten var");
    case ENAMETOOLONG:
        return QStringLiteral("dosya adı çok uzun");
    case ELOOP:
        return QStringLiteral("iç içe çok fazla sembolik bağlantı var");
    case EMFILE:
        return QStringLiteral("bu programın açabileceği dosya sayısı doldu");
    case ENFILE:
        return QStringLiteral("sistemde açılabilecek dosya sayısı doldu");
    case ENOMEM:
        return QStringLiteral("bellek yetersiz");
    case EFBIG:
        return QStringLiteral("dosya izin verilen boyutu aşıyor");
    case EBUSY:
        return QStringLiteral("aygıt ya da kaynak meşgul");
    case EAGAIN:
        return QStringLiteral("kaynak şu an kullanılamıyor");
    case EINTR:
        return QStringLiteral("işlem yarıda kesildi");
    case ETIMEDOUT:
        return QStringLiteral("bağlantı zaman aşımına uğradı");
    case ESTALE:
        return QStringLiteral("ağ dosya sistemindeki dosya artık geçerli değil");
    case ENOTCONN:
        return QStringLiteral("bağlantı kurulu değil");
    case ENODEV:
    case ENXIO:
        return QStringLiteral("aygıt yok");
    // A code without a Turkish text still gives the user a reason, in English, instead of an empty
    // one.
    default:
        return SystemErrorText::english(code);
    }
}

// Copies the values only. Whether the sentence names a task is for the caller to choose, by
// testing whether `task` is null.
Parts damagedParts(const DamagedValue &damaged)
{
    Parts parts;
    parts.task = damaged.task;
    parts.field = damaged.field;
    parts.value = damaged.value;
    return parts;
}

// What a file this version does not understand holds, as the decoder found it.
QString notUnderstoodWhat(const WorkspaceFailure &failure, Language language)
{
    Parts parts;
    // A schema version other than 0 settles it: the sentence names that version, and a failed
    // field reported beside it is not looked at.
    if (failure.schemaVersion != 0) {
        parts.value = QString::number(failure.schemaVersion);
        return fill(kNewerSchema, language, parts);
    }
    if (!failure.failed)
        return failure.value; // the decoder's own account
    parts.field = failure.failed->field;
    parts.value = failure.failed->value;
    // An empty value would leave a gap before "at", so that case has its own wording: "an
    // unreadable value at tasks[1].status" instead of " at tasks[1].status".
    return fill(parts.value.isEmpty() ? kUnreadableValueAt : kValueAt, language, parts);
}

} // namespace

// Lists the kind table first and then the single constants. The kind rows come in by themselves,
// but a new Words constant has to be added to `named`, or the test that walks this list never sees
// it.
QList<Sentence> sentences()
{
    QList<Sentence> all;
    const auto add = [&all](QString name, const Words &words) {
        all.append({std::move(name), words.english, words.turkish, words.turkishLeavesOut});
    };
    for (const KindWords &row : kKinds)
        add(QStringLiteral("kind %1").arg(int(row.kind)), row.words);
    // Holds pointers, so what is listed is the very constant the functions below use and not a
    // copy of it.
    const std::pair<const char *, const Words *> named[] = {
        {"cannot read", &kCannotRead}, {"kept copy", &kKeptCopy}, {"not JSON at", &kNotJsonAt},
        {"newer schema", &kNewerSchema}, {"value at", &kValueAt}, {"unreadable value at", &kUnreadableValueAt},
        {"damaged in task", &kDamagedInTask}, {"damaged in", &kDamagedIn},
        {"damaged held in task", &kDamagedHeldInTask}, {"damaged held in", &kDamagedHeldIn},
        {"in task", &kInTask}, {"one more task", &kOneMoreTask}, {"more tasks", &kMoreTasks},
        {"and elsewhere", &kAndElsewhere}, {"in the file", &kInTheFile}, {"read mended", &kReadMended},
        {"damaged name", &kDamagedName},
    };
    for (const auto &[name, words] : named)
        add(QString::fromLatin1(name), *words);
    return all;
}

// Goes through the same fill as real sentences, with each part's value being its own name in angle
// brackets: "{step}: {reason}" becomes "<step>: <reason>". A misspelt part keeps its braces, which
// makes it easy to spot.
QString filledWithPartNames(QStringView pattern)
{
    Parts parts;
    for (const auto &[name, member] : kPartNames)
        parts.*member = u'<' + name.toString() + u'>';
    return fill(pattern, parts);
}

QString systemError(int code, Language language)
{
    return language == Language::turkish ? turkishSystemError(code) : SystemErrorText::english(code);
}

// Words the reason alone, without the path where the reason allows it, so that cannotRead and
// refusal can set it into their own sentences as {what}. The kinds in keepsFromReading take their
// table row; the others are worded from what the decoder or encoder reported.
QString readProblem(const WorkspaceFailure &failure, Language language)
{
    if (keepsFromReading(failure.kind)) {
        Parts parts;
        parts.target = failure.target;
        parts.reason = systemError(failure.error, language);
        parts.seconds = waitedSeconds(failure);
        return fill(wordsFor(failure.kind), language, parts);
    }
    switch (failure.kind) {
    case Kind::notUnderstood:
        return notUnderstoodWhat(failure, language);
    case Kind::damagedValue:
        // The test is isNull and not isEmpty: a task with an empty title is still a task and is
        // named as task "", while null means the value lies outside any task.
        if (failure.damaged)
            return fill(failure.damaged->task.isNull() ? kDamagedIn : kDamagedInTask, language,
                        damagedParts(*failure.damaged));
        return notUnderstoodWhat(failure, language);
    default:
        // An account in `value` wins over the position of the syntax error; the position is used
        // only when there is no such account. With neither, the result is empty.
        if (failure.notJsonAt && failure.value.isEmpty())
            return notJsonAt(*failure.notJsonAt, language);
        return failure.value;
    }
}

QString notJsonAt(const SyntaxErrorAt &at, Language language)
{
    Parts parts;
    parts.line = QString::number(at.line);
    parts.column = QString::number(at.column);
    return fill(kNotJsonAt, language, parts);
}

// The conversion to seconds works whatever unit `waited` is kept in. Format 'g' with 3 gives at
// most three significant digits and no trailing zeros: 1234 ms reads "1.23" and 2000 ms reads "2".
// Waits up to 999 s read as plain numbers; from 1000 s the format switches to an exponent.
QString waitedSeconds(const WorkspaceFailure &failure)
{
    return QString::number(std::chrono::duration<double>(failure.waited).count(), 'g', 3);
}

// Two fills, one inside the other. For cannotOpen with EACCES on "w.json", readProblem gives
// "erişim izni yok" in Turkish, and the result is "Okunamıyor: w.json: erişim izni yok".
QString cannotRead(const WorkspaceFailure &failure, Language language)
{
    Parts parts;
    parts.path = failure.path;
    parts.what = readProblem(failure, language);
    return fill(kCannotRead, language, parts);
}

QString refusal(const WorkspaceWriteOutcome &outcome, Language language)
{
    const WorkspaceFailure &failure = outcome.failure;
    if (failure.kind == Kind::none)
        return {};
    if (keepsFromReading(failure.kind))
        return cannotRead(failure, language);
    // Everything any of the remaining kinds may name is filled in without asking which kind it is;
    // the pattern takes what it needs. A new kind that uses these parts therefore needs a table
    // row and no code here.
    Parts parts;
    parts.path = failure.path;
    parts.reason = systemError(failure.error, language);
    parts.seconds = waitedSeconds(failure);
    parts.step = failure.step;
    parts.what = readProblem(failure, language);
    if (outcome.keptDamagedFile) {
        // A Parts of its own, because {kept} means two things: inside the clause it is the copy's
        // name, in the outer sentence it is the whole clause.
        Parts kept;
        kept.kept = *outcome.keptDamagedFile;
        parts.kept = fill(kKeptCopy, language, kept);
    }
    return fill(wordsFor(failure.kind), language, parts);
}

QString damagedValueHeld(const DamagedValue &damaged, Language language)
{
    return fill(damaged.task.isNull() ? kDamagedHeldIn : kDamagedHeldInTask, language, damagedParts(damaged));
}

// Reads outcome.modeNotKept, an error code that is 0 when the mode was kept, and does not look at
// the failure kind: this concerns a workspace that was written. It has no language argument and
// uses the system's English.
QString modeNotKept(const QString &path, const WorkspaceWriteOutcome &outcome)
{
    if (outcome.modeNotKept == 0)
        return {};
    // Both values go into a single arg call, which replaces them together, so a "%2" inside the
    // path is not taken for the second placeholder.
    return QStringLiteral("the file system of %1 keeps no file modes (%2), so the workspace was written without its "
                          "owner-only mode")
        .arg(path, SystemErrorText::english(outcome.modeNotKept));
}

// Builds the place first, then sets it into the sentence. For task "Report" with two other tasks
// and damage elsewhere: damaged text in task "Report" and 2 more tasks and elsewhere was read with
// U+FFFD in its place.
QString damagedTextWarning(const DamagedTextPlace &place, Language language)
{
    Parts parts;
    parts.task = place.task;
    parts.count = QString::number(qint64(place.otherTasks));
    parts.key = place.key;
    QString where;
    // The other tasks and "elsewhere" are additions to a named task. With a null task the whole
    // file is named instead, and neither is mentioned.
    if (!place.task.isNull()) {
        where = fill(kInTask, language, parts);
        if (place.otherTasks > 0)
            where += fill(place.otherTasks > 1 ? kMoreTasks : kOneMoreTask, language, parts);
        if (place.elsewhere)
            where += fill(kAndElsewhere, language);
    } else {
        where = fill(kInTheFile, language);
    }
    parts.what = where;
    QString warning = fill(kReadMended, language, parts);
    // An empty key means no member name was damaged. The clause brings its own "; ", so it is
    // simply appended.
    if (!place.key.isEmpty())
        warning += fill(kDamagedName, language, parts);
    return warning;
}

} // namespace WorkspaceFailureText
