/*
 * Hands the renderer an overlay callback that rebuilds the interface draw list and submits it
 * through an adapter onto the sprite batcher. The adapter turns canvases into batcher views,
 * textures into keyed uploads and draw commands into converted vertices with scissor and effect
 * state. Draw list and submitter persist between calls, while the adapter lives for one call.
 * Draws rely on the view chosen by the preceding beginCanvas.
 */
#include "app/window_ui.h"

#include <memory>
#include <vector>

#include "engine/core/time.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/material.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_draw_submit.h"

namespace app {

namespace {
// Interface texture ids live in their own range of batcher keys.
constexpr uint64_t kUiKeys = uint64_t{0x5549} << 48;
// The cast to uint32_t stops a negative id from sign-extending over the range tag. Id 3 becomes
// 0x5549000000000003.
uint64_t key(int id) {
    return kUiKeys | static_cast<uint32_t>(id);
}

class BatcherTarget : public eng::UiDrawTarget {
  public:
    explicit BatcherTarget(eng::SpriteBatcher& b) : b_(b) {}

    void setTexture(int id, int w, int h, bool alpha8, const uint8_t* pixels) override {
        b_.setTexture(key(id), w, h, alpha8 ? eng::PixelFormat::Alpha8 : eng::PixelFormat::RGBA8, pixels);
    }
    void updateTexture(int id, int x, int y, int w, int h, const uint8_t* pixels, int stride) override {
        b_.updateTexture(key(id), x, y, w, h, pixels, stride);
    }
    void beginCanvas(const eng::UiDrawCanvas& canvas) override {
        eng::Camera* cam = canvas.mode == eng::RenderMode::WorldSpace ? eng::Camera::main() : nullptr;
        if (cam)
            b_.setWorldView(cam->viewProjectionMatrix());
        else
            b_.setScreenView();
        world_ = cam != nullptr;
    }
    void draw(const eng::UiDrawCommand& cmd, const eng::UiVertex* v, size_t n, const uint32_t* idx,
              size_t ni) override {
        if (world_ && !eng::Camera::main()) return;
        // The scissor stays set in the batcher between commands, so a command without one must
        // clear its predecessor's.
        if (cmd.scissor)
            b_.setScissor(cmd.scissorRect);
        else
            b_.clearScissor();
        // Starting from a fresh effect for every command keeps one graphic's grey or flowing light
        // off the next.
        eng::Draw2DEffect fx;
        fx.grey = cmd.effectFactor;
        // Searching backwards from position 0 makes this a prefix test, so both the shared name
        // and "#<id>" variants match.
        if (cmd.material.rfind("Shader/Flowlight", 0) == 0) flowlight(fx, cmd.material);
        b_.setEffect(fx);
        verts_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const eng::UiVertex& s = v[i];
            // Colour bytes become fractions: 255 gives 1.0 and 51 gives 0.2.
            verts_[i] = {
                {s.x, s.y}, {s.u, s.v}, {s.r / 255.0f, s.g / 255.0f, s.b / 255.0f, s.a / 255.0f}, s.z};
        }
        // A negative texture id means untextured and must bypass key(), which would turn it into
        // an ordinary key.
        b_.draw(cmd.texture >= 0 ? key(cmd.texture) : eng::SpriteBatcher::kNoTexture, verts_.data(), n, idx,
                ni);
    }
    void endCanvas(const eng::UiDrawCanvas&) override {
        b_.clearScissor();
        b_.clearEffect();
        b_.setScreenView();
    }

  private:
    // The flowing light reads its settings from the material the graphic names: its own
    // ("Shader/Flowlight#<id>", SetFlowTexMaterial) or the shared "Shader/Flowlight".
    static void flowlight(eng::Draw2DEffect& fx, const std::string& material) {
        const eng::MaterialPtr m = eng::Material::shared(material);
        fx.flowlight = true;
        fx.flowColor = m->getColor("_FlowlightColor", eng::Color{1, 1, 1, 0.6f});
        float speed = m->getFloat("_MoveSpeed", 12.0f), scale = m->getFloat("_AmScale", 0.05f);
        // With the default speed and scale the offset grows by 12 * 0.05 = 0.6 per unscaled
        // second.
        fx.flowOffset = eng::Time::unscaledTime() * speed * scale;
        eng::Vector4 tiling = m->getVector("_Tiling", {1, 1, 0, 0});
        fx.tiling = {tiling.x, tiling.y};
        fx.bandWidth = m->getFloat("_Width", 1.0f);
        fx.spriteRect = {m->getFloat("_XOffset", 0), m->getFloat("_YOffset", 0), m->getFloat("_WidthRate", 1),
                         m->getFloat("_HeightRate", 1)};
    }

    // Borrowed from the overlay callback's argument, so the target must not outlive that call.
    eng::SpriteBatcher& b_;
    std::vector<eng::Vertex2D> verts_;
    bool world_ = false;
};

struct InterfaceDrawing {
    eng::UiDrawList list;
    eng::UiDrawSubmitter submitter;
};
}  // namespace

void installInterfaceDrawing(eng::Renderer& renderer) {
    // The callback shares ownership, so this state outlives the function and lasts as long as the
    // callback is kept.
    auto state = std::make_shared<InterfaceDrawing>();
    renderer.setOverlayDrawer([state](eng::SpriteBatcher& sprites, int, int) {
        state->list.build();
        BatcherTarget target(sprites);
        state->submitter.submit(state->list, target);
    });
}

}  // namespace app
