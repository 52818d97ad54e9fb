#pragma once
// The SDL window and its GL context: OpenGL 3.3 core on the desktop, OpenGL ES
// 3.0 when asked (or when the desktop profile cannot be had). With
// SDL_VIDEODRIVER=offscreen it renders through an EGL pbuffer and needs no X
// server.
#include <string>
#include <vector>

struct SDL_Window;

namespace eng {

struct WindowConfig {
    std::string title = "Veltrane Strike";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool gles = false;
    bool vsync = true;
    bool resizable = true;
    // When no display can be opened and SDL_VIDEODRIVER is not set, try the
    // offscreen driver (for screenshots on machines without a display).
    bool allowOffscreenFallback = false;
};

class Window {
  public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and makes its context current; false (with error()) on failure.
    bool open(const WindowConfig& config);
    void close();
    bool isOpen() const { return window_ != nullptr; }
    const std::string& error() const { return error_; }

    void swap();
    // Size in pixels of what GL draws to (can differ from the window size on high-DPI screens).
    int drawableWidth() const;
    int drawableHeight() const;
    // Window size in screen units (what mouse coordinates use).
    int width() const;
    int height() const;

    bool isGles() const { return gles_; }
    const std::string& glVersion() const { return glVersion_; }
    const std::string& glRenderer() const { return glRenderer_; }
    // The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    const std::string& videoDriver() const { return driver_; }

    void setTitle(const std::string& title);
    // The window's icon: size x size RGBA pixels, rows from the top.
    void setIcon(int size, const std::vector<unsigned char>& rgba);
    // Swap interval 1 (true) or 0; false when the driver refused.
    bool setVsync(bool on);
    bool vsync() const { return vsync_; }
    void setFullscreen(bool on);
    // Relative mouse mode for mouse look, and the cursor's visibility.
    void setCursor(bool locked, bool visible);

    SDL_Window* sdlWindow() const { return window_; }

  private:
    bool createContext(bool gles);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    bool vsync_ = false;
    std::string error_, glVersion_, glRenderer_, driver_;
};

}  // namespace eng
