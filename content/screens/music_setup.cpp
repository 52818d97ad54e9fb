/*
 * Makes the music manager's object and gives it its audio sources, each on a child object of its
 * own. Sounds are registered first and then looked up by path, and the sources and clips reach the
 * manager through its fields. Nothing plays while this is built, because every source has
 * playOnAwake turned off.
 */
#include "content/screens/screen_sounds.h"
#include "content/screens/screens.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "game/audio/bgmusic_m.h"

namespace content::screens {

namespace {
eng::AudioClipPtr clip(const char* path) {
    // An unregistered path gives null instead of a load, so the source is simply left without a
    // clip.
    return eng::Resources::has<eng::AudioClip>(path) ? eng::Resources::load<eng::AudioClip>(path) : nullptr;
}

eng::AudioSource* source(eng::SceneObject* parent, const char* name, const char* clipPath,
                         float volume = 1.0f) {
    auto* s = eng::SceneObject::create(name, parent)->addComponent<eng::AudioSource>();
    s->playOnAwake = false;
    s->volume = volume;
    if (clipPath) s->clip = clip(clipPath);
    return s;
}
}  // namespace

eng::SceneObject* buildMusic(eng::SceneObject* root) {
    // Has to come first: clip() returns null for a path that is not registered by then.
    registerScreenSounds();
    auto* o = eng::SceneObject::create("bgmusicM", root);
    auto* home = source(o, "HomeMusic", sound::kHomeMusic, 0.7f);
    home->loop = true;
    auto* battle = source(o, "BattleMusic", nullptr, 0.6f);
    auto* m = o->addComponent<game::bgmusicM>();
    m->bgm = home->clip;
    // A missing track is still pushed, as null, so index i keeps meaning Battle i.
    for (const char* path : sound::kBattleMusic) m->sceneBg.push_back(clip(path));
    m->m_homeAudioSource = home;
    m->m_battleAudioSource = battle;
    m->buttonAudioSource = source(o, "Button", sound::kClick);
    m->buyAS = source(o, "Buy", sound::kBuy);
    m->dieAS = source(o, "Die", sound::kDeath);
    m->letsgoAS = source(o, "LetsGo", sound::kLetsGo);
    m->dangeAS = source(o, "Danger", sound::kDanger);
    m->win0 = source(o, "Win0", sound::kWin0);
    m->win1 = source(o, "Win1", sound::kWin1);
    m->heartBeat = source(o, "HeartBeat", sound::kHeartBeat);
    m->topTimeAS = source(o, "TopTime", sound::kTimeTick, 0.8f);
    m->winSource = source(o, "WinSource", sound::kWinJingle);
    m->loseSource = source(o, "LoseSource", sound::kLoseJingle);
    return o;
}

}  // namespace content::screens
