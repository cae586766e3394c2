#include "StudioNoticeText.h"

namespace {

// Each sentence names its copies between its two parts.
struct Sentence {
    const char16_t *before;
    const char16_t *after;
};

struct Column {
    Sentence whole;
    // Never an invitation to put it in the file's place: the file it could
    // not read holds more.
    Sentence changesOnly;
    // Files moved aside because they could not be read (by the app, the
    // CLI or the sibling) hold what was in the workspace then.
    Sentence asideOne;
    Sentence asideMany;
};

const Column kEnglish{
    {u"Unsaved changes of an earlier session are kept in ",
     u". To go back to such a copy, quit the app and move it over workspace.json; once you no longer need it, delete "
     u"it and this notice goes."},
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

const Column kTurkish{
    {u"Önceki oturumun kaydedilmemiş değişiklikleri şurada saklanıyor: ",
     u". Bu kopyaya dönmek için uygulamadan çıkıp kopyayı workspace.json'un üzerine taşıyın; artık gerekmediğinde "
     u"silin, bu uyarı da kalkar."},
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

} // namespace

namespace StudioNoticeText
{

QString earlierCopies(const QStringList &whole, const QStringList &changesOnly, const QStringList &aside,
                      Language language)
{
    const Column &column = language == Language::turkish ? kTurkish : kEnglish;
    QString text;
    const auto say = [&text](const Sentence &sentence, const QStringList &copies) {
        if (copies.isEmpty())
            return;
        if (!text.isEmpty())
            text += u' ';
        text += QString::fromUtf16(sentence.before) + copies.join(QStringLiteral(", ")) + QString::fromUtf16(sentence.after);
    };
    say(column.whole, whole);
    say(column.changesOnly, changesOnly);
    say(aside.size() == 1 ? column.asideOne : column.asideMany, aside);
    return text;
}

} // namespace StudioNoticeText
