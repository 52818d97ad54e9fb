#include "app/startup.h"

#include <cstdio>

#include <ctime>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "content/validate/content_validator.h"
#include "engine/core/random.h"

#if defined(VS_HAS_GAME) && __has_include("game/player/control_scheme.h")
#include "game/player/control_scheme.h"
#define VS_HAS_CONTROL_SCHEME 1
#endif
#if defined(VS_HAS_GAME) && __has_include("game/services/ad_sdk/ad_sdk_driver.h")
#include "game/services/ad_sdk/ad_sdk_driver.h"
#define VS_HAS_AD_SDK 1
#endif
#if defined(VS_HAS_GAME) && __has_include("game/data/validate.h")
#include "game/data/validate.h"
#define VS_HAS_DATA_VALIDATOR 1
#endif

namespace app {

void configurePlatform(const Options& o, const std::string& argv0) {
    eng::App::setPlatform(o.headless ? eng::Platform::Headless : eng::Platform::LinuxDesktop);
    if (!o.dataDir.empty())
        eng::App::setDataPath(o.dataDir);
    else
        eng::App::setDataPath(eng::App::findDefaultDataPath(argv0));
    if (!o.userDir.empty()) eng::App::setPersistentDataPath(o.userDir);
    if (!o.lang.empty()) eng::App::setSystemLanguage(o.lang);
    eng::Prefs::open((eng::App::persistentDataPath() / "prefs.db").string());
    eng::Random::seed(o.seed.value_or(static_cast<unsigned long long>(std::time(nullptr))));
#if defined(VS_HAS_AD_SDK)
    std::string adError;
    if (!game::adsdk::configureFromCommandLine(o.ads, o.adOutcome, adError))
        eng::log::error("test ad network: ", adError);
#endif
#if defined(VS_HAS_CONTROL_SCHEME)
    if (auto scheme = game::controlSchemeFromName(o.controls)) game::setControlScheme(*scheme);
#endif
}

void shutdownPlatform() { eng::Prefs::close(); }

int validateData(const Options&) {
#if defined(VS_HAS_DATA_VALIDATOR)
    return game::validateDataCommand(eng::App::dataPath().string());
#else
    std::fprintf(stderr, "strike: this build has no game data to validate\n");
    return 1;
#endif
}

int validateContent(const Options&) { return content::validateContentCommand(); }

#if !defined(VS_HAS_ENGINE_RENDER)
// A build without the renderer has no window (app/window_main.cpp otherwise).
bool tryRunWindowed(const Options&, int&) { return false; }
#endif

}  // namespace app
