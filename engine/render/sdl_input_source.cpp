/*
 * Drains SDL's event queue and translates it into the engine's own input events. Window, keyboard,
 * mouse and touch events are converted in place, while controller events are handed to the gamepad
 * object, which gets the same output list. Pointer positions are scaled from window units to
 * drawable pixels and flipped so that y grows upwards. Size changes and quit requests act at once
 * on the screen, the application and the engine instead of becoming input events.
 */
#include "engine/render/sdl_input_source.h"

#include <SDL2/SDL.h>

#include "engine/core/app.h"
#include "engine/core/engine.h"
#include "engine/gfx/screen.h"
#include "engine/input/input_map.h"
#include "engine/render/window.h"

namespace eng {

// SDL reports the mouse in window units, which differ from pixels on high-density displays. With
// an 800 x 600 window and a 1600 x 1200 drawable, (100, 50) becomes (200, 1100). A window without
// size falls back to a scale of 1 so nothing divides by zero.
Vector2 SdlInputSource::toPixels(float x, float y) const {
    int ww = window_.width(), wh = window_.height();
    int dw = window_.drawableWidth(), dh = window_.drawableHeight();
    float sx = ww > 0 ? static_cast<float>(dw) / ww : 1.0f, sy = wh > 0 ? static_cast<float>(dh) / wh : 1.0f;
    return {x * sx, static_cast<float>(dh) - y * sy};
}

// Appends to the list without clearing it, in the order SDL delivers. SDL wants its events pumped
// from the thread that set up video, so call it there.
void SdlInputSource::poll(std::vector<InputEvent>& out) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        InputEvent e;
        switch (ev.type) {
            case SDL_QUIT:
                App::quit();
                // There may be no current engine, hence the check; the application is told either
                // way.
                if (Engine* en = Engine::current()) en->requestQuit();
                break;
            // On phones, moving to the background or back is reported the same way as a desktop
            // window losing or gaining focus.
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERFOREGROUND:
                e.type = InputEvent::Type::Focus;
                e.focused = ev.type == SDL_APP_DIDENTERFOREGROUND;
                out.push_back(e);
                break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        e.type = InputEvent::Type::Focus;
                        e.focused = ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                        out.push_back(e);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        // The size is asked of the window because the event carries window units,
                        // not drawable pixels. A zero size is ignored, so the last usable
                        // resolution stays in force.
                        int w = window_.drawableWidth(), h = window_.drawableHeight();
                        if (w > 0 && h > 0) {
                            Screen::setResolution(w, h);
                            if (onResize) onResize(w, h);
                        }
                        break;
                    }
                    case SDL_WINDOWEVENT_MINIMIZED:
                        minimized_ = true;
                        break;
                    // A minimised window can come back straight into the maximised state, so both
                    // events clear the flag.
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        minimized_ = false;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Held keys make SDL send repeated key-down events; dropping them leaves one down
                // and one up per press.
                if (ev.key.repeat) break;
                SDL_Keycode k = ev.key.keysym.sym;
                std::string name = k == SDLK_AC_BACK ? "escape" : normalizeKeyName(SDL_GetKeyName(k));
                // A key without a usable name could not be matched to anything, so it produces no
                // event.
                if (name.empty()) break;
                e.type = ev.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
                e.key = name;
                out.push_back(e);
                break;
            }
            case SDL_MOUSEMOTION:
                // SDL also sends mouse events made from touches. When fingers are reported
                // themselves, these would make the same touch count twice.
                if (touches_ && ev.motion.which == SDL_TOUCH_MOUSEID) break;
                e.type = InputEvent::Type::MouseMove;
                e.origin = TouchOrigin::Device;
                e.position = toPixels(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
                {
                    // Subtracting the converted origin cancels the height offset and leaves only
                    // scale and flip: at scale 2, a motion of (3, 4) becomes (6, -8).
                    Vector2 a = toPixels(0, 0), b = toPixels(static_cast<float>(ev.motion.xrel),
                                                             static_cast<float>(ev.motion.yrel));
                    e.delta = b - a;
                }
                out.push_back(e);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (touches_ && ev.button.which == SDL_TOUCH_MOUSEID) break;
                // Left, right and middle map to 0, 1 and 2, which is not SDL's own numbering;
                // further buttons are ignored.
                int b = ev.button.button == SDL_BUTTON_LEFT     ? 0
                        : ev.button.button == SDL_BUTTON_RIGHT  ? 1
                        : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                : -1;
                if (b < 0) break;
                e.type = ev.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::MouseButtonDown
                                                        : InputEvent::Type::MouseButtonUp;
                e.origin = TouchOrigin::Device;
                e.button = b;
                e.position = toPixels(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
                out.push_back(e);
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (touches_ && ev.wheel.which == SDL_TOUCH_MOUSEID) break;
                // Systems with reversed scrolling deliver negated values and mark them as flipped;
                // multiplying by -1 restores the usual sign.
                float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                e.type = InputEvent::Type::MouseWheel;
                e.delta = {static_cast<float>(ev.wheel.x) * flip, static_cast<float>(ev.wheel.y) * flip};
                out.push_back(e);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Touches SDL makes up from the mouse are the mouse's finger already.
                if (!touches_ || ev.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                e.type = ev.type == SDL_FINGERDOWN ? InputEvent::Type::TouchDown
                         : ev.type == SDL_FINGERUP ? InputEvent::Type::TouchUp
                                                   : InputEvent::Type::TouchMove;
                e.origin = TouchOrigin::Device;
                e.finger = static_cast<int64_t>(ev.tfinger.fingerId);
                float dw = static_cast<float>(window_.drawableWidth()),
                      dh = static_cast<float>(window_.drawableHeight());
                // Finger positions arrive as fractions of the window with y from the top, so
                // toPixels does not apply. On a 1600 x 1200 drawable, (0.25, 0.25) becomes (400,
                // 900).
                e.position = {ev.tfinger.x * dw, (1.0f - ev.tfinger.y) * dh};
                out.push_back(e);
                break;
            }
            // Game controllers: plugged in or out at any time.
            case SDL_CONTROLLERDEVICEADDED:
                // For an added device, which is an index into the current device list. It can
                // change as devices come and go, so the lasting instance id is looked up and used
                // as the key.
                if (SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which)) {
                    const int64_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                    controllers_[id] = c;
                    pads_.connected(id, out);
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED: {
                // Here which is already the instance id, unlike in the added event. The gamepad
                // object is told even if no handle was stored.
                const int64_t id = ev.cdevice.which;
                pads_.disconnected(id, out);
                if (auto it = controllers_.find(id); it != controllers_.end()) {
                    SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
                    controllers_.erase(it);
                }
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                pads_.button(ev.cbutton.which, ev.cbutton.button, ev.type == SDL_CONTROLLERBUTTONDOWN, out);
                break;
            case SDL_CONTROLLERAXISMOTION:
                // Scales the signed 16-bit reading so that full positive deflection, 32767,
                // becomes 1.
                pads_.axis(ev.caxis.which, ev.caxis.axis, static_cast<float>(ev.caxis.value) / 32767.0f, out);
                break;
            default:
                break;
        }
    }
}

SdlInputSource::SdlInputSource(Window& window, bool exposeTouches) : window_(window), touches_(exposeTouches) {
    // Controllers already plugged in arrive as "added" events on the first poll.
    padsReady_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

// Handles are closed before the subsystem that owns them shuts down, and the shutdown runs only if
// its start succeeded.
SdlInputSource::~SdlInputSource() {
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
    if (padsReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace eng
