// Contact and trigger callbacks: which pairs touch after a step, and their
// delivery to the components of both sides.
#include <algorithm>
#include <iterator>

#include "engine/core/scene_object.h"
#include "engine/physics/character_body.h"
#include "engine/physics/internal/world_impl.h"

namespace eng::detail {
namespace {

// Manifold points farther apart than this do not count as touching.
constexpr float kContactDistance = 0.01f;
constexpr float kTriggerDistance = 0.0f;
// Exits raised by callbacks are delivered in the same dispatch, up to this many rounds.
constexpr int kMaxExitRounds = 8;

}  // namespace

void WorldImpl::sortBySeq(std::vector<Event>& events) {
    std::sort(events.begin(), events.end(),
              [](const Event& x, const Event& y) { return x.pair->seq < y.pair->seq; });
}

void WorldImpl::collectContacts(std::vector<Contact>& out) {
    // A step has a few dozen touching pairs at most: they are looked up in the
    // list itself until there are more than that, then through an index. The
    // points of one manifold mostly go to one pair: the last one is tried first.
    constexpr size_t kListed = 32;
    auto& index = contactIndex_;
    index.clear();
    size_t last = 0;
    auto find = [&](const PairKey& key) -> Contact* {
        if (last < out.size() && out[last].a == key.a && out[last].b == key.b) return &out[last];
        if (out.size() <= kListed) {
            for (size_t i = 0; i < out.size(); ++i)
                if (out[i].a == key.a && out[i].b == key.b) return &out[last = i];
            return nullptr;
        }
        if (index.empty())
            for (size_t i = 0; i < out.size(); ++i) index.emplace(PairKey{out[i].a, out[i].b}, i);
        auto it = index.find(key);
        return it == index.end() ? nullptr : &out[last = it->second];
    };
    auto add = [&](Collider* ca, Collider* cb, bool trigger, const Vector3& point,
                   const Vector3& normalOutOfB) {
        // The earlier registered collider is side A (pointers differ from run to run).
        bool swap = cb->rec_->serial < ca->rec_->serial;
        PairKey key{swap ? cb : ca, swap ? ca : cb};
        Vector3 n = swap ? -normalOutOfB : normalOutOfB;
        if (Contact* c = find(key)) {
            c->pointSum += point;
            c->normalSum += n;
            ++c->count;
            return;
        }
        out.push_back(Contact{const_cast<Collider*>(key.a), const_cast<Collider*>(key.b), trigger, point, n, 1});
        last = out.size() - 1;
        if (!index.empty()) index.emplace(key, last);
    };

    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& cp = m->getContactPoint(k);
            Collider* ca = resolve(o0, cp.m_index0);
            Collider* cb = resolve(o1, cp.m_index1);
            if (!ca || !cb || ca == cb) continue;
            bool trigger = ca->isTrigger() || cb->isTrigger();
            if (cp.getDistance() > (trigger ? kTriggerDistance : kContactDistance)) continue;
            if (layersIgnored(ca->gameObject()->layer(), cb->gameObject()->layer())) continue;
            Vector3 point = fromBt((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f);
            add(ca, cb, trigger, point, fromBt(cp.m_normalWorldOnB));
        }
    }

    // What character capsules ran into during their moves since the last
    // step, in registration-slot order.
    std::sort(characters_.begin(), characters_.end(),
              [](const ColliderRec* x, const ColliderRec* y) { return x->index < y->index; });
    for (ColliderRec* rp : characters_) {
        ColliderRec& r = *rp;
        if (r.moved) {
            r.lastTouches = std::move(r.touches);
            r.touches.clear();
            r.moved = false;
        }
        for (const Touch& t : r.lastTouches) {
            Collider* other = t.other.get();
            if (!other || !other->rec_ || other->isTrigger()) continue;
            // normal points out of the other collider: the character is side A.
            add(r.collider, other, false, t.point, t.normal);
        }
    }
}

