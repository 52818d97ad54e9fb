#pragma once
// The generated GL loader (OpenGL 3.3 core and OpenGL ES 3.0 in one header).
// Only engine/render's sources include this; keep to the calls both APIs have.
#include <glad/gl.h>
