#include "TaskDisplayText.h"

#include <QTextBoundaryFinder>

namespace TaskDisplayText {

QString shown(const QString &text, qsizetype limit)
{
    if (!isCut(text, limit))
        return text;
    // Boundaries are found in a small window around the cut, never over the
    // whole text: the finder's table is as long as what it is given.
    const qsizetype window = std::min<qsizetype>(text.size(), limit + 16);
    const QString head = text.left(window);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    finder.setPosition(limit);
    qsizetype cut = finder.isAtBoundary() ? limit : finder.toPreviousBoundary();
    if (cut <= 0)
        cut = limit;
    return head.left(cut) + QChar(0x2026);
}

} // namespace TaskDisplayText
