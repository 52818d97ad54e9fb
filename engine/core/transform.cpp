#include "engine/core/transform.h"

#include <algorithm>
#include <cstring>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace eng {

namespace {

// Bit for bit: a change of sign of a zero still counts.
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

void Transform::invalidate() {
    ++changeStamp_;
    rotationKept_ = false;
    // A clean matrix is only ever computed after its parent's, so a dirty
    // transform's descendants are dirty already.
    if (worldDirty_) return;
    worldDirty_ = true;
    if (observer_) observer_->transformChanged(*this, observerData_);
    for (auto& c : owner_->children_) c->transform_.invalidate();
}

void Transform::setObserver(TransformObserver* observer, void* data) {
    observer_ = observer;
    observerData_ = observer ? data : nullptr;
    if (observer) (void)localToWorldMatrix();
}

// Setting the value a transform already has changes nothing (the world
// matrices would come out the same), so it reports nothing: walkers and
// bodies at rest set their places every frame, and each report makes the
// physics world and the interface look at the whole subtree again.
void Transform::setLocalPosition(const Vector3& p) {
    if (sameBits(p, localPosition_)) return;
    localPosition_ = p;
    localKept_ = false;
    invalidate();
}
namespace {
uint64_t g_chainClock = 1;  // kept parts made before any change are at time 1
}  // namespace

// A change of scale or of parent (a rotation stamps the chain by itself).
void Transform::chainChanged() {
    chainStamp_ = ++g_chainClock;
    ++scaleStamp_;
}

void Transform::setLocalRotation(const Quaternion& q) {
    Quaternion n = q.normalized();
    if (sameBits(n, localRotation_)) return;
    localRotation_ = n;
    inverseKept_ = localKept_ = false;
    chainStamp_ = ++g_chainClock;
    invalidate();
}
void Transform::setLocalScale(const Vector3& s) {
    if (sameBits(s, localScale_)) return;
    localScale_ = s;
    localKept_ = false;
    chainChanged();
    invalidate();
}
void Transform::copyLocal(const Transform& o) {
    localPosition_ = o.localPosition_;
    localRotation_ = o.localRotation_;
    inverseKept_ = localKept_ = false;
    localScale_ = o.localScale_;
    chainChanged();
    invalidate();
}

// Whether nothing from here up to the pivot changed (or moved to another
// parent) since the kept part was made. The walk follows the parents as they
// are now, so a chain that was cut or rejoined never reaches an old pivot
// without passing a transform that changed.
bool Transform::chainCurrent() const {
    if (chainTime_ == 0) return false;
    for (const Transform* n = this; n != chainPivot_; n = n->parent())
        if (!n || n->chainStamp_ > chainTime_) return false;
    return true;
}

void Transform::computeChain() const {
    // The pivot: the nearest ancestor changed since the last time, else the
    // old pivot when it is still above, else the root.
    const Transform* pivot = nullptr;
    const Transform* top = nullptr;
    bool oldAbove = false;
    for (const Transform* p = parent(); p; p = p->parent()) {
        if (!pivot && chainTime_ != 0 && p->chainStamp_ > chainTime_) pivot = p;
        if (p == chainPivot_) oldAbove = true;
        top = p;
    }
    if (!pivot) pivot = oldAbove ? chainPivot_ : top;
    Quaternion q = localRotation_;
    Vector3 s = localScale_;
    for (const Transform* p = parent(); p != pivot; p = p->parent()) {
        q = p->localRotation_ * q;
        s = Vector3::scale(s, p->localScale_);
    }
    chainRotation_ = q;
    chainScale_ = s;
    chainPivot_ = pivot;
    chainTime_ = g_chainClock;
}

const Matrix4& Transform::localToWorldMatrix() const {
    if (worldDirty_) {
        if (!localKept_) {
            local_ = Matrix4::trs(localPosition_, localRotation_, localScale_);
            localKept_ = true;
        }
        Transform* p = parent();
        world_ = p ? p->localToWorldMatrix() * local_ : local_;
        worldDirty_ = false;
    }
    return world_;
}

Vector3 Transform::position() const {
    const Matrix4& m = localToWorldMatrix();
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

Quaternion Transform::rotation() const {
    if (!owner_->parent_) return localRotation_;
    if (rotationKept_) return worldRotation_;
    if (!chainCurrent()) computeChain();
    // The rest of the fold, in the same order as ever.
    Quaternion q = chainRotation_;
    for (const Transform* p = chainPivot_; p; p = p->parent()) q = p->localRotation_ * q;
    // Kept only while the world matrix is clean: every change to this transform
    // or above it passes invalidate() then, which drops it.
    if (!worldDirty_) {
        worldRotation_ = q;
        rotationKept_ = true;
    }
    return q;
}

Vector3 Transform::lossyScale() const {
    if (!owner_->parent_) return localScale_;
    if (!chainCurrent()) computeChain();
    Vector3 s = chainScale_;
    for (const Transform* p = chainPivot_; p; p = p->parent()) s = Vector3::scale(s, p->localScale_);
    return s;
}

void Transform::setPosition(const Vector3& p) {
    Transform* par = parent();
    setLocalPosition(par ? par->inverseTransformPoint(p) : p);
}

void Transform::setRotation(const Quaternion& q) {
    Transform* par = parent();
    setLocalRotation(par ? par->rotation().inverse() * q : q);
}

void Transform::setPositionAndRotation(const Vector3& p, const Quaternion& q) {
    setPosition(p);
    setRotation(q);
}

Vector3 Transform::inverseTransformPoint(const Vector3& p) const {
    // Undo translation, rotation and scale in turn (no matrix inverse needed).
    Transform* par = parent();
    Vector3 local = par ? par->inverseTransformPoint(p) : p;
    if (!inverseKept_) {
        localInverse_ = localRotation_.inverse();
        inverseKept_ = true;
    }
    Vector3 v = localInverse_ * (local - localPosition_);
    // A unit scale divides nothing (a / 1 is a): most bones and props have one.
    auto safeDiv = [](float a, float b) { return b == 1.0f ? a : b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(v.x, localScale_.x), safeDiv(v.y, localScale_.y), safeDiv(v.z, localScale_.z)};
}

void Transform::translate(const Vector3& d, Space space) {
    if (space == Space::World)
        setPosition(position() + d);
    else
        setPosition(position() + transformDirection(d));
}

void Transform::rotate(const Vector3& e, Space space) {
    Quaternion r = Quaternion::euler(e);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * r);
    else
        setRotation(r * rotation());
}

void Transform::rotateAround(const Vector3& point, const Vector3& axis, float deg) {
    Quaternion q = Quaternion::angleAxis(deg, axis);
    Vector3 p = position();
    setPosition(point + q * (p - point));
    setRotation(q * rotation());
}

void Transform::lookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 d = target - position();
    if (d.sqrMagnitude() < 1e-12f) return;
    setRotation(Quaternion::lookRotation(d, worldUp));
}

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    SceneObject* newParent = parent ? parent->owner_ : nullptr;
    if (newParent == owner_->parent_) return;
    if (newParent && (newParent == owner_ || newParent->transform_.isChildOf(this))) return;  // no cycles
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    std::unique_ptr<SceneObject> self = owner_->detach();
    if (newParent) {
        newParent->adopt(std::move(self));
    } else {
        Scene* s = owner_->scene_;
        SceneObject* raw = self.get();
        if (s) s->roots_.push_back(std::move(self));
        raw->parent_ = nullptr;
        raw->updateActiveInHierarchy(!raw->template_);
    }
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
        setLocalScale({safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)});
    }
    invalidate();
}

