#pragma once
/// The render manager: one per process, in `g_renderManager`. Draw commands
/// are batched during the frame and issued by `flush`; the projection applies
/// to every command. Main thread only; everything but `create` needs the GL
/// context current.

#include "object/Matrix.h"
#include "object/RefCounted.h"

class RenderManager : public RefCounted {
public:
    /// Makes the single render manager (replacing any earlier one). Needs no
    /// GL context, so it can run before the window exists.
    static void create();

    /// Makes the 1x1 white texture and the main shader current. Needs the context.
    void createShader();

    /// Issues every batched command and empties the batch.
    void flush();

    /// Logs the polygon, call and dynamic-call counters (per frame over the
    /// last 100 frames) on channel "render" and zeroes them.
    void logStats();

    /// Projection of every draw command, column-major 4x4; the frame's render
    /// pass rewrites it every frame.
    Mat4 m_projection;

    /// The white texture (0 until `createShader`).
    unsigned m_whiteTexture = 0;

    /// Counters since the last `logStats`.
    int m_numPolys = 0;
    int m_numCalls = 0;
    int m_numDynCalls = 0;

private:
    RenderManager();
};

extern StrongPtr<RenderManager> g_renderManager;

/// The orthographic projection glOrtho builds from the same arguments.
Mat4 orthoMatrix(float left, float right, float bottom, float top, float nearZ, float farZ);
