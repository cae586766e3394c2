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

} // namespace TaskWorkspaceEncoding