int Transform::childCount() const { return static_cast<int>(owner_->children_.size()); }

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return &owner_->children_[static_cast<size_t>(index)]->transform_;
}

Transform* Transform::find(std::string_view path) const {
    SceneObject* o = owner_->findChild(path);
    return o ? &o->transform_ : nullptr;
}

namespace {
std::vector<std::unique_ptr<SceneObject>>* siblingList(SceneObject* o) {
    if (o->parent()) return const_cast<std::vector<std::unique_ptr<SceneObject>>*>(&o->parent()->children());
    if (o->scene()) return const_cast<std::vector<std::unique_ptr<SceneObject>>*>(&o->scene()->roots());
    return nullptr;
}
}  // namespace

int Transform::siblingIndex() const {
    auto* list = siblingList(owner_);
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == owner_) return static_cast<int>(i);
    return 0;
}

void Transform::setSiblingIndex(int index) {
    auto* list = siblingList(owner_);
    if (!list || list->empty()) return;
    int cur = siblingIndex();
    index = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
    if (cur == index) return;
    SceneObject::noteStructureChange();  // lookups by name find the first of equal names
    auto item = std::move((*list)[static_cast<size_t>(cur)]);
    list->erase(list->begin() + cur);
    list->insert(list->begin() + index, std::move(item));
}

void Transform::setAsLastSibling() { setSiblingIndex(1 << 30); }
void Transform::setAsFirstSibling() { setSiblingIndex(0); }

bool Transform::isChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

}  // namespace eng
