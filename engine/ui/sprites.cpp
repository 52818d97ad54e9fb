/*
 * Draws a set of interface pictures from distance formulas and serves them as sprites of one
 * atlas. recipes() pairs each name and size with a paint function, and Picture samples the shapes
 * texel by texel. The first use of store() reserves all places in recipe order, while the painting
 * waits until the atlas's pixels are read. paintAhead() can start that painting earlier on another
 * thread, and the store then collects its result. registerAll() only adds factories to Resources,
 * which lead back to UiSprites::get().
 */
#include "engine/ui/sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <optional>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/ui/sprite_atlas.h"

namespace eng {
namespace {

// ---- signed distances in texels (negative inside), y up
// --------------------------------------------------------

using Sdf = std::function<float(Vector2)>;

float length(Vector2 v) {
    return v.magnitude();
}

Sdf circle(Vector2 c, float r) {
    return [=](Vector2 p) { return length(p - c) - r; };
}
// `half` is half the outer size, corners included. The box is shrunk by r, measured, and grown
// again by r. With half {31, 31} and r = 20, a point 31 to the right of the centre has q = {20,
// -11}, which gives 20 + 0 - 20 = 0, right on the edge.
Sdf roundBox(Vector2 c, Vector2 half, float r) {
    return [=](Vector2 p) {
        Vector2 q{std::fabs(p.x - c.x) - half.x + r, std::fabs(p.y - c.y) - half.y + r};
        Vector2 m{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
        // The length counts for points outside the shrunk box, the min term for points inside it,
        // where m is zero.
        return length(m) + std::min(std::max(q.x, q.y), 0.0f) - r;
    };
}
// Measures to the nearest point of the segment from a to b. The ends must differ, since their
// squared distance is the divisor.
Sdf capsule(Vector2 a, Vector2 b, float r) {
    return [=](Vector2 p) {
        Vector2 pa = p - a, ba = b - a;
        float h = mathf::clamp01(Vector2::dot(pa, ba) / Vector2::dot(ba, ba));
        return length(pa - ba * h) - r;
    };
}
// Finds the nearest edge by squared distance and takes the root once at the end. The sign flips at
// each edge crossed on one side of the point, so an odd count means inside; concave outlines work
// too. Needs at least one point, and neighbouring points must differ because each edge's squared
// length is a divisor.
Sdf polygon(std::vector<Vector2> v) {
    return [v = std::move(v)](Vector2 p) {
        float d = Vector2::dot(p - v[0], p - v[0]);
        float s = 1.0f;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            Vector2 e = v[j] - v[i], w = p - v[i];
            Vector2 b = w - e * mathf::clamp01(Vector2::dot(w, e) / Vector2::dot(e, e));
            d = std::min(d, Vector2::dot(b, b));
            // Each edge counts from its lower end up to, but not including, its upper end, so a
            // corner level with the point is not counted for both edges that pass through it.
            bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
        }
        return s * std::sqrt(d);
    };
}
Sdf unite(std::vector<Sdf> parts) {
    return [parts = std::move(parts)](Vector2 p) {
        // An empty list stays this far away everywhere and so paints nothing.
        float d = 1e9f;
        for (const Sdf& s : parts) d = std::min(d, s(p));
        return d;
    };
}
Sdf subtract(Sdf a, Sdf b) {
    // Negating b swaps its inside and outside, so the maximum is negative only inside a and
    // outside b.
    return [=](Vector2 p) { return std::max(a(p), -b(p)); };
}
Sdf intersect(Sdf a, Sdf b) {
    return [=](Vector2 p) { return std::max(a(p), b(p)); };
}
// A band `half` wide around the outline of `a`.
Sdf stroke(Sdf a, float half) {
    // The band reaches `half` to both sides of the outline: a circle of radius 58 with half = 4
    // covers radii 54 to 62.
    return [=](Vector2 p) { return std::fabs(a(p)) - half; };
}
// Adding to the distance moves the edge inwards, so a positive `by` shrinks the shape.
Sdf inset(Sdf a, float by) {
    return [=](Vector2 p) { return a(p) + by; };
}

// ---- painting
// -------------------------------------------------------------------------------------------------

struct Picture {
    int w, h;
    std::vector<float> rgba;  // straight alpha
    Picture(int w_, int h_) : w(w_), h(h_), rgba(static_cast<size_t>(w_) * h_ * 4, 0.0f) {}

