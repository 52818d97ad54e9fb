#pragma once
// A key-framed animation clip as plain data: a length, a loop flag, per-bone
// tracks of local rotation and position keys, and events that call a method
// by name on the animated object's components when playback passes their
// time. Clips are shared (one clip object serves every enemy of a kind), so
// game code that adds events at run time goes through addEvent, which never
// adds the same event twice.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/methods.h"

namespace eng {

struct RotationKey {
    float time = 0;  // seconds into the clip
    Quaternion value;
};

struct PositionKey {
    float time = 0;
    Vector3 value;
};

// Key frames of one bone. The bone is found under the animated object by
// path ("Hips/Spine/Chest") or, failing that, by the path's last name.
// Rotations are interpolated with slerp and positions linearly; before the
// first key the first value holds, after the last key the last value.
struct BoneTrack {
    std::string path;
    std::vector<RotationKey> rotation;  // kept sorted by time
    std::vector<PositionKey> position;  // kept sorted by time

    bool sampleRotation(float t, Quaternion& out) const;
    bool samplePosition(float t, Vector3& out) const;
};

struct AnimationEvent {
    float time = 0;          // seconds into the clip, in [0, length]
    std::string methodName;  // called with eng::Methods::call
    MethodArg argument;      // none, int, float or string
};

class AnimationClip {
  public:
    explicit AnimationClip(std::string name = {}, float length = 1.0f, bool loop = false);

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    // Seconds; a negative or non-finite length becomes 0 (with a warning).
    float length() const { return length_; }
    void setLength(float seconds);
    bool loop() const { return loop_; }
    void setLoop(bool l) { loop_ = l; }

    // Tracks. Keys may be added in any order; each track keeps them sorted.
    BoneTrack& track(const std::string& bonePath);  // finds or adds
    const BoneTrack* findTrack(const std::string& bonePath) const;
    const std::vector<BoneTrack>& tracks() const { return tracks_; }
    void addRotationKey(const std::string& bonePath, float time, const Quaternion& q);
    void addRotationKey(const std::string& bonePath, float time, const Vector3& eulerDeg) {
        addRotationKey(bonePath, time, Quaternion::euler(eulerDeg));
    }
    void addPositionKey(const std::string& bonePath, float time, const Vector3& p);
    // Grows whenever tracks change, so animators know to re-bind them.
    unsigned trackVersion() const { return trackVersion_; }

    // Events, kept sorted by time (events at equal times keep their order of
    // addition). Adding an event whose time and method name match an existing
    // one does nothing and returns false. Times outside [0, length] are
    // clamped with a warning.
    bool addEvent(const AnimationEvent& e);
    bool addEvent(float time, std::string methodName, MethodArg argument = {}) {
        return addEvent(AnimationEvent{time, std::move(methodName), std::move(argument)});
    }
    bool hasEvent(float time, const std::string& methodName) const;
    const std::vector<AnimationEvent>& events() const { return events_; }
    void clearEvents() { events_.clear(); }

  private:
    std::string name_;
    float length_ = 1;
    bool loop_ = false;
    std::vector<BoneTrack> tracks_;
    std::vector<AnimationEvent> events_;
    unsigned trackVersion_ = 0;
};

using AnimationClipPtr = std::shared_ptr<AnimationClip>;

}  // namespace eng
