/*
 * Converts between texts as drawn and texts with mnemonic markers, and hands out accelerators to a
 * list of titles. withAccelerators picks a character through acceleratorKey and joins two pieces
 * escaped by literal; plain undoes both the marker and the doubling. No state outlives a call, so
 * uniqueness holds within one list only.
 */
#include "PelkMnemonicText.h"

#include <QSet>

namespace PelkMnemonicText {

QString literal(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

QString plain(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&') {
            // The second "&" of a pair is kept and stepped over, so "a&&b" gives "a&b"; a single
            // one at the very end is dropped.
            if (i + 1 < text.size() && text.at(i + 1) == u'&')
                result.append(text.at(++i));
            continue;
        }
        result.append(text.at(i));
    }
    return result;
}

QChar acceleratorKey(QChar letter)
{
    if (!letter.isLetterOrNumber())
        return {};
    // Dotless and dotted i both stand for I, as the menus match them.
    const QChar upper = letter.toUpper();
    if ((upper >= u'A' && upper <= u'Z') || (upper >= u'0' && upper <= u'9'))
        return upper;
    return {};
}

QStringList withAccelerators(const QStringList &titles)
{
    QSet<QChar> taken;
    QStringList result;
    result.reserve(titles.size());
    for (const QString &title : titles) {
        qsizetype chosen = -1;
        // For "Save" and "Save As", the first takes S; the second finds S taken, passes over the
        // inner letters and gets "Save &As" in the first round.
        for (const bool wordStartsOnly : {true, false}) {
            for (qsizetype i = 0; i < title.size() && chosen < 0; ++i) {
                const QChar key = acceleratorKey(title.at(i));
                if (key.isNull() || taken.contains(key))
                    continue;
                if (wordStartsOnly && i > 0 && title.at(i - 1).isLetterOrNumber())
                    continue;
                chosen = i;
            }
            if (chosen >= 0)
                break;
        }
        if (chosen < 0) {
            result.append(literal(title));
            continue;
        }
        taken.insert(acceleratorKey(title.at(chosen)));
        // The pieces are escaped before the marker goes in; escaping the joined text would double
        // the marker too.
        result.append(literal(title.left(chosen)) + u'&' + literal(title.mid(chosen)));
    }
    return result;
}

} // namespace PelkMnemonicText
