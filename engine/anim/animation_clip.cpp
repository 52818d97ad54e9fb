/*
 * Stores key frames and events in time order and reads a bone's rotation or position at a given
 * time. Keys go in through track(), which finds or makes the bone's track, and insertSorted;
 * sampling then finds the neighbouring keys by binary search, which works only while they stay
 * sorted. addEvent clamps to the length held at that moment, so the length should be set before
 * events are added.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace eng {

namespace {
// Index of the first key whose time is greater than t.
template <class K>
size_t upperKey(const std::vector<K>& keys, float t) {
    // Gives 0 when t is before the first key and keys.size() when no key is later; a key exactly
    // at t counts as passed.
    return static_cast<size_t>(
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const K& k) { return v < k.time; }) -
        keys.begin());
}

template <class K, class V>
void insertSorted(std::vector<K>& keys, float time, const V& value) {
    // A key with an equal time can only sit just before this index, so one look back finds it.
    size_t at = upperKey(keys, time);
    // A key at the same time replaces the earlier one.
    if (at > 0 && keys[at - 1].time == time) {
        keys[at - 1].value = value;
        return;
    }
    keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(at), K{time, value});
}

float sanitizeKeyTime(float t, const std::string& clip) {
    // A NaN compares false with everything and would break the sorted order. Negative times pass
    // unchanged.
    if (!std::isfinite(t)) {
        log::warning("animation clip ", clip, ": key time is not a number, using 0");
        return 0.0f;
    }
    return t;
}
}  // namespace

// Returns false and leaves out untouched when the bone has no rotation keys.
bool BoneTrack::sampleRotation(float t, Quaternion& out) const {
    if (rotation.empty()) return false;
    size_t i = upperKey(rotation, t);
    if (i == 0) {
        out = rotation.front().value;
    } else if (i == rotation.size()) {
        out = rotation.back().value;
    } else {
        const RotationKey& a = rotation[i - 1];
        const RotationKey& b = rotation[i];
        float span = b.time - a.time;
        // With keys at 1 s and 3 s, t = 2.5 gives a fraction of 0.75.
        out = Quaternion::slerp(a.value, b.value, span > 0 ? (t - a.time) / span : 1.0f);
    }
    return true;
}

bool BoneTrack::samplePosition(float t, Vector3& out) const {
    if (position.empty()) return false;
    size_t i = upperKey(position, t);
    if (i == 0) {
        out = position.front().value;
    } else if (i == position.size()) {
        out = position.back().value;
    } else {
        const PositionKey& a = position[i - 1];
        const PositionKey& b = position[i];
        float span = b.time - a.time;
        out = Vector3::lerp(a.value, b.value, span > 0 ? (t - a.time) / span : 1.0f);
    }
    return true;
}

AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name)), loop_(loop) {
    setLength(length);
}

void AnimationClip::setLength(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0) {
        log::warning("animation clip ", name_, ": bad length ", seconds, ", using 0");
        seconds = 0;
    }
    length_ = seconds;
}

// The reference points into tracks_, so adding another bone's track may invalidate it. Keys
// written directly through it don't raise trackVersion_.
BoneTrack& AnimationClip::track(const std::string& bonePath) {
    for (auto& t : tracks_)
        if (t.path == bonePath) return t;
    ++trackVersion_;
    tracks_.push_back(BoneTrack{bonePath, {}, {}});
    return tracks_.back();
}

const BoneTrack* AnimationClip::findTrack(const std::string& bonePath) const {
    for (auto& t : tracks_)
        if (t.path == bonePath) return &t;
    return nullptr;
}

void AnimationClip::addRotationKey(const std::string& bonePath, float time, const Quaternion& q) {
    insertSorted(track(bonePath).rotation, sanitizeKeyTime(time, name_), q.normalized());
    // Raised even when a key was only replaced; a new bone's first key raises it twice, once in
    // track().
    ++trackVersion_;
}

void AnimationClip::addPositionKey(const std::string& bonePath, float time, const Vector3& p) {
    insertSorted(track(bonePath).position, sanitizeKeyTime(time, name_), p);
    ++trackVersion_;
}

bool AnimationClip::hasEvent(float time, const std::string& methodName) const {
    // The argument isn't compared, so events that differ only in it count as the same.
    for (auto& e : events_)
        if (e.methodName == methodName && std::fabs(e.time - time) <= 1e-5f) return true;
    return false;
}

bool AnimationClip::addEvent(const AnimationEvent& in) {
    AnimationEvent e = in;
    if (e.methodName.empty()) {
        log::warning("animation clip ", name_, ": event without a method name ignored");
        return false;
    }
    // Clamping comes before the duplicate test: in a 1 s clip, adding the same event twice at 1.5
    // s stores it once, at 1 s. Infinity goes to 0, as NaN does.
    if (!std::isfinite(e.time) || e.time < 0 || e.time > length_) {
        float clamped = std::isfinite(e.time) ? mathf::clamp(e.time, 0.0f, length_) : 0.0f;
        log::warning("animation clip ", name_, ": event ", e.methodName, " at ", e.time,
                     " s lies outside [0, ", length_, "], moved to ", clamped);
        e.time = clamped;
    }
    if (hasEvent(e.time, e.methodName)) return false;
    auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                               [](float v, const AnimationEvent& x) { return v < x.time; });
    events_.insert(at, std::move(e));
    return true;
}

}  // namespace eng
