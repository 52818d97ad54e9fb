#pragma once
// The whole interface toolkit in one include.
//
// A screen is a tree of scene objects under a Canvas; every object has a
// RectTransform (anchors, pivot, anchored position, size delta) that places it
// in its parent's rectangle. Graphics (Image, Text) draw; Button, Toggle,
// Slider, ScrollRect and EventTrigger take pointer events routed by the
// UiEventSystem; CanvasGroup, UiTransition and UiEffect change whole subtrees or
// single graphics; GridLayoutGroup and ContentSizeFitter lay children out.
// UiDrawList turns it all into textured triangles for the renderer.
#include "engine/gfx/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/sprites.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_effect.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_selection.h"
#include "engine/ui/ui_transition.h"
