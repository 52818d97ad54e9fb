#pragma once
// Makes the graphics under a banner fade with it: every frame each linked
// graphic's alpha becomes its own starting alpha times the alpha of the
// source graphic (the HUD fades only the banner's image).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace content {

class AlphaLink : public eng::Component {
    VS_COMPONENT(AlphaLink)
  public:
    eng::Ref<eng::Graphic> source;
    struct Follower {
        eng::Ref<eng::Graphic> graphic;
        float baseAlpha = 1;
    };
    std::vector<Follower> followers;

    void link(eng::Graphic* g) {
        if (g) followers.push_back({g, g->alpha()});
    }
    void onLateFrame() override;
    void onCloned(const eng::CloneMap& map) override;
};

}  // namespace content