    // Paints a shape; `shade` may vary the colour across the picture.
    void fill(const Sdf& shape, const std::function<Color(Vector2)>& shade) {
        for (int row = 0; row < h; ++row) {
            for (int x = 0; x < w; ++x) {
                // Samples the texel's centre and flips the rows, as shapes have y up while row 0
                // is the top: with h = 64, row 0 is at y = 63.5 and row 63 at y = 0.5.
                Vector2 p{x + 0.5f, h - (row + 0.5f)};
                // Gives a soft edge one texel wide: a distance of 0.5 covers nothing, 0 covers
                // half and -0.5 covers fully.
                float cov = mathf::clamp01(0.5f - shape(p));
                if (cov <= 0) continue;
                Color c = shade(p);
                cov *= c.a;
                float* d = &rgba[(static_cast<size_t>(row) * w + x) * 4];
                // Blends the new colour over what is there. Half coverage on an opaque texel keeps
                // alpha 1 and averages the two colours.
                float a = cov + d[3] * (1 - cov);
                // The colour is divided by this alpha, which is zero when a clear shade falls on
                // an empty texel.
                if (a <= 0) continue;
                for (int k = 0; k < 3; ++k) {
                    float src = k == 0 ? c.r : (k == 1 ? c.g : c.b);
                    d[k] = (src * cov + d[k] * d[3] * (1 - cov)) / a;
                }
                // Stored after the colours, because the loop above still needs the old alpha.
                d[3] = a;
            }
        }
    }
    void fill(const Sdf& shape, Color c) {
        fill(shape, [c](Vector2) { return c; });
    }
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out(rgba.size());
        for (size_t i = 0; i < rgba.size(); ++i)
            out[i] = static_cast<uint8_t>(std::lround(mathf::clamp01(rgba[i]) * 255.0f));
        return out;
    }
};

Color grey(float v) {
    return {v, v, v, 1};
}

// Shapes in `paint` use texels of this w x h with y up; the border is given as left, bottom,
// right, top.
struct Recipe {
    const char* name;
    int w, h;
    SpriteBorder border;
    std::function<void(Picture&)> paint;
};

// The order must be the same on each call: store() and paintAll() build their own lists and match
// them by index. The paint functions hold their colours by copy and write only to the Picture they
// are given, which lets several threads run them.
std::vector<Recipe> recipes() {
    const Color white = Color::white();
    const Color gold{1.0f, 0.82f, 0.22f, 1}, darkGold{0.82f, 0.53f, 0.08f, 1};
    std::vector<Recipe> r;
    // A constant distance of -1 covers each texel fully, with no softened edge.
    r.push_back({"white", 8, 8, {}, [=](Picture& p) { p.fill([](Vector2) { return -1.0f; }, white); }});
    // The curves end 21 texels in (1 of margin plus the radius of 20), inside the border of 24, so
    // stretching the middle does not distort the corners.
    r.push_back({"panel_rounded", 64, 64, {24, 24, 24, 24}, [=](Picture& p) {
                     p.fill(roundBox({32, 32}, {31, 31}, 20), white);
                 }});
    r.push_back({"panel_rounded_outline", 64, 64, {24, 24, 24, 24}, [=](Picture& p) {
                     p.fill(stroke(roundBox({32, 32}, {29, 29}, 18), 2), white);
                 }});
    // The frame around the control the pad or the keys have selected: a bold
    // rim with a soft glow outside it (nine-sliced).
    r.push_back({"selection_frame", 64, 64, {26, 26, 26, 26}, [=](Picture& p) {
                     Sdf rim = roundBox({32, 32}, {27, 27}, 16);
                     p.fill([](Vector2) { return -1.0f; },
                            [rim](Vector2 q) {
                                const float d = std::fabs(rim(q));
                                // d counts to both sides of the outline. Alpha is 1 up to 2.5
                                // texels, then drops to 0.45 and fades to 0 at 7; at 4.75 it is
                                // 0.225.
                                const float a = d < 2.5f ? 1.0f : mathf::clamp01(1 - (d - 2.5f) / 4.5f) * 0.45f;
                                return Color{1, 1, 1, a};
                            });
                 }});
    r.push_back({"button", 96, 64, {28, 28, 28, 28}, [=](Picture& p) {
                     Sdf body = roundBox({48, 32}, {47, 31}, 18);
                     p.fill(body, grey(0.62f));  // the lip along the bottom
                     // The face spans y = 7 to 63 and the body y = 1 to 63, which leaves 6 texels
                     // of darker lip. Intersecting keeps the face within the body's rounder
                     // corners.
                     p.fill(intersect(body, roundBox({48, 35}, {47, 28}, 16)),
                            [](Vector2 q) { return grey(0.80f + 0.20f * mathf::clamp01((q.y - 6) / 52)); });
                 }});
    r.push_back({"circle", 128, 128, {}, [=](Picture& p) { p.fill(circle({64, 64}, 62), white); }});
    r.push_back({"ring", 128, 128, {}, [=](Picture& p) { p.fill(stroke(circle({64, 64}, 58), 4), white); }});
    r.push_back({"ring_thick", 128, 128, {}, [=](Picture& p) {
                     p.fill(stroke(circle({64, 64}, 54), 8), white);
                 }});
    r.push_back({"knob", 96, 96, {}, [=](Picture& p) {
                     p.fill(circle({48, 48}, 46), [](Vector2 q) {
                         float d = length(q - Vector2{48, 48}) / 46;
                         return grey(1.0f - 0.18f * d * d);
                     });
                 }});
    r.push_back({"star", 128, 128, {}, [=](Picture& p) {
                     std::vector<Vector2> pts;
                     // Outer and inner points alternate every 36 degrees, starting straight up at
                     // {64, 121}. The lower tips reach only to about y = 10.7, so a centre at y =
                     // 60 sets the star nearer the middle than 64 would.
                     for (int i = 0; i < 10; ++i) {
                         float a = mathf::kPi / 2 + i * mathf::kPi / 5;
                         float rad = i % 2 == 0 ? 61.0f : 27.0f;
                         pts.push_back({64 + rad * std::cos(a), 60 + rad * std::sin(a)});
                     }
                     Sdf star = polygon(pts);
                     p.fill(star, darkGold);
                     // Painted over the dark star, the smaller gold one leaves a rim 5 texels
                     // wide.
                     p.fill(inset(star, 5), gold);
                 }});
    r.push_back({"coin", 64, 64, {}, [=](Picture& p) {
                     p.fill(circle({32, 32}, 30), darkGold);
                     p.fill(circle({32, 32}, 25), gold);
                     p.fill(stroke(circle({32, 32}, 19), 1.5f), darkGold);
                     p.fill(roundBox({32, 32}, {3, 10}, 1.5f), darkGold);
                 }});
    r.push_back({"heart", 64, 64, {}, [=](Picture& p) {
                     Sdf heart = unite({circle({22.5f, 41}, 13.5f), circle({41.5f, 41}, 13.5f),
                                        polygon({{10.5f, 35}, {53.5f, 35}, {32, 9}})});
                     p.fill(heart, Color{0.92f, 0.2f, 0.25f, 1});
                 }});
    r.push_back(
        {"arrow", 64, 64, {}, [=](Picture& p) {
             p.fill(polygon({{10, 26}, {34, 26}, {34, 13}, {56, 32}, {34, 51}, {34, 38}, {10, 38}}), white);
         }});
    r.push_back({"plus", 64, 64, {}, [=](Picture& p) {
                     p.fill(unite({roundBox({32, 32}, {22, 6}, 2), roundBox({32, 32}, {6, 22}, 2)}), white);
                 }});
    r.push_back({"cross", 64, 64, {}, [=](Picture& p) {
                     p.fill(unite({capsule({16, 16}, {48, 48}, 6), capsule({16, 48}, {48, 16}, 6)}), white);
                 }});
    r.push_back({"check", 64, 64, {}, [=](Picture& p) {
                     p.fill(unite({capsule({13, 33}, {26, 19}, 5), capsule({26, 19}, {51, 47}, 5)}), white);
                 }});
    r.push_back({"gear", 96, 96, {}, [=](Picture& p) {
                     std::vector<Sdf> parts{circle({48, 48}, 29)};
                     for (int i = 0; i < 8; ++i) {
                         float a = i * mathf::kPi / 4;
                         float ca = std::cos(a), sa = std::sin(a);
                         // The tooth reaches from 27 to 43 texels off the centre, so it overlaps
                         // the disc of radius 29 and leaves no gap.
                         Sdf tooth = roundBox({0, 35}, {7, 8}, 2);
                         parts.push_back([=](Vector2 q) {
                             Vector2 d = q - Vector2{48, 48};
                             // Turns the point instead of the tooth. For i = 2 a point 35 to the
                             // right of the centre becomes {0, 35}, the tooth's middle, so that
                             // tooth points right.
                             return tooth({d.x * ca - d.y * sa, d.x * sa + d.y * ca});
                         });
                     }
                     p.fill(subtract(unite(parts), circle({48, 48}, 12)), white);
                 }});
    r.push_back({"pause", 64, 64, {}, [=](Picture& p) {
                     p.fill(unite({roundBox({22, 32}, {7, 21}, 2), roundBox({42, 32}, {7, 21}, 2)}), white);
                 }});
    r.push_back({"play", 64, 64, {}, [=](Picture& p) {
                     p.fill(polygon({{19, 11}, {19, 53}, {53, 32}}), white);
                 }});
    r.push_back({"bullet", 64, 64, {}, [=](Picture& p) {
                     Sdf body = unite({roundBox({32, 19}, {11, 15}, 1.5f), circle({32, 37}, 11),
                                       polygon({{21.2f, 37}, {42.8f, 37}, {32, 61}})});
                     p.fill(subtract(body, roundBox({32, 35}, {14, 1.2f}, 0)), white);
                 }});
    r.push_back(
        {"grenade", 64, 64, {}, [=](Picture& p) {
             Sdf body = unite({circle({32, 27}, 19), roundBox({32, 47}, {7, 5}, 1.5f),
                               capsule({38, 51}, {49, 37}, 2.5f), stroke(circle({21, 51}, 5), 1.5f)});
             p.fill(subtract(body, unite({roundBox({32, 27}, {20, 1}, 0), roundBox({32, 27}, {1, 20}, 0)})),
                    white);
         }});
    r.push_back(
        {"lock", 64, 64, {}, [=](Picture& p) {
             // The half plane keeps what lies above y = 34. The body's top is at y = 36, so the
             // ends of the shackle run into it.
             Sdf shackle = intersect(stroke(circle({32, 39}, 11), 3.5f), [](Vector2 q) { return 34 - q.y; });
             Sdf body = roundBox({32, 22}, {18, 14}, 3);
             Sdf hole = unite({circle({32, 25}, 3.5f), roundBox({32, 19}, {1.5f, 4}, 0.5f)});
             p.fill(unite({shackle, subtract(body, hole)}), white);
         }});
    r.push_back(
        {"home", 64, 64, {}, [=](Picture& p) {
             Sdf house = unite({polygon({{7, 33}, {57, 33}, {32, 56}}), roundBox({32, 21}, {16, 13}, 1)});
             // The door starts at y = 7, below the wall's lower edge at y = 8, so it is open at
             // the bottom.
             p.fill(subtract(house, roundBox({32, 14}, {5, 7}, 1)), white);
         }});
    // Four ticks around an empty centre: the hit marker drawn over the crosshair.
    r.push_back({"hit_marker", 64, 64, {}, [=](Picture& p) {
                     p.fill(unite({capsule({8, 8}, {22, 22}, 3.5f), capsule({56, 8}, {42, 22}, 3.5f),
                                   capsule({8, 56}, {22, 42}, 3.5f), capsule({56, 56}, {42, 42}, 3.5f)}),
                            white);
                 }});
    // A wide arc pointing up: one damage-direction mark, turned about the crosshair.
    r.push_back({"hurt_arc", 64, 32, {}, [=](Picture& p) {
                     // The circle's centre lies 40 below the picture, which puts the top of the
                     // arc at y = 24 and the band there at 18 to 30 of the 32 rows.
                     p.fill(intersect(stroke(circle({32, -40}, 64), 6), [](Vector2 q) { return 4 - q.y; }),
                            white);
                 }});
    // Clear in the middle, opaque at the rim (nine-sliced): the hurt flash on the screen's edges.
    r.push_back({"edge_glow", 64, 64, {28, 28, 28, 28}, [=](Picture& p) {
                     p.fill([](Vector2) { return -1.0f; },
                            [](Vector2 q) {
                                const float edge = std::min(std::min(q.x, 64 - q.x), std::min(q.y, 64 - q.y));
                                // Falls to 0 at 28 texels from the sides, the same as the border,
                                // so the stretched middle stays clear. Halfway, at 14, the squared
                                // alpha is 0.25.
                                const float a = mathf::clamp01(1 - edge / 28);
                                return Color{1, 1, 1, a * a};
                            });
                 }});
    r.push_back({"crosshair", 64, 64, {}, [=](Picture& p) {
                     p.fill(unite({stroke(circle({32, 32}, 14), 1.5f), roundBox({32, 53}, {1.5f, 7}, 0.5f),
                                   roundBox({32, 11}, {1.5f, 7}, 0.5f), roundBox({11, 32}, {7, 1.5f}, 0.5f),
                                   roundBox({53, 32}, {7, 1.5f}, 0.5f)}),
                            white);
                 }});
    return r;
}

struct Store {
    std::unique_ptr<SpriteAtlas> atlas;
    std::vector<std::string> names;
    SpritePtr white;
};

// The pictures of every recipe, in recipe order. Painting is pure and the
// larger part of the work: it is shared out over a few threads.
struct Painted {
    std::vector<Recipe> list;
    // Entry i holds the pixels of list[i].
    std::vector<std::vector<uint8_t>> bytes;
};

Painted paintAll() {
    Painted p;
    p.list = recipes();
    // Sized before any thread starts, so each thread writes only its own entries and needs no
    // lock.
    p.bytes.resize(p.list.size());
    // Takes every step-th picture. With 3 helpers the step is 4: this thread paints 0, 4, 8 and
    // the first helper 1, 5, 9, so each picture is painted exactly once.
    auto paintFrom = [&p](size_t first, size_t step) {
        for (size_t i = first; i < p.list.size(); i += step) {
            Picture pic(p.list[i].w, p.list[i].h);
            p.list[i].paint(pic);
            p.bytes[i] = pic.bytes();
        }
    };
    // hardware_concurrency() may return 0 when the count is unknown; that is treated as one core,
    // and the calling thread then paints everything.
    const size_t helpers = std::min<size_t>(3, std::max(1u, std::thread::hardware_concurrency()) - 1);
    std::vector<std::future<void>> jobs;
    for (size_t k = 0; k < helpers; ++k) {
        try {
            jobs.push_back(std::async(std::launch::async, paintFrom, k + 1, helpers + 1));
        } catch (const std::system_error&) {
            // A deferred job runs inside get() below, on this thread, so its share is still
            // painted when no thread could be started.
            jobs.push_back(std::async(std::launch::deferred, paintFrom, k + 1, helpers + 1));
        }
    }
    paintFrom(0, helpers + 1);
    // The jobs refer to p, so all must have ended before it is returned; get() also passes on an
    // exception from a job.
    for (auto& j : jobs) j.get();
    return p;
}

// Painting started ahead of the first use (paintAhead), if it was.
std::mutex aheadMutex;
// Callers hold aheadMutex while they use the future.
std::future<Painted>& paintingAhead() {
    static std::future<Painted> f;
    return f;
}

Store& store() {
    static Store s;
    static std::once_flag once;
    std::call_once(once, [] {
        // Packed here, on the first user's thread, in recipe order (same atlas);
        // painted when the atlas's pixels are first read, from the painting
        // started ahead if there is one. A run that draws no interface never
        // paints them.
        auto painted = std::make_shared<std::optional<Painted>>();
        auto picture = [painted](size_t i) {
            if (!*painted) {
                // get() waits here for painting that is still under way and leaves the future
                // invalid. Waiting with the lock held cannot block that painting, as paintAll()
                // does not take this mutex.
                std::lock_guard<std::mutex> lock(aheadMutex);
                *painted = paintingAhead().valid() ? paintingAhead().get() : paintAll();
            }
            // Moves the pixels out, so each index yields them once; asking again would give an
            // empty vector, which addLater() rejects by its size.
            return std::move((**painted).bytes[i]);
        };
        s.atlas = std::make_unique<SpriteAtlas>("UI/CodeSprites", 512, 512);
        // Only names, sizes and borders are used from this list, so the places can be reserved
        // without painting.
        const std::vector<Recipe> list = recipes();
        for (size_t i = 0; i < list.size(); ++i) {
            const Recipe& r = list[i];
            // A picture that found no room is left out of names().
            if (s.atlas->addLater(r.name, r.w, r.h, [picture, i] { return picture(i); }, r.border))
                s.names.push_back(r.name);
        }
        s.white = s.atlas->find("white");
    });
    return s;
}

// Accepts a full resource path or the bare name; the prefix counts only at the very start.
std::string shortName(const std::string& nameOrPath) {
    const std::string prefix = UiSprites::kPathPrefix;
    return nameOrPath.rfind(prefix, 0) == 0 ? nameOrPath.substr(prefix.size()) : nameOrPath;
}

}  // namespace

