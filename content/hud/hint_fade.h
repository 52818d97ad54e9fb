#pragma once
// Keeps the first-battle hint readable while the cover behind it dims: the
// hint's own canvas group ignores the cover's and follows its alpha scaled
// up, so the hint stays fully visible while the cover is at `full` or above
// and fades out with it below that.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/canvas_group.h"

namespace content {

class HintFade : public eng::Component {
    VS_COMPONENT(HintFade)
  public:
    eng::Ref<eng::CanvasGroup> cover;
    float full = 0.3f;

    void onLateFrame() override;
    void onCloned(const eng::CloneMap& map) override { map.remap(cover); }
};

}  // namespace content
