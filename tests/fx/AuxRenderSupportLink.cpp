// The render tests' objects and GL window, built into this binary too.
#include "render/RenderTestSupport.cpp"
