/*
 * Keeps one program-wide source function and forwards each query to it, answering zero limits
 * while none is installed.
 */
#include "builder/contracts/ResourceLimits.h"

#include "core/Log.h"

#include <utility>

namespace {
ResourceLimitsSource g_resourceLimitsSource;
bool g_reportedNoSource = false;
}  // namespace

ResourceLimitsSource setResourceLimitsSource(ResourceLimitsSource source) {
    // After the swap `source` holds the previous function, ready to hand back.
    std::swap(g_resourceLimitsSource, source);
    g_reportedNoSource = false;
    return source;
}

ResourceLimits levelResourceLimits(Env& env) {
    if (g_resourceLimitsSource) return g_resourceLimitsSource(env);
    if (!g_reportedNoSource) {
        g_reportedNoSource = true;
        logLine("error", "No source of the level's resource limits: the builder allows nothing");
    }
    return ResourceLimits();
}
