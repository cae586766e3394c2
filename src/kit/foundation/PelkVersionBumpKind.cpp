/*
 * Supplies each bump kind's raw text, in the enum's order.
 */
#include "PelkVersionBumpKind.h"

#include <iterator>

namespace {
const char *const kBumpNames[] = {"build", "patch", "minor", "major"};
} // namespace

PELK_ENUM_RAW_IMPL(PelkVersionBumpKind, kBumpNames)
