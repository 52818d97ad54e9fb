/*
 * Computes key-framed clips from formulas: a base pose of bone angles, plus offset functions of
 * the clip's phase, is sampled at evenly spaced times. Small builders for idling, walking, firing
 * and the like wrap that step, and one function per family of enemies gathers clips, events,
 * states and triggers into a controller table. States and branches refer to clips by name, so a
 * clip renamed here must be renamed there too. The finished tables are all built on the first
 * request and stay in place for the rest of the run.
 */
#include "content/anim/clip_tables.h"

#include <cmath>
#include <functional>
#include <map>

namespace content::anim {

using eng::Vector3;

// Linear search; the first match wins and an unknown name gives null. The pointer aims into the
// clips vector, so adding clips afterwards can invalidate it.
const ClipDef* ControllerDef::clip(const std::string& n) const {
    for (const ClipDef& c : clips)
        if (c.name == n) return &c;
    return nullptr;
}

// Names outside the table come back unchanged, so a full path can be passed as well as a short
// bone name.
std::string bonePath(const std::string& b) {
    static const std::map<std::string, std::string> paths{
        {"Hips", "Hips"},
        {"Spine", "Hips/Spine"},
        {"Chest", "Hips/Spine/Chest"},
        {"Neck", "Hips/Spine/Chest/Neck"},
        {"Head", "Hips/Spine/Chest/Neck/Head"},
        {"LeftUpperArm", "Hips/Spine/Chest/LeftUpperArm"},
        {"LeftLowerArm", "Hips/Spine/Chest/LeftUpperArm/LeftLowerArm"},
        {"RightUpperArm", "Hips/Spine/Chest/RightUpperArm"},
        {"RightLowerArm", "Hips/Spine/Chest/RightUpperArm/RightLowerArm"},
        {"LeftUpperLeg", "Hips/LeftUpperLeg"},
        {"LeftLowerLeg", "Hips/LeftUpperLeg/LeftLowerLeg"},
        {"RightUpperLeg", "Hips/RightUpperLeg"},
        {"RightLowerLeg", "Hips/RightUpperLeg/RightLowerLeg"},
    };
    auto it = paths.find(b);
    return it == paths.end() ? b : it->second;
}

namespace {

using Pose = std::map<std::string, Vector3>;  // bone -> euler

// Builds a clip from a base pose plus per-bone offsets sampled over time.
class ClipMaker {
public:
    // The base pose is kept apart from the clip, because make() adds the offsets to it afresh for
    // every key.
    ClipMaker(std::string name, float length, bool loop, Pose base) : base_(std::move(base)) {
        c_.name = std::move(name);
        c_.length = length;
        c_.loop = loop;
    }
    using Fn = std::function<Vector3(float)>;  // phase 0..1 -> euler offset
    // Functions added to the same bone pile up: make() sums them all on top of the base pose, so a
    // second call does not replace the first.
    ClipMaker& add(const std::string& bone, Fn f) {
        fns_[bone].push_back(std::move(f));
        return *this;
    }
    // Swing about x (legs, arms) by amp degrees, `cycles` times per clip.
    ClipMaker& swing(const std::string& bone, float amp, float cycles = 1, float phase = 0) {
        // The phase argument is a fraction of a cycle, so 0.5 is the exact opposite swing. Whole
        // numbers of cycles make the first and last keys agree, which a looping clip needs to
        // avoid a jump.
        return add(bone, [=](float t) { return Vector3{amp * std::sin(2 * eng::mathf::kPi * (t * cycles + phase)), 0, 0}; });
    }
    // Unlike the bone functions this gives an absolute height, not an offset, and a second call
    // replaces the first.
    ClipMaker& hipsY(std::function<float(float)> f) {
        hipsY_ = std::move(f);
        return *this;
    }
    ClipMaker& event(const std::string& fn, float fraction) {
        c_.events.push_back({fn, fraction * c_.length});
        return *this;
    }
    // Samples phases 0 to 1 with both ends included: 9 keys fall at 0, 0.125, 0.25 and so on up to
    // 1. At least 2 keys are needed, since the step divides by keys - 1. Call it once per maker,
    // because the tracks are appended to the stored clip.
    ClipDef make(int keys = 9) {
        // The union of posed and animated bones, so that a bone found in both still gets a single
        // track.
        std::map<std::string, bool> bones;
        for (auto& [b, e] : base_) bones[b] = true;
        for (auto& [b, f] : fns_) bones[b] = true;
        for (auto& [b, on] : bones) {
            BoneTrack tr;
            tr.path = bonePath(b);
            for (int i = 0; i < keys; ++i) {
                float ph = static_cast<float>(i) / static_cast<float>(keys - 1);
                // A bone that is animated but not posed starts from zero angles.
                Vector3 e = base_.count(b) ? base_.at(b) : Vector3{};
                if (auto it = fns_.find(b); it != fns_.end())
                    for (auto& f : it->second) e += f(ph);
                tr.rotation.push_back({ph * c_.length, e});
            }
            c_.tracks.push_back(std::move(tr));
        }
        if (hipsY_) {
            // Looked up only after the rotation loop is done, since growing the track vector could
            // move its elements and leave this pointer dangling.
            BoneTrack* hips = nullptr;
            for (auto& t : c_.tracks)
                if (t.path == "Hips") hips = &t;
            // Without a rotation for the hips there is no track yet, so one holding only position
            // keys is added.
            if (!hips) {
                c_.tracks.push_back({"Hips", {}, {}});
                hips = &c_.tracks.back();
            }
            for (int i = 0; i < keys; ++i) {
                float ph = static_cast<float>(i) / static_cast<float>(keys - 1);
                hips->position.push_back({ph * c_.length, {0, hipsY_(ph), 0}});
            }
        }
        return c_;
    }

private:
    ClipDef c_;
    Pose base_;
    // Offset functions by short bone name; bonePath() turns the name into a path only when the
    // track is written.
    std::map<std::string, std::vector<Fn>> fns_;
    std::function<float(float)> hipsY_;
};

// A bell curve that is 1 at `at`, about 0.37 one width away and about 0.02 at two widths. It never
// quite reaches zero, so a bump near either end of a clip shows in the first or last key.
float bump(float t, float at, float width) {
    float d = (t - at) / width;
    return std::exp(-d * d);
}

// Standing height of the hips; the crouch, the death and the revival subtract their drop from it.
const float kHipsHeight = 0.95f;

// Holding a long gun at the shoulder.
Pose riflePose() {
    // Right forearm level with the stock against the chest; the left arm
    // reaches across to steady the rifle under its receiver.
    return {{"RightUpperArm", {-35, -8, 0}}, {"RightLowerArm", {-62, 0, 0}}, {"LeftUpperArm", {-72, 29, 0}},
            {"LeftLowerArm", {-5, 0, 0}}, {"Chest", {0, 0, 0}}, {"Head", {0, 0, 0}}};
}
Pose rpgPose() {
    // The launcher level at chest height, the left hand forward under the tube.
    return {{"RightUpperArm", {-15, 0, 25}}, {"RightLowerArm", {-78, 0, 0}}, {"LeftUpperArm", {-58, 22, 0}},
            {"LeftLowerArm", {-12, 0, 0}}, {"Chest", {0, 0, 0}}};
}
// The arms differ by a few degrees and the head is tipped to one side, so the stance is not
// symmetric. Opposite z signs mirror the left arm against the right.
Pose zombiePose() {
    return {{"RightUpperArm", {-80, 0, 8}}, {"RightLowerArm", {-10, 0, 0}}, {"LeftUpperArm", {-85, 0, -8}},
            {"LeftLowerArm", {-15, 0, 0}}, {"Head", {10, 0, 12}}};
}
// Only the right arm is raised here; boss() overrides the upper arms where the left one should be
// up.
Pose bossPose() {
    return {{"RightUpperArm", {-70, 0, 12}}, {"RightLowerArm", {-20, 0, 0}}, {"LeftUpperArm", {-20, 0, -12}},
            {"LeftLowerArm", {-10, 0, 0}}};
}

// The right leg runs half a cycle behind the left. For a positive amplitude, max() keeps each knee
// bending one way only, up to 0.8 of the thigh's swing and a little ahead of it. The absolute sine
// dips the hips twice per cycle, once for each step: an amplitude of 25 lowers them by 0.025.
void walkLegs(ClipMaker& m, float amp, float cycles = 1) {
    m.swing("LeftUpperLeg", amp, cycles).swing("RightUpperLeg", amp, cycles, 0.5f);
    m.add("LeftLowerLeg", [=](float t) { return Vector3{amp * 0.8f * std::max(0.0f, std::sin(2 * eng::mathf::kPi * t * cycles + 1.2f)), 0, 0}; });
    m.add("RightLowerLeg", [=](float t) { return Vector3{amp * 0.8f * std::max(0.0f, std::sin(2 * eng::mathf::kPi * (t * cycles + 0.5f) + 1.2f)), 0, 0}; });
    m.hipsY([=](float t) { return kHipsHeight - 0.03f * amp / 30.0f * std::fabs(std::sin(2 * eng::mathf::kPi * t * cycles)); });
}

// Chest and head each go through one full sine over the clip, so the loop closes without a jump;
// `breath` is the chest's swing in degrees.
ClipDef idle(const std::string& name, const Pose& p, float len, float breath) {
    ClipMaker m(name, len, true, p);
    m.add("Chest", [=](float t) { return Vector3{breath * std::sin(2 * eng::mathf::kPi * t), 0, 0}; });
    m.add("Head", [=](float t) { return Vector3{0, 8 * std::sin(2 * eng::mathf::kPi * t), 0}; });
    return m.make();
}

// `amp` is the thigh swing in degrees. With armsSwing each arm moves against the leg on its own
// side; without it the arms keep the base pose, as holding a weapon needs.
ClipDef walk(const std::string& name, const Pose& p, float len, float amp, bool armsSwing) {
    ClipMaker m(name, len, true, p);
    walkLegs(m, amp);
    if (armsSwing) m.swing("LeftUpperArm", amp * 0.5f, 1, 0.5f).swing("RightUpperArm", amp * 0.5f);
    return m.make();
}

// The kick peaks at phase 0.05, between the first two keys, so the keys hold less than the full
// recoil: 8 degrees gives about -5.4 at phase 0 and -3.3 at 0.125. It has died away by the end, so
// each pass of the loop opens with a fresh kick.
ClipDef fire(const std::string& name, const Pose& p, float len, float recoil, bool crouch) {
    ClipMaker m(name, len, true, p);
    m.add("Chest", [=](float t) { return Vector3{-recoil * bump(t, 0.05f, 0.08f), 0, 0}; });
    m.add("RightUpperArm", [=](float t) { return Vector3{-recoil * bump(t, 0.05f, 0.08f), 0, 0}; });
    // These functions ignore the phase, so the folded legs and the hips at 0.53 stay fixed while
    // the recoil plays above them.
    if (crouch) {
        m.add("LeftUpperLeg", [](float) { return Vector3{-80, 0, 0}; });
        m.add("LeftLowerLeg", [](float) { return Vector3{110, 0, 0}; });
        m.add("RightUpperLeg", [](float) { return Vector3{-20, 0, 0}; });
        m.add("RightLowerLeg", [](float) { return Vector3{100, 0, 0}; });
        m.hipsY([](float) { return kHipsHeight - 0.42f; });
    }
    return m.make();
}

// The left arm leaves the weapon and is back by the end: the bumps peak near the middle and are
// almost gone at both ends, so the clip starts and finishes close to the base pose.
ClipDef reload(const std::string& name, const Pose& p, float len) {
    ClipMaker m(name, len, false, p);
    m.add("LeftUpperArm", [](float t) { return Vector3{40 * bump(t, 0.45f, 0.2f), 20 * bump(t, 0.45f, 0.2f), 0}; });
    m.add("LeftLowerArm", [](float t) { return Vector3{-40 * bump(t, 0.45f, 0.2f), 0, 0}; });
    m.add("Head", [](float t) { return Vector3{20 * bump(t, 0.5f, 0.3f), 0, 0}; });
    return m.make();
}

// The jolt peaks at phase 0.25, which falls exactly on the third key, so the full 25 degrees is
// reached; in a clip of 0.5 s that is 0.125 s in.
ClipDef hit(const std::string& name, const Pose& p, float len) {
    ClipMaker m(name, len, false, p);
    m.add("Chest", [](float t) { return Vector3{-25 * bump(t, 0.25f, 0.2f), 10 * bump(t, 0.25f, 0.2f), 0}; });
    m.add("Head", [](float t) { return Vector3{-20 * bump(t, 0.25f, 0.2f), 0, 0}; });
    return m.make();
}

// The fall is over at phase 1 / 1.4, about 0.71, while the head and left leg go on settling to the
// end. Squaring f makes the hips drop slowly at first: at phase 0.5 they are at about 0.58, and
// they come to rest at 0.20. The last key is the pose that makeController() holds.
ClipDef death(const std::string& name, const Pose& p, float len) {
    ClipMaker m(name, len, false, p);
    m.add("Hips", [](float t) { return Vector3{-85 * eng::mathf::clamp01(t * 1.4f), 0, 0}; });
    m.add("LeftUpperLeg", [](float t) { return Vector3{-30 * t, 0, 0}; });
    m.add("Head", [](float t) { return Vector3{-20 * t, 0, 0}; });
    m.hipsY([](float t) {
        float f = eng::mathf::clamp01(t * 1.4f);
        return kHipsHeight - 0.75f * f * f;
    });
    return m.make();
}

ControllerDef rifle() {
    ControllerDef c;
    c.name = "SoldierAK";
    Pose p = riflePose();
    c.clips.push_back(idle("Idle_AK", p, 2.4f, 3));
    c.clips.push_back(idle("Idle_AK_B", p, 3.2f, 5));
    c.clips.push_back(walk("Walk_AK", p, 1.1f, 25, false));
    c.clips.push_back(walk("Run_AK", p, 0.7f, 45, false));
    ClipDef aim = fire("AimFire_AK", p, 0.6f, 8, false);
    // Event times are in seconds, hence the fraction times the length: 0.9 of 0.6 s is 0.54 s.
    aim.events.push_back({"ShootEnd", 0.9f * aim.length});
    ClipDef crouch = fire("CronchFire_AK", p, 0.6f, 8, true);
    crouch.events.push_back({"ShootEnd", 0.2f * crouch.length});
    Pose up = p, down = p;
    // Replaces the chest angle of the pose; the recoil from fire() is still added on top, so both
    // shots kick around their own lean.
    up["Chest"] = {-20, 0, 0};
    down["Chest"] = {20, 0, 0};
    ClipDef shotUp = fire("Shot_up", up, 0.6f, 8, false);
    shotUp.events.push_back({"ShootEnd", 0.5f * shotUp.length});
    ClipDef shotDown = fire("Shot_down", down, 0.6f, 8, false);
    shotDown.events.push_back({"ShootEnd", 0.5f * shotDown.length});
    ClipDef walkFire = walk("WalkFire", p, 1.0f, 20, false);
    walkFire.events.push_back({"ShootEnd", 0.5f * walkFire.length});
    ClipDef rl = reload("Reload_AK", p, 2.2f);
    rl.events.push_back({"ReloadEnd", 1.0f * rl.length});
    // The clips are copied into the table here, so events have to be added to the locals before
    // this line.
    for (auto* clip : {&aim, &crouch, &shotUp, &shotDown, &walkFire, &rl}) c.clips.push_back(*clip);
    c.clips.push_back(death("Death_AK", p, 1.0f));
    // No state takes the values 6 to 10. The two Shot clips have neither a value nor a trigger and
    // are reached only through the branches below.
    c.states = {{"Idle_AK", 0, ""},       {"Walk_AK", 1, ""},       {"Run_AK", 2, ""},   {"AimFire_AK", 3, ""},
                {"Idle_AK_B", 4, ""},     {"Reload_AK", 5, ""},     {"CronchFire_AK", 11, ""},
                {"WalkFire", 12, ""},     {"Shot_up", -1, ""},      {"Shot_down", -1, ""}, {"Death_AK", -1, "Die"}};
    // Standing fire aims by "ShootDir": positive when the soldier stands above
    // the player (aim down), negative below (aim up).
    c.branches = {{"AimFire_AK", "Shot_down", "ShootDir", true, 0.5f},
                  {"AimFire_AK", "Shot_up", "ShootDir", false, -0.5f}};
    // Declared because both branches test it. From -0.5 to 0.5 neither condition holds, so
    // near-level fire stays on AimFire_AK.
    c.floatParams = {"ShootDir"};
    c.triggers = {"Die"};
    return c;
}

ControllerDef rocket() {
    ControllerDef c;
    c.name = "SoldierRPG";
    Pose p = rpgPose();
    c.clips.push_back(idle("Idle_RPG", p, 2.4f, 3));
    c.clips.push_back(idle("Idle_RPG_B", p, 3.0f, 5));
    c.clips.push_back(walk("Walk_RPG", p, 1.1f, 25, false));
    c.clips.push_back(walk("Run_RPG", p, 0.75f, 40, false));
    ClipDef aim = fire("AimFire_RPG", p, 2.0f, 15, false);
    // A quarter of 2.0 s: the event comes 0.5 s into the clip.
    aim.events.push_back({"ShootRocket", 0.25f * aim.length});
    ClipDef rl = reload("Reload_RPG", p, 2.6f);
    rl.events.push_back({"ReloadEnd", 1.0f * rl.length});
    c.clips.push_back(aim);
    c.clips.push_back(rl);
    c.clips.push_back(death("Death_RPG", p, 1.0f));
    c.states = {{"Idle_RPG", 0, ""}, {"Walk_RPG", 1, ""},   {"Run_RPG", 2, ""},       {"AimFire_RPG", 3, ""},
                {"Idle_RPG_B", 4, ""}, {"Reload_RPG", 5, ""}, {"Death_RPG", -1, "Die"}};
    c.triggers = {"Die"};
    return c;
}

// speedScale multiplies the length of the walk and run clips, so a larger value means slower
// steps: 1.3 stretches ZombieWalk1 from 1.6 s to 2.08 s. Attacks, stagger, throw, revival and
// death keep their lengths.
ControllerDef zombie(const std::string& name, float speedScale) {
    ControllerDef c;
    c.name = name;
    Pose p = zombiePose();
    c.clips.push_back(idle("ZombieIdle", p, 2.6f, 6));
    c.clips.push_back(walk("ZombieWalk1", p, 1.6f * speedScale, 18, false));
    ClipDef w2 = walk("ZombieWalk2", p, 1.9f * speedScale, 14, false);
    c.clips.push_back(w2);
    c.clips.push_back(walk("ZombieRun", p, 0.8f * speedScale, 40, false));
    // A blow in two bumps: the arm is drawn back by `lift` around phase 0.2, then driven 70
    // degrees the other way around 0.35 as the chest leans in. `both` gives the left arm the same
    // motion.
    auto strike = [&](const std::string& n, float len, float lift, bool both) {
        ClipMaker m(n, len, true, p);
        m.add("RightUpperArm", [=](float t) { return Vector3{-lift * bump(t, 0.2f, 0.12f) + 70 * bump(t, 0.35f, 0.1f), 0, 0}; });
        if (both)
            m.add("LeftUpperArm", [=](float t) { return Vector3{-lift * bump(t, 0.2f, 0.12f) + 70 * bump(t, 0.35f, 0.1f), 0, 0}; });
        m.add("Chest", [](float t) { return Vector3{20 * bump(t, 0.35f, 0.12f), 0, 0}; });
        return m.make();
    };
    ClipDef a1 = strike("ZombieAttack1", 1.2f, 60, false);
    // The list is not in time order: at 1.2 s long, the sound comes at 0.12 s, the attack at 0.36
    // s and the change of attack at 1.08 s.
    a1.events = {{"Attack1", 0.3f * a1.length}, {"ChangeAttackAni", 0.9f * a1.length}, {"PlayAudioAttack1", 0.1f * a1.length}};
    ClipDef a2 = strike("ZombieAttack2", 1.1f, 50, true);
    a2.events = {{"Attack2", 0.2f * a2.length}, {"ChangeAttackAni", 0.9f * a2.length}, {"PlayAudioAttack2", 0.1f * a2.length}};
    ClipDef a3 = strike("StrikeHard", 1.6f, 100, true);
    a3.events = {{"Attack3", 0.25f * a3.length}, {"ChangeAttackAni", 0.9f * a3.length}, {"PlayAudioAttack3", 0.1f * a3.length}};
    ClipMaker tm("Throw", 1.5f, true, p);
    tm.add("RightUpperArm", [](float t) { return Vector3{-110 * bump(t, 0.2f, 0.12f) + 40 * bump(t, 0.4f, 0.12f), 0, 0}; });
    tm.add("Chest", [](float t) { return Vector3{-15 * bump(t, 0.2f, 0.1f) + 20 * bump(t, 0.35f, 0.1f), 0, 0}; });
    ClipDef th = tm.make();
    th.events = {{"AttackRanged", 0.3f * th.length}, {"PlayAudioAttack1", 0.1f * th.length}};
    ClipMaker rm("ZombieRevive", 3.0f, false, p);
    // Roughly a death run backwards: the hips start tilted and at 0.20, then reach upright and
    // 0.95 at phase 1 / 1.2, which is 2.5 s into the 3 s.
    rm.add("Hips", [](float t) { return Vector3{-80 * (1 - eng::mathf::clamp01(t * 1.2f)), 0, 0}; });
    rm.hipsY([](float t) { return kHipsHeight - 0.75f * (1 - eng::mathf::clamp01(t * 1.2f)); });
    ClipDef hitClip = hit("ZombieHit", p, 0.5f);
    for (auto* clip : {&a1, &a2, &a3, &th}) c.clips.push_back(*clip);
    c.clips.push_back(rm.make());
    c.clips.push_back(hitClip);
    c.clips.push_back(death("ZombieDeath", p, 1.2f));
    // No state takes the value 3; the run is 4.
    c.states = {{"ZombieIdle", 0, ""},    {"ZombieWalk1", 1, ""}, {"ZombieWalk2", 2, ""},  {"ZombieRun", 4, ""},
                {"ZombieAttack1", 5, ""}, {"ZombieAttack2", 6, ""}, {"StrikeHard", 7, ""}, {"Throw", 8, ""},
                {"ZombieRevive", 9, ""},  {"ZombieHit", -1, "AniHit"}, {"ZombieDeath", -1, "Die"}};
    c.triggers = {"AniHit", "Die"};
    return c;
}

ControllerDef boss() {
    ControllerDef c;
    c.name = "Boss";
    Pose p = bossPose();
    Pose dual = p;
    dual["LeftUpperArm"] = {-70, 0, -12};
    c.clips.push_back(idle("nan_Idle", p, 2.8f, 4));
    c.clips.push_back(walk("nan_Run", p, 0.8f, 40, false));
    // A negative amplitude flips the thigh swing, which for a sine is the same as running it
    // backwards.
    ClipDef back = walk("nan_RunBack", p, 0.9f, -30, false);
    c.clips.push_back(back);
    // The legs swing sideways about z in opposite directions, and `side` of 1 or -1 chooses which
    // way they open first. The chest kick at phase 0.2 lines up with the shoot events set at 0.2
    // of the length below.
    auto strafe = [&](const std::string& n, float side, const Pose& pose) {
        ClipMaker m(n, 0.8f, true, pose);
        m.add("LeftUpperLeg", [=](float t) { return Vector3{0, 0, side * 25 * std::sin(2 * eng::mathf::kPi * t)}; });
        m.add("RightUpperLeg", [=](float t) { return Vector3{0, 0, -side * 25 * std::sin(2 * eng::mathf::kPi * t)}; });
        m.add("Chest", [](float t) { return Vector3{-6 * bump(t, 0.2f, 0.08f), 0, 0}; });
        return m.make();
    };
    // The base pose with the arms' roles exchanged; the z angles change sign because the sides are
    // mirrored.
    Pose leftGun = p;
    leftGun["LeftUpperArm"] = {-70, 0, -12};
    leftGun["RightUpperArm"] = {-20, 0, 12};
    ClipDef left = strafe("nan_RunLeft", -1, leftGun);
    left.events.push_back({"ShootLeft", 0.2f * left.length});
    ClipDef right = strafe("nan_RunRight", 1, p);
    right.events.push_back({"ShootRight", 0.2f * right.length});
    ClipDef shoot = fire("nan_Shoot", p, 0.5f, 10, false);
    shoot.events.push_back({"ShootEnd", 0.5f * shoot.length});
    c.clips.push_back(left);
    c.clips.push_back(right);
    c.clips.push_back(shoot);
    c.clips.push_back(death("nan_Death", p, 1.4f));
    c.states = {{"nan_Idle", 0, ""},     {"nan_Run", 1, ""},      {"nan_RunBack", 2, ""}, {"nan_RunLeft", 3, ""},
                {"nan_RunRight", 4, ""}, {"nan_Shoot", 5, ""},    {"nan_Death", -1, "Die"}};
    c.triggers = {"Die"};
    return c;
}

}  // namespace

// The enum value is the index, so the array must list the controllers in the order of Kind, and a
// new kind needs its entry at the same position. The first call builds all of them; the references
// returned stay valid from then on.
const ControllerDef& controllerFor(Kind kind) {
    static const ControllerDef defs[] = {rifle(),
                                           rocket(),
                                           zombie("Zombie", 1.0f),
                                           zombie("ZombieRanged", 1.0f),
                                           zombie("ZombieBoss", 1.3f),
                                           zombie("ZombieBossRanged", 1.3f),
                                           boss()};
    return defs[static_cast<int>(kind)];
}

}  // namespace content::anim