// Builds no atlas: the store is made when a factory first runs. Further calls do nothing.
void UiSprites::registerAll() {
    static bool done = false;
    if (done) return;
    done = true;
    for (const Recipe& r : recipes()) {
        std::string name = r.name;
        Resources::addFactory<Sprite>(kPathPrefix + name, [name] { return UiSprites::get(name); });
    }
}

void UiSprites::paintAhead() {
    std::lock_guard<std::mutex> lock(aheadMutex);
    // A valid future means painting has been started and not yet collected, so a second call does
    // not start another.
    if (paintingAhead().valid()) return;
    try {
        // The async policy asks for a thread now; the default policy could put the work off until
        // get().
        paintingAhead() = std::async(std::launch::async, paintAll);
    } catch (const std::system_error&) {
        // No thread: the first use paints them.
    }
}

SpriteAtlas& UiSprites::atlas() {
    return *store().atlas;
}

// Returns null for a name that is not in the atlas. The first call sets up the store, but paints
// nothing by itself.
SpritePtr UiSprites::get(const std::string& nameOrPath) {
    return store().atlas->find(shortName(nameOrPath));
}

const SpritePtr& UiSprites::white() {
    return store().white;
}

std::vector<std::string> UiSprites::names() {
    return store().names;
}

}  // namespace eng
