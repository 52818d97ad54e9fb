/*
 * Drives the UI widgets on a live engine and checks what a player would see: values, raised
 * events, tints and content positions. WidgetsTest gives its tests a fresh canvas; they build
 * widgets on it through UiFactory, then call setters or send pointer input, and step frames where
 * layout, springs, gliding or fades need time. Widget positions are offsets from the canvas centre
 * while pointers use screen points, so a widget at (0, 0) is pressed at (640, 360). The plain TEST
 * cases work on events and effects alone, with no engine.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "engine/ui/ui_effect.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_transition.h"
#include "ui_test_fixture.h"

namespace eng::testing {
namespace {

class WidgetsTest : public UiTest {
  protected:
    SceneObject* canvas = nullptr;
    void SetUp() override {
        // The base call fixes the screen at 1280 x 720 before the canvas exists; the literal
        // pointer positions in the tests count on that size.
        UiTest::SetUp();
        canvas = UiFactory::canvas("UI Canvas");
    }
};

TEST(UiEventTest, ListenersComeAndGoSafelyAndCopiesStartEmpty) {
    UiEvent<int> e;
    std::vector<int> got;
    // Declared ahead of the first listener, which captures it by reference and reads the handle
    // only when invoked, after it has been filled in below.
    ListenerHandle second = 0;
    e.addListener([&](int v) {
        got.push_back(v);
        e.removeListener(second);  // removing a later listener skips it this round
    });
    second = e.addListener([&](int v) { got.push_back(v * 10); });
    ListenerHandle once = 0;
    once = e.addListener([&](int v) {
        got.push_back(v * 100);
        e.removeListener(once);
    });
    // The first round pushes 1, drops the second listener before its turn (so no 10), then pushes
    // 100 as the third removes itself. The second round has just the first listener left and
    // pushes 2.
    e.invoke(1);
    e.invoke(2);
    EXPECT_EQ(got, (std::vector<int>{1, 100, 2}));
    // The handle went stale in the first round, so another removal reports false and does no harm.
    EXPECT_FALSE(e.removeListener(second));
    UiEvent<int> copy = e;
    EXPECT_EQ(copy.listenerCount(), 0u);
    std::vector<UiEvent<int>> many(1);
    many[0].addListener([](int) {});
    // Growth relocates the elements. A copy would arrive without listeners, so this holds only if
    // the vector moves them, which for a copyable type needs a noexcept move.
    many.resize(64);  // growing keeps them
    EXPECT_EQ(many[0].listenerCount(), 1u);
    e.removeAllListeners();
    EXPECT_EQ(e.listenerCount(), 0u);
}

// A listener bound to a component's member reaches it only while it lives.
struct Counter : Component {
    VS_COMPONENT(Counter)
  public:
    int sum = 0;
    void add(int v) { sum += v; }
};

TEST_F(WidgetsTest, AMemberListenerStopsWithItsObject) {
    UiEvent<int> e;
    SceneObject* o = SceneObject::create("counter");
    Counter* c = o->addComponent<Counter>();
    // The event gets a Ref, not a bare pointer, and so can tell that the counter has been
    // destroyed.
    e.addListener(Ref<Counter>(c), &Counter::add);
    e.invoke(2);
    e.invoke(3);
    EXPECT_EQ(c->sum, 5);
    o->destroyImmediate();
    e.invoke(4);  // nothing left to call
    // The dead listener is skipped but still counted. The counter itself must not be read here, as
    // c dangles after destroyImmediate.
    EXPECT_EQ(e.listenerCount(), 1u);
}

TEST_F(WidgetsTest, TogglesRaiseTheirChangeAndKeepOneOnInAGroup) {
    Toggle* a = UiFactory::toggle("auto", canvas, {-200, 0}, {80, 80}, true);
    std::vector<bool> changes;
    a->onValueChanged.addListener([&](bool on) { changes.push_back(on); });
    // The toggle starts on, so two presses give false, then true. The silent setter afterwards
    // changes the state and the check mark but adds no third entry.
    ui().pressAt(centre(a->gameObject()));
    ui().pressAt(centre(a->gameObject()));
    a->setIsOn(true);  // no change, no event
    a->setIsOnWithoutNotify(false);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    EXPECT_FALSE(a->isOn());
    EXPECT_EQ(a->graphic->tint().a, 0.0f);  // the check mark hides while off

    auto* group = canvas->addComponent<ToggleGroup>();
    Toggle* b = UiFactory::toggle("b", canvas, {0, 0}, {80, 80}, true);
    Toggle* c = UiFactory::toggle("c", canvas, {200, 0}, {80, 80}, false);
    // The group starts with b on and c off, so pressing c must also turn b off.
    b->setGroup(group);
    c->setGroup(group);
    ui().pressAt(centre(c->gameObject()));
    EXPECT_TRUE(c->isOn());
    EXPECT_FALSE(b->isOn());
    ui().pressAt(centre(c->gameObject()));  // the last one on stays on
    EXPECT_TRUE(c->isOn());
    group->allowSwitchOff = true;
    ui().pressAt(centre(c->gameObject()));
    EXPECT_FALSE(group->anyTogglesOn());
}

TEST_F(WidgetsTest, SlidersClampRoundAndFollowTheDrag) {
    Slider* s = UiFactory::slider("Sensitivity", canvas, {0, 0}, {400, 40});
    std::vector<float> values;
    s->onValueChanged.addListener([&](float v) { values.push_back(v); });
    // In the default 0 to 1 range, the repeated 0.2 raises nothing, 7 clamps to 1 and NaN is
    // ignored, which leaves two events from four calls.
    s->setValue(0.2f);
    s->setValue(0.2f);
    s->setValue(7.0f);
    s->setValue(std::nanf(""));
    EXPECT_EQ(values, (std::vector<float>{0.2f, 1.0f}));
    frame();
    // The fill's far edge and the handle follow the value.
    s->setValue(0.25f);
    EXPECT_NEAR(s->fillRect->anchorMax().x, 0.25f, 1e-6f);
    EXPECT_NEAR(s->handleRect->anchorMin().x, 0.25f, 1e-6f);

    // A press at three quarters of the bar jumps there; dragging follows the finger.
    down(1, {640 + 100, 360});
    // The bar is 400 wide around x = 640, so it runs from 440 to 840, and a press at 740 gives 300
    // / 400 = 0.75.
    EXPECT_NEAR(s->value(), 0.75f, 1e-3f);
    moveTo(1, {640 - 100, 360});
    // x = 340 lies 100 left of the bar, which would be -0.25 without the clamp to 0.
    moveTo(1, {640 - 300, 360});  // past the end
    up(1, {640 - 300, 360});
    EXPECT_NEAR(s->value(), 0.0f, 1e-6f);

    s->setRange(0, 8);
    s->setWholeNumbers(true);
    // Whole numbers round to the nearest: 3.4 gives 3 and 3.6 gives 4, which is 4 / 8 = 0.5 of the
    // new range.
    s->setValue(3.4f);
    EXPECT_EQ(s->value(), 3.0f);
    s->setValue(3.6f);
    EXPECT_EQ(s->value(), 4.0f);
    EXPECT_NEAR(s->normalizedValue(), 0.5f, 1e-6f);

    s->setInteractable(false);
    // On an enabled slider x = 830 would land near the top of the range; a disabled one keeps its
    // 4.
    ui().pressAt({640 + 190, 360});
    EXPECT_EQ(s->value(), 4.0f);
}

TEST_F(WidgetsTest, ScrollPositionIsClampedAndTracksTheContent) {
    ScrollRect* sr = UiFactory::scrollView("scroll", canvas, {0, 0}, {400, 300});
    RectTransform* content = sr->content.get();
    // The view is 300 high, so 1200 of content leaves 900 to scroll.
    content->setSizeDelta({0, 1200});  // 900 hidden
    frame();
    EXPECT_NEAR(sr->verticalNormalizedPosition(), 1.0f, 1e-4f);  // top of the list in view
    std::vector<Vector2> changes;
    sr->onValueChanged.addListener([&](Vector2 p) { changes.push_back(p); });

    // Position 1 is the top and 0 the bottom, while the content's y grows the other way: 0 gives
    // 900, and 0.476 gives 900 * 0.524 = 471.6.
    sr->setVerticalNormalizedPosition(0.0f);
    EXPECT_NEAR(content->anchoredPosition().y, 900, 1e-3f);
    sr->setVerticalNormalizedPosition(0.476f);
    EXPECT_NEAR(sr->verticalNormalizedPosition(), 0.476f, 1e-4f);
    EXPECT_NEAR(content->anchoredPosition().y, 900 * (1 - 0.476f), 1e-2f);
    sr->setVerticalNormalizedPosition(1.7f);
    EXPECT_NEAR(sr->verticalNormalizedPosition(), 1.0f, 1e-4f);
    sr->setVerticalNormalizedPosition(-3.0f);
    EXPECT_NEAR(sr->verticalNormalizedPosition(), 0.0f, 1e-4f);
    frame();
    EXPECT_FALSE(changes.empty());

    // Pulled past the top, the content springs back within a second.
    sr->setVerticalNormalizedPosition(1.0f);
    drag(1, {640, 400}, {640, 300});
    EXPECT_LT(content->anchoredPosition().y, -10);
    EXPECT_GT(content->anchoredPosition().y, -100);  // rubber-banded: less than the finger moved
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_NEAR(content->anchoredPosition().y, 0, 0.5f);

    // A short content reads as the top and does not scroll.
    content->setSizeDelta({0, 100});
    frame();
    // With 100 of content in a view of 300 there is no hidden part, so the requested 0.3 must not
    // move it.
    sr->setVerticalNormalizedPosition(0.3f);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1e-3f);
}

TEST_F(WidgetsTest, ScrollInertiaKeepsGlidingAfterAFling) {
    ScrollRect* sr = UiFactory::scrollView("scroll", canvas, {0, 0}, {400, 300});
    sr->content->setSizeDelta({0, 3000});
    frame();
    std::vector<UiPointerEvent> touches;
    // One sample per frame lets time pass between moves, so a speed can be measured; drag()
    // submits its whole gesture without stepping a frame. The source reads touches by reference,
    // so changing the vector changes the next frame's input.
    ui().setPointerSource(
        [&](std::vector<UiPointerEvent>& out) { out.insert(out.end(), touches.begin(), touches.end()); });
    float y = 300;
    touches = {{0, {640, y}, UiPointerPhase::Began}};
    frame();
    for (int i = 0; i < 6; ++i) {
        y += 25;
        touches = {{0, {640, y}, UiPointerPhase::Moved}};
        frame();
    }
    touches = {{0, {640, y}, UiPointerPhase::Ended}};
    frame();
    touches.clear();
    float released = sr->content->anchoredPosition().y;
    // The finger moves 25 units a frame, about 1500 a second, so 100 is a loose lower bound.
    EXPECT_GT(sr->velocity.y, 100);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_GT(sr->content->anchoredPosition().y, released + 20);
}

TEST_F(WidgetsTest, ButtonTintFollowsItsState) {
    Button* b = UiFactory::button("btn", canvas, {0, 0}, {200, 80});
    // With no fade the tint changes at once, and the checks below need no frames in between.
    b->colors.fadeDuration = 0;
    Graphic* g = b->targetGraphic.get();
    frame();
    EXPECT_EQ(g->tint(), b->colors.normalColor);
    down(1, {640, 360});
    EXPECT_EQ(b->currentState(), Selectable::State::Pressed);
    EXPECT_EQ(g->tint(), b->colors.pressedColor);
    up(1, {640, 360});
    EXPECT_EQ(g->tint(), b->colors.normalColor);
    b->setInteractable(false);
    EXPECT_EQ(g->tint(), b->colors.disabledColor);
    EXPECT_EQ(g->color(), Color::white());  // the colour itself is left alone
}

TEST_F(WidgetsTest, TransitionShowsAndHidesOverItsDuration) {
    Image* cover = UiFactory::image("transition", canvas, {0, 0}, {1280, 720});
    auto* tr = cover->gameObject()->addComponent<UiTransition>();
    tr->duration = 0.5f;
    int shown = 0, hidden = 0;
    tr->onShown.addListener([&] { ++shown; });
    tr->onHidden.addListener([&] { ++hidden; });
    EXPECT_EQ(tr->effectFactor(), 0.0f);
    EXPECT_FALSE(ui().isOverUi({640, 360}));  // hidden: lets the pointer through
    tr->show();
    // 15 frames are 0.25 s, half of the 0.5 s duration. The 20 after them pass the end, and the
    // counter shows that onShown fires just once.
    for (int i = 0; i < 15; ++i) frame();
    EXPECT_NEAR(tr->effectFactor(), 0.5f, 0.02f);
    EXPECT_TRUE(ui().isOverUi({640, 360}));
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(tr->effectFactor(), 1.0f);
    EXPECT_EQ(shown, 1);
    tr->hide();
    // 30 frames cover the 0.5 s; the extra one absorbs float rounding in the summed time.
    for (int i = 0; i < 31; ++i) frame();
    EXPECT_EQ(tr->effectFactor(), 0.0f);
    EXPECT_EQ(hidden, 1);
}

TEST_F(WidgetsTest, TransitionAskedToShowBeforeItsObjectWakesStillShows) {
    SceneObject* root = UiFactory::object("root", canvas, {}, {1280, 720});
    root->setActive(false);
    auto* tr = root->addComponent<UiTransition>();
    tr->duration = 0.1f;
    // The object is still inactive, so the request has to survive the component's later start
    // instead of being reset to hidden. Ten frames, about 0.17 s, then outlast the 0.1 s fade.
    tr->show();
    root->setActive(true);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(tr->effectFactor(), 1.0f);
}

TEST(UiEffectTest, EffectFactorGreysTowardsLuminance) {
    Color red = Color::red();
    EXPECT_EQ(UiEffect::apply(red, 0), red);
    Color grey = UiEffect::apply(red, 1);
    // Pure red has a luminance of 0.299, its weight in the usual luma formula, and full grey puts
    // that value in all three channels.
    EXPECT_NEAR(grey.r, 0.299f, 1e-5f);
    EXPECT_NEAR(grey.g, 0.299f, 1e-5f);
    EXPECT_NEAR(grey.b, 0.299f, 1e-5f);
    UiEffect fx;
    fx.setEffectFactor(3);
    EXPECT_EQ(fx.effectFactor(), 1.0f);
    // NaN is ignored, so the factor keeps the 1 that 3 was clamped to.
    fx.setEffectFactor(std::nanf(""));
    EXPECT_EQ(fx.effectFactor(), 1.0f);
}

}  // namespace
}  // namespace eng::testing
