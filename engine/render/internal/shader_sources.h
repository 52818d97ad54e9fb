#pragma once
// GLSL for every program the renderer uses. One source serves both APIs: the
// header line (#version 330 core, or #version 300 es with precisions) is put
// in front when the program is compiled.
namespace eng::render_detail {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kBillboardVertex;
extern const char* const kBillboardFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace eng::render_detail
