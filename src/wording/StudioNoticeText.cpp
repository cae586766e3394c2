/*
 * Turns workspace, backup, focus and planning events into one notice text, in English or Turkish.
 * The wording sits in constant pairs; a function picks the language and puts in the names, counts
 * and reasons its caller passes. Texts with numbered parts go through fillNumbered, texts without
 * parts are copied out as they are, and failure reasons come worded in the same language from
 * WorkspaceFailureText. Two notices are composed differently: earlierCopies chains sentences out
 * of a Column, and keptChangesBack builds its sentence from counts. No state is kept between
 * calls, so the functions need no order among themselves.
 */
#include "StudioNoticeText.h"

namespace {

// Each sentence names its copies between its two parts.
struct CopiesSentence {
    // Both halves point at null-terminated literals, which fromUtf16 measures by their terminator.
    // The first half ends with its own space and the second begins with its own punctuation, since
    // the names go in with nothing added around them.
    const char16_t *before;
    const char16_t *after;
};

// The sentences one language has for copies left by earlier sessions. kEnglish and kTurkish fill
// it by position, so a field that is moved or added here must move in both of them too; the
// compiler would accept two swapped sentences, as they have the same type.
struct Column {
    // A whole workspace holding what the file does not: never advised over
    // the file, which may hold what it lacks.
    CopiesSentence whole;
    // One the file changed after: moving it over the file would lose that
    // change, so it is never advised.
    CopiesSentence olderThanFile;
    // Never an invitation to put it in the file's place: the file it could
    // not read holds more.
    CopiesSentence changesOnly;
    // Files moved aside because they could not be read (by the app, the
    // CLI or the sibling) hold what was in the workspace then.
    CopiesSentence asideOne;
    CopiesSentence asideMany;
};

// Entries follow the field order of Column: whole, olderThanFile, changesOnly, asideOne,
// asideMany. The first two begin with the same words and differ in the advice after the names, so
// an edit to one may belong in the other as well.
const Column kEnglish{
    {u"Unsaved changes of an earlier session are kept in ",
     u". The copy holds what workspace.json does not: open it in a text editor, add back what you need, then delete it "
     u"and this notice goes."},
    {u"Unsaved changes of an earlier session are kept in ",
     u", but workspace.json was changed after that copy was kept: never move the copy over it, which would lose those "
     u"later changes. Open the copy in a text editor, add back what you need, then delete it and this notice goes."},
    {u"Only the changes made in an earlier session, not the whole workspace, are kept in ",
     u"; never move it over workspace.json, which holds more: add what you need from it again, then delete it and this "
     u"notice goes."},
    {u"A workspace file that could not be read was set aside, untouched, as ",
     u". It may hold tasks the workspace does not: open it in a text editor, add back what you need, then delete it and "
     u"this notice goes."},
    {u"Workspace files that could not be read were set aside, untouched, as ",
     u". It may hold tasks the workspace does not: open it in a text editor, add back what you need, then delete it and "
     u"this notice goes."},
};

// Same order of entries as kEnglish. The names come after a colon here, because Turkish would
// otherwise need a case ending on a file name that is known only at run time.
const Column kTurkish{
    {u"Önceki oturumun kaydedilmemiş değişiklikleri şurada saklanıyor: ",
     u". Kopyada workspace.json'da olmayanlar var: bir metin düzenleyicide açın, gerekenleri yeniden ekleyin, sonra "
     u"silin, bu uyarı da kalkar."},
    {u"Önceki oturumun kaydedilmemiş değişiklikleri şurada saklanıyor: ",
     u"; ancak workspace.json bu kopya saklandıktan sonra değişti: kopyayı asla onun üzerine taşımayın, sonraki "
     u"değişiklikler kaybolur. Kopyayı bir metin düzenleyicide açın, gerekenleri yeniden ekleyin, sonra silin, bu uyarı "
     u"da kalkar."},
    {u"Önceki bir oturumda yapılan değişiklikler (yalnızca onlar, çalışma alanının tamamı değil) şurada saklanıyor: ",
     u"; bu dosyayı asla workspace.json'un üzerine taşımayın, o daha fazlasını içeriyor: gerekenleri ondan yeniden "
     u"ekleyin, sonra silin, bu uyarı da kalkar."},
    {u"Okunamayan bir çalışma alanı dosyası olduğu gibi kenara konuldu: ",
     u". Çalışma alanında olmayan görevler içerebilir: bir metin düzenleyicide açın, gerekenleri yeniden ekleyin, sonra "
     u"silin, bu uyarı da kalkar."},
    {u"Okunamayan çalışma alanı dosyaları olduğu gibi kenara konuldu: ",
     u". Çalışma alanında olmayan görevler içerebilir: bir metin düzenleyicide açın, gerekenleri yeniden ekleyin, sonra "
     u"silin, bu uyarı da kalkar."},
};

// One text in both languages. Its parts are numbered ("{1}") and come in
// the same order in both; what fills a part is never read again for
// numbers, so a path holding "{2}" stays as it is.
struct NoticeWords {
    // Both point at literals, so a NoticeWords can be constexpr and copied freely, and views taken
    // from it stay valid for the whole run.
    const char16_t *english;
    const char16_t *turkish;
    QStringView in(WorkspaceFailureText::Language language) const
    {
        // A language other than turkish gets the English text. The chosen pointer becomes a
        // QStringView by counting up to its terminating null.
        return language == WorkspaceFailureText::Language::turkish ? turkish : english;
    }
};

// Copies the pattern in one pass from left to right and puts parts[n - 1] where "{n}" stands.
// Parts go straight to the output and are not scanned, so a title such as "{2}" survives. The
// number is a single character, which limits a pattern to "{1}" to "{9}".
QString fillNumbered(QStringView pattern, const QStringList &parts)
{
    // With the pattern "Undid: {1}" and one part "Add task", the first seven characters are
    // copied, the brace at index 7 gives n = 0, and the result is "Undid: Add task".
    QString out;
    out.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // The bound is tested first, so neither look ahead can run past the end; a placeholder
        // closing the pattern still passes, as its last brace is at i + 2. "{1}" gives 0 and "{3}"
        // gives 2, while "{0}" gives -1 and is treated as plain text.
        const qsizetype n = i + 2 < pattern.size() && pattern[i] == u'{' && pattern[i + 2] == u'}'
                                ? pattern[i + 1].unicode() - u'1'
                                : -1;
        // A number with no matching part is left in the text as it stands: "{2}" with one part
        // gives n = 1, which is not below 1, so its three characters are copied one by one.
        if (n >= 0 && n < parts.size()) {
            out += parts[n];
            // Two steps here and one from the loop pass the three characters of the placeholder.
            i += 2;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

// Picks the language, then fills. With the default empty list nothing can match, so this also
// serves for texts that have no parts.
QString fillNumbered(const NoticeWords &words, WorkspaceFailureText::Language language, const QStringList &parts = {})
{
    return fillNumbered(words.in(language), parts);
}

// A clause rather than a sentence: it starts in lower case and has no full stop, so it can follow
// the colon of kBecause and be closed by the piece after it.
constexpr NoticeWords kNotUnderstood{u"it holds {1} that this version does not understand",
                               u"bu sürümün anlamadığı {1} içeriyor"};
// Opens the notice unreadableFile puts together and so ends without a full stop. kBecause may
// follow, then one of the two endings below, which bring the full stop with them.
constexpr NoticeWords kCouldNotRead{u"Could not read the workspace file {1}", u"Çalışma alanı dosyası okunamadı: {1}"};
constexpr NoticeWords kBecause{u": {1}", u": {1}"};
constexpr NoticeWords kNextChangeMovesAside{
    u". The next change keeps it aside, untouched, and starts the file again.",
    u". Bir sonraki değişiklik onu olduğu gibi kenara koyar ve dosyayı yeniden başlatır."};
constexpr NoticeWords kLeftAsItIs{
    u". It is left as it is; changes made now are kept in a recovered-changes copy, not in the file.",
    u". Dosyaya dokunulmadı; şimdi yapılan değişiklikler dosyaya değil, bir recovered-changes kopyasına kaydedilir."};
constexpr NoticeWords kDamagedTextRead{
    u"The workspace file held damaged text: {1}. Everything else was read; the original file is kept beside it before "
    u"the next save.",
    u"Çalışma alanı dosyasında bozuk metin vardı: {1}. Geri kalan her şey okundu; özgün dosya bir sonraki kayıttan önce "
    u"yanında saklanır."};
constexpr NoticeWords kChangeKeptInCopy{
    u"The workspace file could not be read, so the change was kept in {1}, not in the file, which is left as it is.",
    u"Çalışma alanı dosyası okunamadığı için değişiklik dosyaya değil, {1} kopyasına kaydedildi; dosyaya dokunulmadı."};
// Said alone (a full stop after it) or inside a failed save's sentence.
constexpr NoticeWords kUnreadableKeptAs{u"Unreadable workspace kept as {1}", u"Okunamayan çalışma alanı {1} olarak saklandı"};
constexpr NoticeWords kDamagedKeptAs{u"The workspace file with damaged text was kept as {1}.",
                               u"Bozuk metin içeren çalışma alanı dosyası {1} olarak saklandı."};
// {1} is the app's count and {2} the new file's, in both languages.
constexpr NoticeWords kReplacedWrittenBack{
    u"The workspace file was replaced by a new one; the {1} tasks the app held were written back beside its {2}.",
    u"Çalışma alanı dosyasının yerine yenisi yazılmış; uygulamadaki {1} görev, yeni dosyanın {2} görevinin yanına geri "
    u"yazıldı."};
constexpr NoticeWords kMissingWrittenAgain{
    u"The workspace file was missing; it was written again with the {1} tasks the app holds.",
    u"Çalışma alanı dosyası bulunamadı; uygulamadaki {1} görevle yeniden yazıldı."};
// {2}: the file moved aside, as kUnreadableKeptAs says it after ". ".
constexpr NoticeWords kSaveFailed{
    u"Could not save the workspace: {1}{2}. The change is kept unsaved and saved as soon as the file can be written.",
    u"Çalışma alanı kaydedilemedi: {1}{2}. Değişiklik kaydedilmemiş olarak tutuluyor ve dosya yazılabildiğinde "
    u"kaydedilecek."};
constexpr NoticeWords kUndid{u"Undid: {1}", u"Geri alındı: {1}"};
constexpr NoticeWords kRedid{u"Redid: {1}", u"Yinelendi: {1}"};
constexpr NoticeWords kBackupUnreadable{u"Could not read backup JSON — please select a valid PelkTask backup file.",
                                  u"Yedek JSON okunamadı — lütfen geçerli bir PelkTask yedek dosyası seçin."};
constexpr NoticeWords kBackupRefused{u"The backup was not imported: {1}. Nothing was changed.",
                               u"Yedek içe aktarılmadı: {1}. Hiçbir şey değiştirilmedi."};
constexpr NoticeWords kBackupNotKeptFirst{
    u"The backup was not imported: the workspace could not be kept first ({1}). Nothing was changed.",
    u"Yedek içe aktarılmadı: çalışma alanı önce saklanamadı ({1}). Hiçbir şey değiştirilmedi."};
// {3}: where what the import replaced is kept, as kKeptBeforeImport says it.
constexpr NoticeWords kBackupImported{u"Imported {1} tasks and {2} projects.{3}", u"{1} görev ve {2} proje içe aktarıldı.{3}"};
constexpr NoticeWords kKeptBeforeImport{u" The workspace as it was is kept beside it as {1}.",
                                  u" Çalışma alanının önceki hâli yanında {1} olarak saklanıyor."};
constexpr NoticeWords kExportFailed{u"Could not export to {1}: {2}", u"Dışa aktarılamadı: {1}: {2}"};
constexpr NoticeWords kReadingWorkspace{u"Reading your tasks…", u"Görevleriniz okunuyor…"};

// The 84 days are fixed wording in both languages; only the minutes are filled in.
constexpr NoticeWords kFocusSessionCredited{
    u"Focus session complete! Credited {1}m to your task & 84-day heatmap.",
    u"Odak oturumu tamamlandı! {1} dk görevinize ve 84 günlük ısı haritasına eklendi."};
constexpr NoticeWords kNoTaskToFocus{u"No unblocked tasks available. Add a task first!",
                                     u"Odaklanılacak açık görev yok. Önce yeni bir görev ekleyin!"};
// English names the minutes before the title and Turkish the title first. The numbers, not the
// positions, decide what goes where, so one list of title and minutes serves both.
constexpr NoticeWords kBuiltInTimerStarted{u"Started built-in focus timer ({2}m) for \"{1}\".",
                                           u"\"{1}\" için dahili odak sayacı ({2} dk) başlatıldı."};
constexpr NoticeWords kStartedInFocusApp{u"Started \"{1}\" ({2}m) in PelkFocus — HUD & Shield active!",
                                         u"\"{1}\" ({2} dk) PelkFocus üzerinde başlatıldı — HUD & Kalkan aktif!"};
constexpr NoticeWords kFocusAppMissing{u"PelkFocus is not installed — using built-in PelkFocusCore timer.",
                                       u"PelkFocus kurulu değil — dahili PelkFocusCore sayacı kullanılıyor."};
constexpr NoticeWords kProjectCreated{u"Created project \"{1}\".", u"\"{1}\" projesi oluşturuldu."};
constexpr NoticeWords kTemplateApplied{u"Applied template \"{1}\" ({2} tasks with dependencies).",
                                       u"\"{1}\" şablonu uygulandı ({2} bağımlı görev eklendi)."};
constexpr NoticeWords kRulesNotRead{u"Could not read PelkFocus settings — project rules were not synced.",
                                    u"PelkFocus ayarları okunamadı — proje kuralları senkronize edilmedi."};
constexpr NoticeWords kRulesNotWritten{u"Could not write PelkFocus settings — project rules were not synced.",
                                       u"PelkFocus ayarları yazılamadı — proje kuralları senkronize edilmedi."};
constexpr NoticeWords kRulesSynced{u"Synced {1} project rules & billable rates into PelkFocus!",
                                   u"{1} proje kuralı ve saatlik ücret PelkFocus'a senkronize edildi!"};

// {1} may be one name or several joined by commas; the wording speaks of changes in the plural
// either way.
constexpr NoticeWords kKeptChangesLeft{
    u"Changes an earlier session kept at its quit are in {1}, but could not be put back into this workspace (they are "
    u"another workspace's, or cannot be read): they are left as they are. Open them in a text editor, add back what you "
    u"need, then delete them and this notice goes.",
    u"Önceki bir oturumun çıkışta sakladığı değişiklikler şurada: {1}; ancak bu çalışma alanına geri konulamadı (başka "
    u"bir çalışma alanına ait ya da okunamıyor): olduğu gibi bırakıldı. Bir metin düzenleyicide açın, gerekenleri "
    u"yeniden ekleyin, sonra silin, bu uyarı da kalkar."};

constexpr NoticeWords kTaskAdded{u"Added \"{1}\" ({2} · ~{3}m).", u"\"{1}\" eklendi ({2} · ~{3} dk)."};
constexpr NoticeWords kTaskCompleted{u"Completed \"{1}\".", u"\"{1}\" tamamlandı."};
constexpr NoticeWords kTaskCompletedNext{u"Completed \"{1}\" — scheduled next {2} occurrence.",
                                         u"\"{1}\" tamamlandı — bir sonraki {2} tekrarı planlandı."};
constexpr NoticeWords kTaskCompletedUnblocked{u"Completed \"{1}\" — unblocked {2} dependent task(s)!",
                                              u"\"{1}\" tamamlandı — {2} bağımlı görevin kilidi açıldı!"};
constexpr NoticeWords kDependencyWouldLoop{
    u"Cannot add dependency — this would create a circular loop between tasks.",
    u"Bağımlılık eklenemedi — görevler arasında döngüsel kilitlenme oluşuyor."};
constexpr NoticeWords kOverdueRescheduled{u"Rescheduled {1} overdue task(s) cleanly to Today.",
                                          u"Gecikmiş {1} görev bugüne aktarıldı."};
constexpr NoticeWords kRolledOver{u"Rolled over {1} unfinished task(s) cleanly to Tomorrow.",
                                  u"Tamamlanmayan {1} görev yarına aktarıldı."};
constexpr NoticeWords kAutoScheduled{u"Auto-scheduled {1} focus block(s) with break buffers!",
                                     u"Mola tamponlarıyla birlikte {1} odak bloğu otomatik yerleştirildi!"};
constexpr NoticeWords kNothingToTimebox{u"No free workday slots or unscheduled actionable tasks left for {1}.",
                                        u"{1} için boş çalışma aralığı veya planlanmamış görev kalmadı."};
constexpr NoticeWords kTaskScheduled{u"Scheduled \"{1}\" at {2}.", u"\"{1}\" {2} aralığına yerleştirildi."};
constexpr NoticeWords kBlocksCleared{u"Cleared time blocks for {1}.", u"{1} zaman blokları temizlendi."};
constexpr NoticeWords kMarkdownExported{u"Exported Markdown report.", u"Markdown raporu dışa aktarıldı."};
constexpr NoticeWords kCsvExported{u"Exported RFC-safe CSV task sheet.", u"CSV görev çizelgesi dışa aktarıldı."};
constexpr NoticeWords kBackupSaved{u"Saved workspace JSON backup.", u"Çalışma alanı JSON yedeği kaydedildi."};
constexpr NoticeWords kReportCopied{u"Copied combined Markdown report to clipboard.",
                                    u"Birleşik Markdown raporu panoya kopyalandı."};
constexpr NoticeWords kStandupCopied{u"Copied Daily Shutdown standup summary to clipboard.",
                                     u"Gün sonu özet raporu panoya kopyalandı."};
constexpr NoticeWords kLaunchAtLoginNotWritten{
    u"Launch at Login requires writing PelkTask's autostart entry to ~/.config/autostart.",
    u"Açılışta Başlat için PelkTask'ın başlangıç kaydı ~/.config/autostart klasörüne yazılabilmelidir."};

// This and kQuitKeepsMini ask the same question and differ in where the timer would go on running,
// so a change to one usually belongs in the other.
constexpr NoticeWords kQuitKeepsTray{
    u"PelkTask's built-in focus timer is currently running. Would you like to keep running in the system tray or stop "
    u"and quit?",
    u"PelkTask dahili odak sayacı şu anda çalışıyor. Sistem tepsisinde devam etmek mi, yoksa durdurup çıkmak mı "
    u"istersiniz?"};
constexpr NoticeWords kQuitKeepsMini{
    u"PelkTask's built-in focus timer is currently running. Would you like to keep running in the mini window or stop "
    u"and quit?",
    u"PelkTask dahili odak sayacı şu anda çalışıyor. Mini pencerede devam etmek mi, yoksa durdurup çıkmak mı "
    u"istersiniz?"};
constexpr NoticeWords kTimerGoesOnInTray{u"Focus timer continues safely in the system tray.",
                                         u"Odak sayacı sistem tepsisinde güvenle devam ediyor."};
constexpr NoticeWords kFocusDockedInStudio{u"PelkFocus docked inside PelkTask Studio!",
                                           u"PelkFocus, PelkTask Stüdyo içine birleştirildi!"};
constexpr NoticeWords kTaskCompletedInFocusApp{u"Task completed and synced live from PelkFocus!",
                                               u"Görev PelkFocus üzerinden tamamlandı ve canlı senkronize edildi!"};

} // namespace

namespace StudioNoticeText
{

// Gives one sentence for each kind of copy that has names, joined by spaces in the order whole,
// olderThanFile, changesOnly, aside. Without any copies the result is empty, which a caller can
// take as nothing to say. The names are joined in directly and do not pass through fillNumbered.
QString earlierCopies(const QStringList &whole, const QStringList &olderThanFile, const QStringList &changesOnly,
                      const QStringList &aside, Language language)
{
    const Column &column = language == Language::turkish ? kTurkish : kEnglish;
    QString text;
    // Adds to text by reference, so the order of the calls below is the order in the notice.
    const auto say = [&text](const CopiesSentence &sentence, const QStringList &copies) {
        // Has to come before the separator, or an absent kind would leave a stray space behind.
        if (copies.isEmpty())
            return;
        if (!text.isEmpty())
            text += u' ';
        // Copies "a.json" and "b.json" come out as "a.json, b.json" between the two halves of the
        // sentence.
        text += QString::fromUtf16(sentence.before) + copies.join(QStringLiteral(", ")) + QString::fromUtf16(sentence.after);
    };
    say(column.whole, whole);
    say(column.olderThanFile, olderThanFile);
    say(column.changesOnly, changesOnly);
    // An empty list also selects asideMany here, but say returns before using it.
    say(aside.size() == 1 ? column.asideOne : column.asideMany, aside);
    return text;
}

} // namespace StudioNoticeText

namespace StudioNoticeText
{

// Looks for the most specific reason there is: the system's problem for a file that cannot be
// opened, then a damaged value, then a problem wrapped in kNotUnderstood, then the place where the
// JSON broke. An empty result means no reason is known, and unreadableFile then leaves out its
// colon.
QString unreadableReason(WorkspaceFileState state, const WorkspaceFailure &failure,
                         const std::optional<DamagedValue> &damaged, Language language)
{
    switch (state) {
    case WorkspaceFileState::cannotOpen:
        // Not the content's fault: the system's reason.
        return WorkspaceFailureText::readProblem(failure, language);
    // A damaged value wins over the readProblem text, because that one gets wrapped as something
    // this version does not understand, which would send the user looking for a newer version
    // instead of the broken field.
    case WorkspaceFileState::notUnderstood: {
        // Damage, not a newer version: which task, which field.
        if (damaged)
            return WorkspaceFailureText::damagedValueHeld(*damaged, language);
        // An empty problem would leave a gap in "it holds {1} that", so that case leaves the
        // switch and tries notJsonAt instead.
        if (const QString problem = WorkspaceFailureText::readProblem(failure, language); !problem.isEmpty())
            return fillNumbered(kNotUnderstood, language, {problem});
        break;
    }
    // These states have no wording of their own. They share the return after the switch, which
    // gives text when failure.notJsonAt is set and an empty string otherwise.
    case WorkspaceFileState::missing:
    case WorkspaceFileState::readable:
    case WorkspaceFileState::notJson:
        break;
    }
    // Not JSON: where it went wrong first, so that the copy kept aside can
    // be mended.
    return failure.notJsonAt ? WorkspaceFailureText::notJsonAt(*failure.notJsonAt, language) : QString();
}

// Joins three pieces that are filled separately: the path, the reason if there is one, and what
// happens to the file. With the reason "R" and movedAside true, English reads "Could not read the
// workspace file P: R. The next change keeps it aside, untouched, and starts the file again."
QString unreadableFile(const QString &path, const QString &reason, bool movedAside, Language language)
{
    // movedAside chooses a promise to the user: true says the next change moves the file away,
    // false says it stays and changes go to a copy. It has to agree with what the save will really
    // do.
    return fillNumbered(kCouldNotRead, language, {path}) + (reason.isEmpty() ? QString() : fillNumbered(kBecause, language, {reason}))
           + fillNumbered(movedAside ? kNextChangeMovesAside : kLeftAsItIs, language);
}

// The place is worded in the same language first, then goes in as the one part, before the full
// stop the pattern holds.
QString damagedTextRead(const DamagedTextPlace &place, Language language)
{
    return fillNumbered(kDamagedTextRead, language, {WorkspaceFailureText::damagedTextWarning(place, language)});
}

QString changeKeptInCopy(const QString &copy, Language language)
{
    return fillNumbered(kChangeKeptInCopy, language, {copy});
}

// The full stop is added here and not in kUnreadableKeptAs, because saveFailed puts the same words
// in the middle of a longer sentence.
QString unreadableKeptAs(const QString &name, Language language)
{
    return fillNumbered(kUnreadableKeptAs, language, {name}) + u'.';
}

QString damagedKeptAs(const QString &name, Language language)
{
    return fillNumbered(kDamagedKeptAs, language, {name});
}

// The order of the arguments matters: both are counts of the same type, so swapping them compiles
// and tells the user the wrong numbers.
QString replacedWrittenBack(qsizetype ours, qsizetype theirs, Language language)
{
    return fillNumbered(kReplacedWrittenBack, language, {QString::number(ours), QString::number(theirs)});
}

QString missingWrittenAgain(qsizetype tasks, Language language)
{
    return fillNumbered(kMissingWrittenAgain, language, {QString::number(tasks)});
}

// With the refusal "R" and the aside name "w.bak", English reads "Could not save the workspace: R.
// Unreadable workspace kept as w.bak. The change is kept unsaved and saved as soon as the file can
// be written."
QString saveFailed(const WorkspaceWriteOutcome &outcome, const QString &asideName, Language language)
{
    // Brings the full stop that ends the refusal but none of its own, since the pattern has one
    // right after {2}. When no file was moved aside the part is empty and the pattern's full stop
    // ends the refusal instead.
    const QString aside =
        asideName.isEmpty() ? QString() : QStringLiteral(". ") + fillNumbered(kUnreadableKeptAs, language, {asideName});
    return fillNumbered(kSaveFailed, language, {WorkspaceFailureText::refusal(outcome, language), aside});
}

// The label goes in as it is passed; it is not translated here, so it should already be in the
// language asked for.
QString stepTakenBack(const QString &label, bool redone, Language language)
{
    return fillNumbered(redone ? kRedid : kUndid, language, {label});
}

QString backupUnreadable(Language language)
{
    return fillNumbered(kBackupUnreadable, language);
}

QString backupRefused(const WorkspaceWriteOutcome &outcome, Language language)
{
    return fillNumbered(kBackupRefused, language, {WorkspaceFailureText::refusal(outcome, language)});
}

// The error number is worded by WorkspaceFailureText::systemError and lands inside the parentheses
// of the pattern.
QString backupNotKeptFirst(int error, Language language)
{
    return fillNumbered(kBackupNotKeptFirst, language, {WorkspaceFailureText::systemError(error, language)});
}

// An empty keptName means there is no copy to name, and the notice stops after the counts:
// "Imported 12 tasks and 3 projects." Otherwise the sentence about the kept copy follows it.
QString backupImported(qsizetype tasks, qsizetype projects, const QString &keptName, Language language)
{
    const QString kept = keptName.isEmpty() ? QString() : fillNumbered(kKeptBeforeImport, language, {keptName});
    return fillNumbered(kBackupImported, language, {QString::number(tasks), QString::number(projects), kept});
}

QString exportFailed(const QString &path, int error, Language language)
{
    return fillNumbered(kExportFailed, language, {path, WorkspaceFailureText::systemError(error, language)});
}

// A text without parts is copied straight from its view and skips fillNumbered. Should such a text
// be given a "{1}", its function has to change to fillNumbered as well, or the braces would be
// shown to the user.
QString readingWorkspace(Language language)
{
    return kReadingWorkspace.in(language).toString();
}

// QString::number writes plain digits without grouping, so 1500 minutes reads "1500m" in both
// languages.
QString focusSessionCredited(qint64 minutes, Language language)
{
    return fillNumbered(kFocusSessionCredited, language, {QString::number(minutes)});
}

QString noTaskToFocus(Language language)
{
    return kNoTaskToFocus.in(language).toString();
}

// Title first, then minutes, to match {1} and {2}; the English sentence shows them the other way
// round.
QString builtInTimerStarted(const QString &title, qint64 minutes, Language language)
{
    return fillNumbered(kBuiltInTimerStarted, language, {title, QString::number(minutes)});
}

QString startedInFocusApp(const QString &title, qint64 minutes, Language language)
{
    return fillNumbered(kStartedInFocusApp, language, {title, QString::number(minutes)});
}

QString focusAppMissing(Language language)
{
    return kFocusAppMissing.in(language).toString();
}

QString projectCreated(const QString &name, Language language)
{
    return fillNumbered(kProjectCreated, language, {name});
}

QString templateApplied(const QString &title, qsizetype tasks, Language language)
{
    return fillNumbered(kTemplateApplied, language, {title, QString::number(tasks)});
}

// written tells which step failed and not whether the sync worked: true gives the notice about
// writing the settings, false the one about reading them.
QString projectRulesNotSynced(bool written, Language language)
{
    return (written ? kRulesNotWritten : kRulesNotRead).in(language).toString();
}

QString projectRulesSynced(qsizetype rules, Language language)
{
    return fillNumbered(kRulesSynced, language, {QString::number(rules)});
}

// Tells which changes from before the last quit were restored. Kinds with a count of zero are left
// out and the others are listed in a fixed order. Captures alone get a shorter sentence of their
// own, and so does a call with four zeros, which reads "0 tasks captured before the last quit are
// back."
QString keptChangesBack(qsizetype captured, qsizetype completed, qsizetype focusCredited, qsizetype otherChanges,
                        Language language)
{
    const bool turkish = language == Language::turkish;
    const QString n1 = QString::number(captured), n2 = QString::number(completed), n3 = QString::number(focusCredited),
                  n4 = QString::number(otherChanges);
    // Only captures: said as a capture is.
    if (!completed && !focusCredited && !otherChanges) {
        // Turkish keeps the noun singular after a number, so one form serves for every count, here
        // and in the list below.
        if (turkish)
            return QStringLiteral("Son çıkıştan önce eklenen %1 görev geri geldi.").arg(n1);
        return captured == 1 ? QStringLiteral("1 task captured before the last quit is back.")
                             : QStringLiteral("%1 tasks captured before the last quit are back.").arg(n1);
    }
    // At least one kind other than captures is non-zero from here on, so this list cannot stay
    // empty.
    QStringList parts;
    if (turkish) {
        if (captured)
            parts << QStringLiteral("%1 yeni görev").arg(n1);
        if (completed)
            parts << QStringLiteral("%1 görevin tamamlanması").arg(n2);
        if (focusCredited)
            parts << QStringLiteral("%1 görevin odak süresi").arg(n3);
        if (otherChanges)
            parts << QStringLiteral("%1 başka değişiklik").arg(n4);
    } else {
        if (captured)
            parts << (captured == 1 ? QStringLiteral("1 task captured") : QStringLiteral("%1 tasks captured").arg(n1));
        if (completed)
            parts << (completed == 1 ? QStringLiteral("1 completion") : QStringLiteral("%1 completions").arg(n2));
        if (focusCredited)
            parts << (focusCredited == 1 ? QStringLiteral("focus time on 1 task")
                                         : QStringLiteral("focus time on %1 tasks").arg(n3));
        if (otherChanges)
            parts << (otherChanges == 1 ? QStringLiteral("1 other change") : QStringLiteral("%1 other changes").arg(n4));
    }
    // Taken out first so that the rest can be joined by commas and the last one by "and". Counts
    // of 2, 1, 0 and 3 give "2 tasks captured, 1 completion and 3 other changes"; a single kind
    // leaves parts empty and stands alone. takeLast needs a non-empty list, which the early return
    // above ensures.
    const QString last = parts.takeLast();
    const QString list = parts.isEmpty() ? last
                                         : parts.join(QStringLiteral(", "))
                                               + (turkish ? QStringLiteral(" ve ") : QStringLiteral(" and ")) + last;
    // The list comes after a colon here, so this sentence needs neither a choice of verb nor a
    // capital.
    if (turkish)
        return QStringLiteral("Son çıkıştan önce yapılanlar geri geldi: %1.").arg(list);
    // Several kinds, or several of one that counts, are back; focus time,
    // however many tasks it went to, is.
    const bool several = !parts.isEmpty() || captured > 1 || completed > 1 || otherChanges > 1;
    // parts has already lost its last entry, so anything left in it means two kinds or more. Two
    // completions alone give "are", while focus time on 3 tasks alone gives "is".
    QString sentence = list + (several ? QStringLiteral(" from before the last quit are back.")
                                       : QStringLiteral(" from before the last quit is back."));
    // Matters when focus time comes first, as "focus time on 3 tasks" then opens the sentence; a
    // leading digit is unchanged by toUpper. Index 0 exists because list holds at least one kind.
    sentence[0] = sentence[0].toUpper();
    return sentence;
}

// All names become one part, separated by commas, so the sentence appears once however many copies
// there are.
QString keptChangesLeft(const QStringList &copies, Language language)
{
    return fillNumbered(kKeptChangesLeft, language, {copies.join(QStringLiteral(", "))});
}

// The priority is put in as passed and is not translated here. "Write report", "High" and 25 give:
// Added "Write report" (High · ~25m).
QString taskAdded(const QString &title, const QString &priority, qint64 minutes, Language language)
{
    return fillNumbered(kTaskAdded, language, {title, priority, QString::number(minutes)});
}

QString taskCompleted(const QString &title, Language language)
{
    return fillNumbered(kTaskCompleted, language, {title});
}

// ruleLabel stands in the middle of the sentence in both languages, so it should be worded to read
// well there and in the same language.
QString taskCompletedNextScheduled(const QString &title, const QString &ruleLabel, Language language)
{
    return fillNumbered(kTaskCompletedNext, language, {title, ruleLabel});
}

// The count is not tested: 0 would be announced as "unblocked 0 dependent task(s)". Choosing
// between this notice and taskCompleted is up to the caller.
QString taskCompletedUnblocked(const QString &title, qsizetype unblocked, Language language)
{
    return fillNumbered(kTaskCompletedUnblocked, language, {title, QString::number(unblocked)});
}

QString dependencyWouldLoop(Language language)
{
    return kDependencyWouldLoop.in(language).toString();
}

QString overdueRescheduled(qsizetype tasks, Language language)
{
    return fillNumbered(kOverdueRescheduled, language, {QString::number(tasks)});
}

QString rolledOverToTomorrow(qsizetype tasks, Language language)
{
    return fillNumbered(kRolledOver, language, {QString::number(tasks)});
}

QString autoScheduled(qsizetype blocks, Language language)
{
    return fillNumbered(kAutoScheduled, language, {QString::number(blocks)});
}

// The day arrives as finished text. It ends the English sentence but opens the Turkish one, which
// is worth remembering when choosing its capitals.
QString nothingToTimebox(const QString &day, Language language)
{
    return fillNumbered(kNothingToTimebox, language, {day});
}

// The range goes in as text, without a check. In Turkish the words around it call it a range, so
// it should name one and not just a start.
QString taskScheduled(const QString &title, const QString &range, Language language)
{
    return fillNumbered(kTaskScheduled, language, {title, range});
}

QString blocksCleared(const QString &day, Language language)
{
    return fillNumbered(kBlocksCleared, language, {day});
}

QString markdownExported(Language language)
{
    return kMarkdownExported.in(language).toString();
}

QString csvExported(Language language)
{
    return kCsvExported.in(language).toString();
}

QString backupSaved(Language language)
{
    return kBackupSaved.in(language).toString();
}

QString reportCopied(Language language)
{
    return kReportCopied.in(language).toString();
}

QString standupCopied(Language language)
{
    return kStandupCopied.in(language).toString();
}

QString launchAtLoginNotWritten(Language language)
{
    return kLaunchAtLoginNotWritten.in(language).toString();
}

// systemTray decides what the question offers: going on in the tray when true, in the mini window
// when false. It should say where the timer can really go on.
QString quitWhileTimerRuns(bool systemTray, Language language)
{
    return (systemTray ? kQuitKeepsTray : kQuitKeepsMini).in(language).toString();
}

QString timerGoesOnInTray(Language language)
{
    return kTimerGoesOnInTray.in(language).toString();
}

QString focusDockedInStudio(Language language)
{
    return kFocusDockedInStudio.in(language).toString();
}

QString taskCompletedInFocusApp(Language language)
{
    return kTaskCompletedInFocusApp.in(language).toString();
}

// Lists the raw patterns of both languages with a short name for each, placeholders unfilled, so
// that the pairs can be compared or looked through. It covers the NoticeWords entered in the
// table; the Column sentences and those keptChangesBack builds have another form and are not among
// them.
QList<Sentence> sentences()
{
    // Pointers suffice, as the constants live for the whole run. The names are plain ASCII, which
    // fromLatin1 below reads correctly.
    const std::pair<const char *, const NoticeWords *> named[] = {
        {"not understood", &kNotUnderstood},
        {"could not read", &kCouldNotRead},
        {"because", &kBecause},
        {"next change moves aside", &kNextChangeMovesAside},
        {"left as it is", &kLeftAsItIs},
        {"damaged text read", &kDamagedTextRead},
        {"change kept in copy", &kChangeKeptInCopy},
        {"unreadable kept as", &kUnreadableKeptAs},
        {"damaged kept as", &kDamagedKeptAs},
        {"replaced, written back", &kReplacedWrittenBack},
        {"missing, written again", &kMissingWrittenAgain},
        {"save failed", &kSaveFailed},
        {"undid", &kUndid},
        {"redid", &kRedid},
        {"backup unreadable", &kBackupUnreadable},
        {"backup refused", &kBackupRefused},
        {"backup not kept first", &kBackupNotKeptFirst},
        {"backup imported", &kBackupImported},
        {"kept before import", &kKeptBeforeImport},
        {"export failed", &kExportFailed},
        {"reading workspace", &kReadingWorkspace},
        {"focus session credited", &kFocusSessionCredited},
        {"no task to focus", &kNoTaskToFocus},
        {"built-in timer started", &kBuiltInTimerStarted},
        {"started in PelkFocus", &kStartedInFocusApp},
        {"PelkFocus missing", &kFocusAppMissing},
        {"project created", &kProjectCreated},
        {"template applied", &kTemplateApplied},
        {"rules not read", &kRulesNotRead},
        {"rules not written", &kRulesNotWritten},
        {"rules synced", &kRulesSynced},
        {"task added", &kTaskAdded},
        {"task completed", &kTaskCompleted},
        {"task completed, next scheduled", &kTaskCompletedNext},
        {"task completed, unblocked", &kTaskCompletedUnblocked},
        {"dependency would loop", &kDependencyWouldLoop},
        {"overdue rescheduled", &kOverdueRescheduled},
        {"rolled over", &kRolledOver},
        {"auto-scheduled", &kAutoScheduled},
        {"nothing to timebox", &kNothingToTimebox},
        {"task scheduled", &kTaskScheduled},
        {"blocks cleared", &kBlocksCleared},
        {"Markdown exported", &kMarkdownExported},
        {"CSV exported", &kCsvExported},
        {"backup saved", &kBackupSaved},
        {"report copied", &kReportCopied},
        {"standup copied", &kStandupCopied},
        {"launch at login not written", &kLaunchAtLoginNotWritten},
        {"quit keeps tray", &kQuitKeepsTray},
        {"quit keeps mini", &kQuitKeepsMini},
        {"timer goes on in tray", &kTimerGoesOnInTray},
        {"PelkFocus docked in studio", &kFocusDockedInStudio},
        {"task completed in PelkFocus", &kTaskCompletedInFocusApp},
    };
    QList<Sentence> all;
    for (const auto &[name, words] : named)
        all.append({QString::fromLatin1(name), words->english, words->turkish});
    return all;
}

// Fills a pattern with markers in place of real values, which shows where each part lands: "{1}
// tasks and {2} projects" with parts = 2 becomes "<1> tasks and <2> projects". With parts = 1 the
// "{2}" stays, so a number beyond the given count is easy to see.
QString filledWithPartNumbers(QStringView pattern, int parts)
{
    QStringList names;
    // Starts at 1 so that a marker carries the same number as its placeholder. With parts at 0 or
    // below the list is empty and the pattern comes back unchanged.
    for (int n = 1; n <= parts; ++n)
        names.append(u'<' + QString::number(n) + u'>');
    return fillNumbered(pattern, names);
}

} // namespace StudioNoticeText
