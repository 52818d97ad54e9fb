#pragma once
// Draws the interface toolkit's canvases last in every frame, through the
// renderer's 2D batcher.
namespace eng {
class Renderer;
}

namespace app {

void installInterfaceDrawing(eng::Renderer& renderer);

}  // namespace app
