#pragma once
/// The check every motion component makes at start: an object that lacks a
/// sibling the component works through is malformed data. It is reported once,
/// through `engError`, and the component then stays idle instead of touching a
/// component that is not there.

#include "core/EngError.h"
#include "core/Strings.h"

#include <string>

/// True when `sibling` is set; otherwise reports that the component `tag` has
/// no `siblingTag` beside it and returns false.
inline bool requireSibling(const void* sibling, const char* tag, const char* siblingTag) {
    if (sibling) return true;
    engError(formatMessage("%s on an object without a %s: it does nothing", tag, siblingTag));
    return false;
}
