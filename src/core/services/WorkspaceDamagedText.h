#pragma once
// Where text the store had to mend (each bad sequence read as U+FFFD) lay
// in the workspace file: the task that held it, or the value it left
// damaged. A small scanner over the mended text, which is valid JSON.

#include "json/Json.h"
#include "models/PelkTaskItem.h"
#include "services/SharedProductivityStore.h"

#include <QList>

#include <optional>
#include <string_view>
#include <vector>

namespace WorkspaceDamagedText {

// Where the mended sequences at the offsets `at` of `mended` lie: the first
// task, how many more, and a member name among them; `tasks` are the tasks
// decoded from it, in file order.
DamagedTextPlace place(std::string_view mended, const std::vector<size_t> &at, const QList<PelkTaskItem> &tasks);

// For a decoding failure on mended text that lies in damaged text: the
// task (by its title as read), the field and the value; nothing otherwise.
std::optional<DamagedValue> value(const Json::DecodeError &e, simdjson::dom::element root);

} // namespace WorkspaceDamagedText
