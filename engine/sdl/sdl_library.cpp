// The SDL2 functions the engine calls, opened from the library at their first
// call. The engine's SDL code (the window, the input source, the sound device)
// is written against SDL's own headers as usual; these definitions stand in
// for the library at link time and forward to it once it is open.
//
// When the library cannot be opened every function answers as SDL does when
// it fails (an error code, no object), and SDL_GetError says why: the window
// then reports that it cannot open and the sound plays silently, as on a
// machine without a display or a sound card.
//
// Only the functions listed here may be called: a new SDL call in the engine
// fails to link until it is added below.
#if VS_SDL_AT_RUN_TIME

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <string>

namespace {

struct Library {
    void* handle = nullptr;
    std::string error;
};

const Library& library() {
    static const Library lib = [] {
        Library l;
        for (const char* name : {"libSDL2-2.0.so.0", "libSDL2-2.0.so", "libSDL2.so"}) {
            l.handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (l.handle) return l;
        }
        const char* why = dlerror();
        l.error = std::string("the SDL2 library could not be opened: ") + (why ? why : "not found");
        return l;
    }();
    return lib;
}

void* symbol(const char* name) {
    const Library& l = library();
    return l.handle ? dlsym(l.handle, name) : nullptr;
}

}  // namespace

// ret name(params): looks the function up once, then calls it; `failed` is the
// answer when the library (or the function) is not there.
#define VS_SDL_FORWARD(ret, name, params, args, failed)           \
    extern "C" ret SDLCALL name params {                          \
        using Fn = ret(SDLCALL*) params;                          \
        static const Fn fn = reinterpret_cast<Fn>(symbol(#name)); \
        if (!fn) return failed;                                   \
        return fn args;                                           \
    }

VS_SDL_FORWARD(int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
VS_SDL_FORWARD(void, SDL_QuitSubSystem, (Uint32 flags), (flags), )
VS_SDL_FORWARD(Uint32, SDL_WasInit, (Uint32 flags), (flags), 0)
VS_SDL_FORWARD(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value), SDL_FALSE)
VS_SDL_FORWARD(const char*, SDL_GetCurrentVideoDriver, (void), (), nullptr)

// Errors: SDL's own text once the library is open, else why it is not.
extern "C" const char* SDLCALL SDL_GetError(void) {
    using Fn = const char*(SDLCALL*)(void);
    static const Fn fn = reinterpret_cast<Fn>(symbol("SDL_GetError"));
    return fn ? fn() : library().error.c_str();
}

VS_SDL_FORWARD(int, SDL_GL_LoadLibrary, (const char* path), (path), -1)
VS_SDL_FORWARD(void*, SDL_GL_GetProcAddress, (const char* proc), (proc), nullptr)
VS_SDL_FORWARD(void, SDL_GL_ResetAttributes, (void), (), )
VS_SDL_FORWARD(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value), -1)
VS_SDL_FORWARD(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window), nullptr)
VS_SDL_FORWARD(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context), )
VS_SDL_FORWARD(void, SDL_GL_SwapWindow, (SDL_Window * window), (window), )
VS_SDL_FORWARD(int, SDL_GL_SetSwapInterval, (int interval), (interval), -1)
VS_SDL_FORWARD(void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h), )

VS_SDL_FORWARD(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
               (title, x, y, w, h, flags), nullptr)
VS_SDL_FORWARD(void, SDL_DestroyWindow, (SDL_Window * window), (window), )
VS_SDL_FORWARD(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h), )
VS_SDL_FORWARD(Uint32, SDL_GetWindowID, (SDL_Window * window), (window), 0)
VS_SDL_FORWARD(void, SDL_SetWindowTitle, (SDL_Window * window, const char* title), (window, title), )
VS_SDL_FORWARD(void, SDL_SetWindowIcon, (SDL_Window * window, SDL_Surface* icon), (window, icon), )
VS_SDL_FORWARD(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags), -1)
VS_SDL_FORWARD(SDL_Surface*, SDL_CreateRGBSurfaceWithFormatFrom,
               (void* pixels, int width, int height, int depth, int pitch, Uint32 format),
               (pixels, width, height, depth, pitch, format), nullptr)
VS_SDL_FORWARD(void, SDL_FreeSurface, (SDL_Surface * surface), (surface), )

VS_SDL_FORWARD(int, SDL_PollEvent, (SDL_Event * event), (event), 0)
VS_SDL_FORWARD(int, SDL_PushEvent, (SDL_Event * event), (event), -1)
VS_SDL_FORWARD(int, SDL_SetRelativeMouseMode, (SDL_bool enabled), (enabled), -1)
VS_SDL_FORWARD(int, SDL_ShowCursor, (int toggle), (toggle), -1)
VS_SDL_FORWARD(const char*, SDL_GetKeyName, (SDL_Keycode key), (key), "")
VS_SDL_FORWARD(SDL_GameController*, SDL_GameControllerOpen, (int joystick_index), (joystick_index), nullptr)
VS_SDL_FORWARD(void, SDL_GameControllerClose, (SDL_GameController * controller), (controller), )
VS_SDL_FORWARD(SDL_Joystick*, SDL_GameControllerGetJoystick, (SDL_GameController * controller), (controller),
               nullptr)
VS_SDL_FORWARD(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * joystick), (joystick), -1)

VS_SDL_FORWARD(SDL_AudioDeviceID, SDL_OpenAudioDevice,
               (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                int allowed_changes),
               (device, iscapture, desired, obtained, allowed_changes), 0)
VS_SDL_FORWARD(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on), )
VS_SDL_FORWARD(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev), )

#endif
