#pragma once
// A task travels in drag and drop as plain text holding its identifier in
// the canonical upper-case form, so other applications can drag tasks in and
// out. A drop target reads only the first text item; X11 carries one text, so
// the first item is the text's first line. That line is used only when it
// is exactly a UUID: no padding, no title, nothing else.

#include <QString>
#include <QUuid>

#include <optional>

namespace TaskDragPayload
{

inline constexpr char mimeType[] = "text/plain";

// The text a task is dragged as.
QString text(const QUuid &taskID);
// The task identifier a drop's plain text names, or nothing.
std::optional<QUuid> taskID(const QString &plainText);

} // namespace TaskDragPayload
