#pragma once
// The workspace's stored form without the copy TaskWorkspaceSnapshot::encode()
// makes: for the store, which writes several megabytes straight to disk.

#include "models/TaskWorkspaceSnapshot.h"

#include <functional>
#include <string_view>

namespace TaskWorkspaceEncoding {

// Encodes `workspace` exactly as encode() does into a per-thread buffer and,
// once the whole document is encoded, hands the bytes to `use`; they are
// valid only during that call. Throws Json::EncodeError as encode() does,
// before `use` runs.
void withBytes(const TaskWorkspaceSnapshot &workspace, const std::function<void(std::string_view)> &use);

// The same bytes handed to `put` a piece at a time while they are encoded,
// so a large workspace never sits whole in memory. Pieces are valid only
// during the call that gets them. A throw (Json::EncodeError) may come after
// some pieces were handed over.
void stream(const TaskWorkspaceSnapshot &workspace, const std::function<void(std::string_view)> &put);

} // namespace TaskWorkspaceEncoding
