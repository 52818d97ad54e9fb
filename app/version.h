#pragma once
// The version and commit this strike was built from.
#include <string>

namespace app {

// "0.1.0"
std::string version();
// The commit's short hash ("-modified" when the tree had changes), or "unknown".
std::string commit();
// "strike 0.1.0 (commit 1a2b3c4d5e6f)"
std::string versionLine();

}  // namespace app
