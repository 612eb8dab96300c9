#pragma once
/// `ResourceLimits`: the running level's material and gun-slot maxima, as the
/// builder asks for them. The player's progress that knows them lives in the
/// game flow above the builder, so the program installs the function that
/// reads them (`setResourceLimitsSource`) when it registers its components.
/// Main thread only.

#include <functional>

class Env;

struct ResourceLimits {
    int maxMaterial = 0;
    int maxGuns = 0;
};

using ResourceLimitsSource = std::function<ResourceLimits(Env& env)>;

/// Makes `source` the one `levelResourceLimits` asks (empty: none); gives
/// back the one it replaces, so a stand-in can be undone.
ResourceLimitsSource setResourceLimitsSource(ResourceLimitsSource source);
/// The limits of the environment's running level; without an installed
/// source both are 0 (reported once on "error").
ResourceLimits levelResourceLimits(Env& env);
