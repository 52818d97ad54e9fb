/*
 * Turns the version and commit macros into strings for the log and terminal.
 */
#include "app/version.h"

#include "vs_version.h"

namespace app {

std::string version() { return VS_VERSION; }
std::string commit() { return VS_COMMIT; }
std::string versionLine() { return "strike " + version() + " (commit " + commit() + ")"; }

}  // namespace app
