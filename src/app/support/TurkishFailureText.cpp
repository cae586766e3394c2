/*
 * Words failures in Turkish at three levels: an errno value, a workspace file that cannot be read,
 * and a refused write. refusal() hands the kinds that concern reading to readProblem(), and both
 * take the system's reason from systemError(). The reasons start in lower case because they are
 * set after a colon or in brackets, so the pieces join into one sentence.
 */
#include "TurkishFailureText.h"

#include "WorkspaceFailureText.h"
#include "util/SystemErrorText.h"

#include <cerrno>

namespace TurkishFailureText
{

QString systemError(int code)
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
    // EWOULDBLOCK is the same number on Linux, so it is covered here; a case of its own would not
    // compile.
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
    // A code without a Turkish phrase keeps its reason in English rather than losing it, so a
    // Turkish sentence can end in English words.
    default:
        return SystemErrorText::english(code);
    }
}

QString readProblem(const WorkspaceFailure &failure)
{
    using Kind = WorkspaceFailure::Kind;
    // The opening shared by the three link kinds, left without its predicate for the case to
    // supply: target /mnt/a with linkLeadsNowhere gives "bu, /mnt/a hedefine giden sembolik bir
    // bağlantı ve hedef yok". The other kinds leave it unused.
    const QString link
        = QStringLiteral("bu, ") + failure.target + QStringLiteral(" hedefine giden sembolik bir bağlantı ve hedef ");
    switch (failure.kind) {
    case Kind::linkLeadsNowhere:
        return link + QStringLiteral("yok");
    case Kind::linkCannotBeFollowed:
        return link + QStringLiteral("izlenemiyor (") + systemError(failure.error) + u')';
    case Kind::linkNotRegularFile:
        return link + QStringLiteral("normal bir dosya değil");
    case Kind::cannotOpen:
        return systemError(failure.error);
    case Kind::fileChanging:
        return QStringLiteral("başka bir program dosyayı yazıyor ve dosya %1 sn sonra hâlâ tamamlanmamıştı; o program "
                              "işini bitirince yeniden deneyin")
            .arg(WorkspaceFailureText::waitedSeconds(failure));
    default:
        // What the file holds is named as it is written there.
        return failure.value;
    }
}

// Takes the whole outcome, not just its failure, because the text for damagedValue also names the
// copy that was kept.
QString refusal(const WorkspaceWriteOutcome &outcome)
{
    using Kind = WorkspaceFailure::Kind;
    const WorkspaceFailure &failure = outcome.failure;
    const QString &path = failure.path;
    // Looked up for every kind but used by three: lockFileCannotOpen, cannotLock and writeFailed.
    // The reading kinds get theirs inside readProblem().
    const QString reason = systemError(failure.error);
    // There is no default, so a compiler that warns of unhandled enumerators points here when a
    // kind is added.
    switch (failure.kind) {
    case Kind::none:
        return {};
    case Kind::lockFileIsLink:
        return QStringLiteral("kilit dosyası %1 sembolik bir bağlantı").arg(path);
    case Kind::lockFileCannotOpen:
        // Both values go in with one arg() call: with chained calls, a "%2" that happens to stand
        // in the path would be replaced by the reason too.
        return QStringLiteral("kilit dosyası %1 açılamıyor: %2").arg(path, reason);
    case Kind::lockFileNotRegular:
        return QStringLiteral("kilit dosyası %1 normal bir dosya değil").arg(path);
    case Kind::cannotLock:
        return QStringLiteral("%1 kilitlenemiyor: %2").arg(path, reason);
    case Kind::lockBusy:
        return QStringLiteral("%1 üzerindeki kilidi başka bir program tutuyor").arg(path);
    case Kind::lockHeldTooLong:
        // The suffix hangs on the unit "sn", not on the number, so it stays right for any figure.
        return QStringLiteral("%1 üzerindeki kilidi başka bir program %2 sn'den uzun süre tuttu")
            .arg(path, WorkspaceFailureText::waitedSeconds(failure));
    case Kind::linkLeadsNowhere:
    case Kind::linkCannotBeFollowed:
    case Kind::linkNotRegularFile:
    case Kind::cannotOpen:
    case Kind::fileChanging:
        // For example, cannotOpen with EACCES on /w/a.json reads "Okunamıyor: /w/a.json: erişim
        // izni yok".
        return QStringLiteral("Okunamıyor: ") + path + QStringLiteral(": ") + readProblem(failure);
    case Kind::notUnderstood:
        return path + QStringLiteral(", bu sürümün anlamadığı ") + failure.value
            + QStringLiteral(" içeriyor; hiçbir şey değiştirilmedi");
    case Kind::damagedValue:
        // The middle clause appears only when keptDamagedFile is set, which is also the condition
        // for dereferencing it; otherwise the text goes straight on to say that nothing was
        // changed.
        return path + QStringLiteral(" içinde bozuk bir değer var")
            + (outcome.keptDamagedFile
                    ? QStringLiteral("; bir kopyası ") + *outcome.keptDamagedFile + QStringLiteral(" olarak saklandı")
                    : QString())
            + QStringLiteral("; hiçbir şey değiştirilmedi");
    case Kind::damagedCopyNotKept:
        return QStringLiteral("Bozuk metin içeren çalışma alanı dosyasının bir kopyası saklanamadı; hiçbir şey değiştirilmedi.");
    case Kind::unreadableNotMovedAside:
        return QStringLiteral("Okunamayan çalışma alanı dosyası kenara taşınamadı; dosyaya dokunulmadı.");
    case Kind::writeFailed:
        return QStringLiteral("dosya yazılamadı: ") + reason;
    case Kind::changedAtEveryTry:
        return QStringLiteral("%1 kaydedilirken başka bir program onu değiştirip durdu; hiçbir şey yazılmadı").arg(path);
    case Kind::notEncodable:
        return QStringLiteral("çalışma alanında JSON olarak yazılamayan bir değer var; hiçbir şey değiştirilmedi");
    }
    // Reached by a kind that has no case above; the text is then empty, as for Kind::none.
    return {};
}

} // namespace TurkishFailureText
