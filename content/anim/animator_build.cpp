/*
 * Builds the engine's clips and state machines from the plain tables in three passes: the clips
 * first, then a state and its transitions for each entry, then the branches, which look up both of
 * their states by name. A state or branch that names something unknown is logged and skipped, so
 * the rest of the controller still gets built. Finished controllers are cached by kind and handed
 * out again on later calls.
 */
#include "content/anim/animator_build.h"

#include <map>

#include "engine/core/log.h"

namespace content::anim {

eng::AnimationClipPtr makeClip(const ClipDef& def) {
    auto clip = std::make_shared<eng::AnimationClip>(def.name, def.length, def.loop);
    for (const BoneTrack& t : def.tracks) {
        for (const RotKey& k : t.rotation) clip->addRotationKey(t.path, k.time, k.euler);
        for (const PosKey& k : t.position) clip->addPositionKey(t.path, k.time, k.position);
    }
    for (const ClipEvent& e : def.events) clip->addEvent(e.time, e.function);
    return clip;
}

eng::AnimatorControllerPtr makeController(const ControllerDef& def) {
    auto c = std::make_shared<eng::AnimatorController>(def.name);
    for (const auto& p : def.intParams) c->addInt(p);
    for (const auto& p : def.floatParams) c->addFloat(p);
    for (const auto& p : def.triggers) c->addTrigger(p);
    std::map<std::string, eng::AnimationClipPtr> clips;
    // Keyed by name, so of two clips sharing a name the later one replaces the earlier.
    for (const ClipDef& cs : def.clips) clips[cs.name] = makeClip(cs);
    for (const StateDef& st : def.states) {
        auto it = clips.find(st.clip);
        if (it == clips.end()) {
            eng::log::error("animator ", def.name, ": state without clip \"", st.clip, "\"");
            continue;
        }
        c->addState(st.clip, it->second);
        // An entry with -1 gets no keyed transition; it is reached by its trigger or, like
        // Shot_up, by a branch.
        if (st.aniState >= 0) c->addIntKeyedState("AniState", st.aniState, st.clip, kStateBlendSeconds);
        if (!st.trigger.empty()) {
            // The table's own trigger list may hold the name already; a negative index means it
            // does not, so no trigger is added twice.
            if (c->parameterIndex(st.trigger) < 0) c->addTrigger(st.trigger);
            c->addAnyStateTransition(st.clip).ifTrigger(st.trigger).blend(0.1f);
            eng::AnimatorState* s = c->mutableState(st.clip);
            s->playThrough = true;
            if (st.trigger == "Die") {
                // A death is the last thing a body does: stretch the clip past its
                // last key so the fallen pose holds instead of standing up again.
                it->second->setLength(kDeathHoldSeconds);
                s->loop = false;
            }
        }
    }
    for (const BranchDef& b : def.branches) {
        if (c->stateIndex(b.from) < 0 || c->stateIndex(b.to) < 0) {
            eng::log::error("animator ", def.name, ": branch ", b.from, " -> ", b.to,
                            " between unknown states");
            continue;
        }
        auto& t = c->addTransition(b.from, b.to).blend(0.1f);
        if (b.above)
            t.ifGreater(b.param, b.threshold);
        else
            t.ifLess(b.param, b.threshold);
        c->mutableState(b.to)->playThrough = true;
    }
    if (!def.states.empty()) c->setDefaultState(def.states.front().clip);
    return c;
}

eng::AnimatorControllerPtr sharedController(Kind kind) {
    static std::map<Kind, eng::AnimatorControllerPtr> made;
    // Indexing a new kind leaves a null pointer in the map, which the next line reads as not built
    // yet; the reference lets it fill that entry in place.
    auto& c = made[kind];
    if (!c) c = makeController(controllerFor(kind));
    return c;
}

}  // namespace content::anim
