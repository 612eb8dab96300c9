#include "object/PropertyRule.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "core/Strings.h"

#include <cmath>

// Written as "not below" so that not-a-number, which compares false, fails.
bool isNonNegative(float v) { return v >= 0.0f; }
bool isPositive(float v) { return v > 0.0f; }
bool isFinite(float v) { return std::isfinite(v); }

std::string describeValue(float v) { return formatMessage("%g", v); }

void reportRefused(const std::string& owner, const std::string& property, const std::string& value,
                   const PropertyRule& rule, const std::string& kept) {
    // A refused value mostly comes from data: logged, with the template being
    // loaded when there is one, and never fatal.
    std::string text = formatMessage("%s's %s %s %s: it stays %s", owner.c_str(), property.c_str(), value.c_str(),
                                     rule.refusal(), kept.c_str());
    const std::string where = innermostErrorContext();
    if (!where.empty()) text = where + ": " + text;
    logLine("error", text.c_str());
}
