/*
 * Opens one SDL window with a GL context and forwards later calls to SDL. open() starts SDL's
 * video, then tries the preferred GL API and after it the other one; createContext() fills in the
 * context fields only once the loaded functions pass a version check. A non-null window_ is what
 * marks the window as open, so the other methods test it and do nothing, or return 0 or false,
 * while it is closed. open() and the destructor both begin with close(), which can be called
 * repeatedly.
 */
#include "engine/render/window.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/render/internal/gl.h"

namespace eng {
namespace {
GLADapiproc loadProc(const char* name) {
    return reinterpret_cast<GLADapiproc>(SDL_GL_GetProcAddress(name));
}
}  // namespace

Window::~Window() {
    close();
}

bool Window::open(const WindowConfig& cfg) {
    // A second open() drops the earlier window and context first, so both handles are null from
    // here on.
    close();
    error_.clear();
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // Copied now because the second attempt below replaces SDL's error text, and the final
        // message reports both.
        std::string first = SDL_GetError();
        if (!cfg.allowOffscreenFallback || std::getenv("SDL_VIDEODRIVER")) {
            error_ = "no video: " + first;
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error_ = "no video: " + first + "; offscreen: " + SDL_GetError();
            return false;
        }
        log::warning("window: no display (", first, "); drawing offscreen");
    }
    if (const char* d = SDL_GetCurrentVideoDriver()) driver_ = d;
    // Keep the GL library loaded for good: SDL unloads it with the last GL
    // window, and drivers keep allocations only their globals point to.
    static bool glLibraryHeld = false;
    // If loading fails the flag stays false and the next open() tries again.
    if (!glLibraryHeld && SDL_GL_LoadLibrary(nullptr) == 0) glLibraryHeld = true;

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (cfg.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (cfg.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Sizes of zero or less are replaced per axis: width 0 with height 600 gives 1280 x 600.
    int w = cfg.width > 0 ? cfg.width : 1280, h = cfg.height > 0 ? cfg.height : 720;

    // The preferred API first, then the other one.
    for (bool gles : {cfg.gles, !cfg.gles}) {
        // SDL reads these attributes when it creates the window and the context, so they are set
        // before both, and the reset keeps one attempt's values out of the next.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        window_ =
            SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!window_) {
            error_ = std::string("cannot create a window: ") + SDL_GetError();
            continue;
        }
        if (createContext(gles)) break;
        // This window was created for the API that failed, so the next attempt needs a new one.
        // The null also tells the check after the loop that this attempt did not succeed.
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    // error_ then holds the message of the last attempt; the first one's has been overwritten.
    if (!window_) {
        return false;
    }
    // The first API may have failed and left a message before the second succeeded.
    error_.clear();
    // Needs the context to be current. A refusal does not fail open(); vsync() simply reads false.
    setVsync(cfg.vsync);
    log::info("window: ", drawableWidth(), " x ", drawableHeight(), ", ", glVersion_, " on ", glRenderer_,
              " (", driver_, ")");
    return true;
}

bool Window::createContext(bool gles) {
    SDL_GLContext ctx = SDL_GL_CreateContext(window_);
    if (!ctx) {
        error_ =
            std::string("cannot create a ") + (gles ? "GLES 3.0" : "GL 3.3") + " context: " + SDL_GetError();
        return false;
    }
    // The loader looks functions up in the current context, which SDL_GL_CreateContext has just
    // set. It returns 0 on failure.
    int version = gles ? gladLoadGLES2(loadProc) : gladLoadGL(loadProc);
    // GLES needs only major version 3; the desktop also needs minor 3 when the major is exactly 3,
    // so 3.2 fails while 3.3 and 4.0 pass.
    bool ok = version != 0 && GLAD_VERSION_MAJOR(version) >= 3 &&
              (gles || GLAD_VERSION_MAJOR(version) > 3 || GLAD_VERSION_MINOR(version) >= 3);
    if (!ok) {
        error_ = std::string("the GL loader found no ") + (gles ? "GLES 3.0" : "GL 3.3") + " functions";
        SDL_GL_DeleteContext(ctx);
        return false;
    }
    context_ = ctx;
    gles_ = gles;
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    glVersion_ = str(GL_VERSION);
    glRenderer_ = str(GL_RENDERER);
    return true;
}

void Window::close() {
    // The context goes before the window it draws to. gles_, vsync_ and the version strings keep
    // their last values after closing.
    if (context_) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    // SDL's video stays initialised for the rest of the process: shutting it
    // down unloads the GL driver, and drivers keep allocations their globals
    // point to; the next window (a test, a restart) reuses it.
}

void Window::swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

int Window::drawableWidth() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

int Window::width() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return h;
}

void Window::setTitle(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void Window::setIcon(int size, const std::vector<unsigned char>& rgba) {
    // The buffer must match exactly: size 32 needs 32 x 32 x 4 = 4096 bytes. The cast makes the
    // product size_t, so a large size does not overflow int.
    if (!window_ || size <= 0 || rgba.size() != static_cast<size_t>(size) * size * 4) return;
    // SDL copies the pixels; the surface only borrows them for the call.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba.data()), size, size, 32,
                                                        size * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
}

bool Window::setVsync(bool on) {
    if (!window_) return false;
    bool ok = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
    // A refused change is recorded as off, whichever value was asked for.
    vsync_ = ok ? on : false;
    return ok;
}

void Window::setFullscreen(bool on) {
    if (window_) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::setCursor(bool locked, bool visible) {
    if (!window_) return;
    SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    // Locking wins over visibility: locked and visible together still hide the cursor.
    SDL_ShowCursor(visible && !locked ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace eng
