/*
 * Collects log messages and shows them in a scroll view. capture appends to m_logs and sets
 * dirty_; onLateFrame later copies the text to the label, so many messages in a frame cost one
 * text update. The listener lives from onEnable to onDisable, while the view is built on the first
 * late frame that needs it.
 */
#include "game/presentation/error_search_in_android.h"

#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"

namespace game {

void ErrorSearchInAndroid::capture(eng::LogLevel level, const std::string& message) {
    bool on = (level == eng::LogLevel::Info && log_) || (level == eng::LogLevel::Warning && warning) ||
              (level == eng::LogLevel::Error && error_);
    if (!on || message.find(filterStr) == std::string::npos) return;
    m_logs += message;
    m_logs += '\n';
    if (m_logs.size() > kMaxBytes) {
        // Drop the oldest lines whole.
        size_t cut = m_logs.find('\n', m_logs.size() - kMaxBytes - 1);
        // The search starts at size - kMaxBytes - 1. When 10 bytes over, that is index 9: a
        // newline there drops exactly 10 bytes, one at index 50 drops 51. A single line longer
        // than the limit is dropped entirely.
        m_logs.erase(0, cut == std::string::npos ? m_logs.size() : cut + 1);
    }
    dirty_ = true;
}

void ErrorSearchInAndroid::onEnable() {
#ifdef VS_DEVELOPER
    if (listener_ == 0) {
        eng::Ref<ErrorSearchInAndroid> self(this);
        // The id is stored plus one so that 0 can mean "not listening"; onDisable takes the one
        // off again.
        listener_ = eng::log::addListener([self](eng::LogLevel level, const std::string& m) {
            if (ErrorSearchInAndroid* v = self.get()) v->capture(level, m);
        }) + 1;
    }
#endif
}

void ErrorSearchInAndroid::onDisable() {
    if (listener_ != 0) eng::log::removeListener(listener_ - 1);
    listener_ = 0;
}

void ErrorSearchInAndroid::buildView() {
    eng::Vector2 size{1280, 720};
    // The design size is kept when the object has no rectangle or its width is not yet above 0.
    if (auto* rt = eng::RectTransform::of(gameObject()); rt && rt->rect().width > 0) size = {rt->rect().width, rt->rect().height};
    eng::ScrollRect* view = eng::UiFactory::scrollView("LogView", gameObject(), {}, size);
    view->horizontal = false;
    if (auto* bg = view->gameObject()->getComponent<eng::Image>()) bg->setColor({0, 0, 0, 0});
    view_ = view;
    eng::SceneObject* content = view->content ? view->content->gameObject() : view->gameObject();
    eng::Text* t = eng::UiFactory::text("Label", content, {}, {size.x, size.y}, "", fontsize, colorStr);
    t->alignment = eng::TextAnchor::UpperLeft;
    t->verticalOverflow = eng::Text::VerticalOverflow::Overflow;
    label_ = t;
}

void ErrorSearchInAndroid::onLateFrame() {
    // Text already collected is still shown after listening stops; with neither, no view is built.
    if (!listening() && m_logs.empty()) return;
    if (!view_) buildView();
    eng::ScrollRect* view = view_.get();
    if (!view) return;
    if (dirty_) {
        dirty_ = false;
        if (eng::Text* t = label_.get()) {
            t->setColor(colorStr);
            t->setFontSize(fontsize);
            t->setText(m_logs);
            auto* rt = eng::RectTransform::of(t->gameObject());
            // The height is read after the font size and text are set, since it depends on both.
            // The content gets the same height so that the scroll range covers the whole text.
            rt->setSizeDelta({rt->sizeDelta().x, t->preferredHeight()});
            if (view->content) view->content->setSizeDelta({view->content->sizeDelta().x, t->preferredHeight()});
        }
    }
    m_scroll = view->normalizedPosition();
}

void ErrorSearchInAndroid::inspect(eng::Inspector& in) {
    in("filterStr", filterStr);
    in("log_", log_);
    in("warning", warning);
    in("error_", error_);
    in("fontsize", fontsize);
    int bytes = static_cast<int>(m_logs.size());
    in.readOnly("bytes", bytes);
}

}  // namespace game