void WorldImpl::updatePairs(const std::vector<Contact>& contacts) {
    // Each pair touching now is stamped with this round; the others end.
    const uint64_t round = ++pairRound_;
    std::vector<Event>& events = exitScratch_;
    std::vector<Event>& enters = enterScratch_;  // both left empty by the last round
    for (const Contact& c : contacts) {
        PairKey key{c.a, c.b};
        std::shared_ptr<PairState>& st = pairs_[key];
        bool fresh = !st;
        if (fresh) {
            st = std::make_shared<PairState>();
            st->seq = nextPairSeq_++;
            st->a = c.a;
            st->b = c.b;
            st->trigger = c.trigger;
        }
        st->round = round;
        st->point = c.pointSum / static_cast<float>(c.count);
        st->normal = c.normalSum.normalized();
        st->bodyA = c.a->attachedRigidbody();
        st->bodyB = c.b->attachedRigidbody();
        auto velocity = [](Collider* col) -> Vector3 {
            ColliderRec* r = col->rec_;
            if (r && r->character) return static_cast<CharacterBody*>(col)->velocity();
            if (r && r->body) return r->body->preStepVelocity;
            return {};
        };
        st->velocityA = velocity(c.a);
        st->velocityB = velocity(c.b);
        enters.push_back({fresh ? EventKind::Enter : EventKind::Stay, st});
    }
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second->round == round) {
            ++it;
            continue;
        }
        if (it->second->announced) events.push_back({EventKind::Exit, it->second});
        it = pairs_.erase(it);
    }
    sortBySeq(events);
    events.insert(events.end(), std::make_move_iterator(enters.begin()), std::make_move_iterator(enters.end()));

    // Exits of colliders that left the world since the last step go first.
    std::vector<Event> queue = std::move(pendingExits_);
    pendingExits_.clear();
    queue.insert(queue.end(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
    events.clear();
    enters.clear();
    dispatching_ = true;
    for (int round = 0; !queue.empty() && round <= kMaxExitRounds; ++round) {
        for (const Event& e : queue) deliver(e);
        queue = std::move(pendingExits_);
        pendingExits_.clear();
    }
    // Exits raised by the last round wait for the next step.
    pendingExits_.insert(pendingExits_.end(), queue.begin(), queue.end());
    dispatching_ = false;
}

void WorldImpl::endPairsOf(const Collider* c) {
    std::vector<Event> exits;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->first.a != c && it->first.b != c) {
            ++it;
            continue;
        }
        PairState& st = *it->second;
        st.removed = true;
        if (st.announced) exits.push_back({EventKind::Exit, it->second});
        it = pairs_.erase(it);
    }
    sortBySeq(exits);
    pendingExits_.insert(pendingExits_.end(), exits.begin(), exits.end());
}

void WorldImpl::deliver(const Event& e) {
    PairState& p = *e.pair;
    if (e.kind != EventKind::Exit && p.removed) return;
    Collider* a = p.a.get();
    Collider* b = p.b.get();
    if (!a || !b) return;
    if (e.kind == EventKind::Enter) p.announced = true;
    // A pair whose sides had no receivers has none while no component was
    // added anywhere and its bodies are the same (most pairs: bones on the ground).
    const uint64_t stamp = SceneObject::structureStamp();
    if (p.quiet && p.quietStamp == stamp && p.quietBodyA == p.bodyA.get() && p.quietBodyB == p.bodyB.get()) return;
    bool heard = deliverTo(a, b, p.bodyA, p, true, e.kind);
    if (e.kind != EventKind::Exit && p.removed) return;
    a = p.a.get();
    b = p.b.get();
    if (!a || !b) return;
    heard = deliverTo(b, a, p.bodyB, p, false, e.kind) || heard;
    if (!heard) {
        p.quiet = true;
        p.quietStamp = stamp;
        p.quietBodyA = p.bodyA.get();
        p.quietBodyB = p.bodyB.get();
    }
}

bool WorldImpl::deliverTo(Collider* self, Collider* other, const Ref<Rigidbody>& selfBody, const PairState& p,
                          bool selfIsA, EventKind kind) {
    // Snapshot the receivers (the components whose class has callbacks of
    // this sort): callbacks may add, remove or destroy components.
    const uint8_t wanted = p.trigger ? Component::kTriggerHooks : Component::kContactHooks;
    std::vector<Ref<Component>> targets;
    SceneObject* own = self->gameObject();
    auto gather = [&](SceneObject* o) {
        for (auto& c : o->components())
            if (c->frameHooks() & wanted) targets.emplace_back(c.get());
    };
    gather(own);
    if (Rigidbody* rb = selfBody.get(); rb && rb->gameObject() != own) gather(rb->gameObject());
    if (targets.empty()) return false;

    const Ref<Collider>& selfRef = selfIsA ? p.a : p.b;
    const Ref<Collider>& otherRef = selfIsA ? p.b : p.a;
    const Ref<Rigidbody>& otherBody = selfIsA ? p.bodyB : p.bodyA;
    for (const Ref<Component>& t : targets) {
        Component* c = t.get();
        if (!selfRef.get() || !otherRef.get()) return true;
        if (kind != EventKind::Exit && p.removed) return true;
        if (!c || !c->isActiveAndEnabled()) continue;
        other = otherRef.get();
        if (p.trigger) {
            switch (kind) {
                case EventKind::Enter:
                    c->onTriggerEnter(*other);
                    break;
                case EventKind::Stay:
                    c->onTriggerStay(*other);
                    break;
                case EventKind::Exit:
                    c->onTriggerExit(*other);
                    break;
            }
            continue;
        }
        Collision col;
        col.other = other;
        col.otherObject = other->gameObject();
        col.otherBody = otherBody.get();
        col.point = p.point;
        col.normal = selfIsA ? p.normal : -p.normal;
        col.relativeVelocity = selfIsA ? p.velocityB - p.velocityA : p.velocityA - p.velocityB;
        switch (kind) {
            case EventKind::Enter:
                c->onContactEnter(col);
                break;
            case EventKind::Stay:
                c->onContactStay(col);
                break;
            case EventKind::Exit:
                c->onContactExit(col);
                break;
        }
    }
    return true;
}

}  // namespace eng::detail
