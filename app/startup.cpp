#include "app/startup.h"

#include <ctime>

#include "content/validate/content_validator.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "game/data/validate.h"
#include "game/player/control_scheme.h"
#include "game/services/ad_sdk/ad_sdk_driver.h"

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
    std::string adError;
    if (!game::adsdk::configureFromCommandLine(o.ads, o.adOutcome, adError))
        eng::log::error("test ad network: ", adError);
    if (auto scheme = game::controlSchemeFromName(o.controls)) game::setControlScheme(*scheme);
}

void shutdownPlatform() { eng::Prefs::close(); }

int validateData(const Options&) { return game::validateDataCommand(eng::App::dataPath().string()); }

int validateContent(const Options&) { return content::validateContentCommand(); }

}  // namespace app
