#pragma once
// What the renderer did in its last frame (the --stats report).
namespace eng {

struct FrameStats {
    int drawCalls = 0;  // every draw call, interface included
    int triangles = 0;
    int vertices = 0;
    int cameras = 0;
    int staticBatches = 0;   // static batch draws
    int dynamicBatches = 0;  // draws of merged small moving meshes
    int renderersDrawn = 0;  // mesh renderers that passed culling (per camera)
    int renderersCulled = 0;
    int particles = 0;
    int interfaceDrawCalls = 0;
    double renderMs = 0;  // CPU time spent issuing the frame
};

}  // namespace eng
