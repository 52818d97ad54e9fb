#pragma once
// Runs the revive's restore routine on an object that stays active while the
// revive panel hides (the panel's parent), so the restore always finishes.
#include "engine/core/component.h"

namespace game {

class ReviveRestorer : public eng::Component {
    VS_COMPONENT(ReviveRestorer)
};

}  // namespace game
