#include "SystemErrorText.h"

#include <cerrno>
#include <cstring>

namespace SystemErrorText {

QString english(int code)
{
    // Never strerror: it follows the locale, and would put a German or
    // French reason inside an English sentence.
    if (const char *text = ::strerrordesc_np(code))
        return QString::fromUtf8(text);
    return QStringLiteral("Unknown error ") + QString::number(code);
}

QString turkish(int code)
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
    default:
        return english(code);
    }
}

} // namespace SystemErrorText
