#pragma once
/// `EnvDir`: an object directory of an environment — the place an object was
/// made in, through which it reaches its environment. Only that link exists
/// so far; the directory tree, look-ups by path and population belong to the
/// template layer and are added with it. Main thread only.

#include "object/RefCounted.h"

class Env;

class EnvDir : public RefCounted {
public:
    Env* m_env = nullptr;  ///< the environment (not owning)
};
