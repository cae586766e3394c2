#include "TaskDragPayload.h"

#include "util/CoreFormat.h"

namespace TaskDragPayload
{

QString text(const QUuid &taskID)
{
    return CoreFormat::uuidText(taskID);
}

std::optional<QUuid> taskID(const QString &plainText)
{
    QStringView first(plainText);
    if (const qsizetype end = first.indexOf(u'\n'); end >= 0)
        first = first.left(end);
    // A CRLF line break belongs to the break, not to the line.
    if (first.endsWith(u'\r'))
        first.chop(1);
    return CoreFormat::parseUuid(first);
}

} // namespace TaskDragPayload
