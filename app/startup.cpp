#include "app/startup.h"

#include <ctime>
#include <filesystem>

#include "app/version.h"
#include "content/validate/content_validator.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/nav/nav_system.h"
#include "game/data/validate.h"
#include "game/data/validate_user.h"
#include "game/player/control_scheme.h"
#include "game/services/ad_sdk/ad_sdk_driver.h"

namespace app {

namespace {

// The terminal shows warnings and errors (--verbose: everything); the log
// file in the user data folder gets every line.
void configureLog(const Options& o) {
    eng::log::setStderrLevel(o.verbose ? eng::LogLevel::Info : eng::LogLevel::Warning);
    eng::log::setStderrTraces(o.verbose);
    eng::log::openFile(eng::App::persistentDataPath() / kLogFileName);
}

bool findData(const Options& o, const std::string& argv0, std::string& error) {
    std::error_code ec;
    if (!o.dataDir.empty()) {
        if (!std::filesystem::is_directory(o.dataDir, ec)) {
            error = "the data folder " + o.dataDir + " (--data-dir) does not exist";
            return false;
        }
        eng::App::setDataPath(o.dataDir);
        return true;
    }
    const std::filesystem::path found = eng::App::findDefaultDataPath(argv0);
    if (!found.empty() && std::filesystem::is_directory(found, ec)) {
        eng::App::setDataPath(found);
        return true;
    }
    std::string looked;
    for (const auto& dir : eng::App::dataPathCandidates(argv0)) looked += (looked.empty() ? "" : ", ") + dir.string();
    error = "no game data found (looked in " + looked + "); give its folder with --data-dir DIR";
    return false;
}

// The battle maps' meshes made when the game was built: installed in the data
// folder's navmesh/; the checkout's data have none, so a binary reading them
// reads the ones its build tree made.
std::filesystem::path packagedNavMeshes() {
    std::error_code ec;
    const std::filesystem::path installed = eng::App::dataPath() / "navmesh";
    if (std::filesystem::is_directory(installed, ec)) return installed;
#ifdef VS_BAKED_NAVMESH_DIR
    if (std::filesystem::equivalent(eng::App::dataPath(), VS_SOURCE_ASSETS, ec)) return VS_BAKED_NAVMESH_DIR;
#endif
    return {};
}

void setPlatformAndUserFolder(const Options& o) {
    eng::App::setPlatform(o.headless ? eng::Platform::Headless : eng::Platform::LinuxDesktop);
    if (!o.userDir.empty()) eng::App::setPersistentDataPath(o.userDir);
}

}  // namespace

bool configurePaths(const Options& o, const std::string& argv0, std::string& error) {
    setPlatformAndUserFolder(o);
    return findData(o, argv0, error);
}

bool configurePlatform(const Options& o, const std::string& argv0, std::string& error) {
    setPlatformAndUserFolder(o);
    configureLog(o);
    eng::log::info(versionLine(), " starting");
    if (!findData(o, argv0, error)) {
        // The caller prints the one line for the terminal; the log keeps it too.
        eng::log::info("cannot start: ", error);
        return false;
    }
    eng::log::info("data folder ", eng::App::dataPath().string(), ", user data folder ",
                   eng::App::persistentDataPath().string());
    if (!o.lang.empty()) eng::App::setSystemLanguage(o.lang);
    eng::Prefs::open((eng::App::persistentDataPath() / "prefs.db").string());
    // Battle maps' navigation meshes, kept from their first build (safe to delete),
    // over the ones installed with the data.
    eng::NavSystem::setStoreFolder(eng::App::persistentDataPath() / "navmesh");
    eng::NavSystem::setPackagedFolder(packagedNavMeshes());
    eng::Random::seed(o.seed.value_or(static_cast<unsigned long long>(std::time(nullptr))));
    std::string adError;
    if (!game::adsdk::configureFromCommandLine(o.ads, o.adOutcome, adError))
        eng::log::error("test ad network: ", adError);
    if (auto scheme = game::controlSchemeFromName(o.controls)) game::setControlScheme(*scheme);
    return true;
}

void shutdownPlatform() {
    eng::Prefs::close();
    eng::log::closeFile();
}

std::string unplayableData() { return game::unplayableReason(eng::App::dataPath()); }

int validateData(const Options&) { return game::validateDataCommand(eng::App::dataPath().string()); }

int validateUser(const Options& o) {
    const std::filesystem::path dir = o.validateUserDir.empty() ? eng::App::persistentDataPath()
                                                                : std::filesystem::path(o.validateUserDir);
    return game::validateUserCommand(dir, eng::App::dataPath());
}

int validateContent(const Options&) { return content::validateContentCommand(); }

}  // namespace app
