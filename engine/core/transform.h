#pragma once
// Position, rotation and scale of a scene object, local to its parent, with
// the world placement derived through the hierarchy.
#include <cstdint>
#include <string_view>

#include "engine/core/math.h"

namespace eng {

class SceneObject;
class Transform;

enum class Space { World, Self };

// Hears when a watched transform's world placement may have changed (the
// physics world mirrors transforms this way). The call comes when the
// transform's world matrix goes from computed to stale, so a transform that
// keeps changing without anyone reading its matrix reports once; reading it
// (localToWorldMatrix, position...) re-arms the report.
class TransformObserver {
public:
    virtual void transformChanged(Transform& t, void* data) = 0;

protected:
    ~TransformObserver() = default;
};

class Transform {
public:
    explicit Transform(SceneObject* owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject* owner() const { return owner_; }

    // Local placement.
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void setLocalPosition(const Vector3& p);
    void setLocalRotation(const Quaternion& q);
    void setLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(const Vector3& e) { setLocalRotation(Quaternion::euler(e)); }
    // Copies local placement from another transform (used when cloning).
    void copyLocal(const Transform& o);

    // World placement.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void setPosition(const Vector3& p);
    void setRotation(const Quaternion& q);
    void setPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vector3& e) { setRotation(Quaternion::euler(e)); }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void setForward(const Vector3& f) { setRotation(Quaternion::lookRotation(f)); }

    const Matrix4& localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 transformPoint(const Vector3& p) const { return localToWorldMatrix().multiplyPoint(p); }
    Vector3 inverseTransformPoint(const Vector3& p) const;
    Vector3 transformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 inverseTransformDirection(const Vector3& d) const { return rotation().inverse() * d; }

    void translate(const Vector3& d, Space space = Space::Self);
    void rotate(const Vector3& eulerDeg, Space space = Space::Self);
    void rotateAround(const Vector3& point, const Vector3& axis, float deg);
    void lookAt(const Vector3& target, const Vector3& worldUp = Vector3::up());
    void lookAt(const Transform& target, const Vector3& worldUp = Vector3::up()) { lookAt(target.position(), worldUp); }

    // Hierarchy (the scene object owns its children; these are views of it).
    Transform* parent() const;
    void setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* child(int index) const;
    // A descendant by name or by path "a/b/c", inactive objects included.
    Transform* find(std::string_view path) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsLastSibling();
    void setAsFirstSibling();
    bool isChildOf(const Transform* ancestor) const;

    // Marks this transform and its descendants as needing new world matrices.
    void invalidate();
    // One observer per transform (null: none); `data` is handed back with each
    // report. Setting it computes the world matrix, so the next change reports.
    void setObserver(TransformObserver* observer, void* data);
    TransformObserver* observer() const { return observer_; }
    void* observerData() const { return observerData_; }
    // Grows whenever any transform changes; systems that mirror transforms
    // (physics) compare it to skip work when nothing moved.
    static uint64_t changeStamp() { return changeStamp_; }
    // Grows whenever a transform's scale changes or an object changes parent:
    // while it stands, every lossyScale() stays what it was.
    static uint64_t scaleStamp() { return scaleStamp_; }

private:
    static inline uint64_t changeStamp_ = 0;
    static inline uint64_t scaleStamp_ = 1;  // records that never compared hold 0
    friend class SceneObject;
    // This transform's rotation or scale, or its parent, changed.
    void chainChanged();
    bool chainCurrent() const;
    void computeChain() const;

    SceneObject* owner_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_{1, 1, 1};
    mutable Matrix4 world_;
    mutable bool worldDirty_ = true;
    // The local placement as a matrix, kept until a local value changes: a
    // moving parent makes its children's world matrices again from it.
    mutable Matrix4 local_;
    mutable bool localKept_ = false;
    // World rotation and scale are folded up the parent chain, nearest parent
    // first. The part of the fold below a pivot ancestor is kept, so a moving
    // ancestor (a walking character above its bones) costs the bones the few
    // products from the pivot up. Each transform stamps its changes with a
    // shared clock; the kept part holds while nothing below the pivot changed
    // after it was made. The pivot is the nearest ancestor that changed last
    // time, so its next changes leave the kept part alone.
    uint64_t chainStamp_ = 0;
    mutable uint64_t chainTime_ = 0;  // when the kept part was made (0: never)
    mutable Quaternion chainRotation_;
    mutable Vector3 chainScale_{1, 1, 1};
    mutable const Transform* chainPivot_ = nullptr;
    // The whole fold, kept from a call made while the world matrix was clean.
    mutable Quaternion worldRotation_;
    mutable bool rotationKept_ = false;
    // The local rotation's inverse, kept until the local rotation changes
    // (bodies put back from the physics world undo every parent's).
    mutable Quaternion localInverse_;
    mutable bool inverseKept_ = false;
    TransformObserver* observer_ = nullptr;
    void* observerData_ = nullptr;
};

}  // namespace eng
