#pragma once
// Registers every object template content makes under its resource path
// (see resource_paths.h). Templates are built on first load.
#include <string>
#include <vector>

#include "content/anim/clip_tables.h"

namespace content {

void registerTemplates();

// What an enemy template is made of, for the validator and tests.
struct EnemyTemplateInfo {
    const char* path;
    anim::Kind kind;
    int enemyType;  // EnemyType: WITH_AK 0, WITH_ROCKET 1, ZOMBIE 2, ZOMBIEBOSS 3, ZOMBIEBOSSRANGE 4, BOSS 5
    float scale;
    std::vector<std::string> requiredChildren;  // paths under the root
};
const std::vector<EnemyTemplateInfo>& enemyTemplates();

}  // namespace content
