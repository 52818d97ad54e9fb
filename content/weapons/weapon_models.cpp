/*
 * Builds the weapon meshes from boxes, cylinders and spheres. build() chooses by the weapon's
 * model: hands, blades, pistols and the grenade have their own builders, while the other models
 * adjust a Gun and go through buildGun(). A builder for a held weapon returns a Grip, and arms()
 * turns it into hands and forearms when the in-view mesh is wanted. cached() keeps both variants
 * under one mutex, so callers share the finished meshes. muzzlePoint() repeats in plain numbers
 * what the builders' sizes work out to, so a change of barrel or receiver has to be carried over
 * there by hand.
 */
#include "content/weapons/weapon_models.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include "content/art/mesh_builder.h"

namespace content::weapons {

using art::MeshBuilder;
using art::shade;
using eng::Color;
using eng::Quaternion;
using eng::Vector3;

namespace {

// These finishes are used as they stand, without readable(), and look the same on every weapon;
// body and accent come from the WeaponDef.
const Color kMetal = Color::hex(0x3a3c40);
const Color kSteel = Color::hex(0x9a9ea4);
const Color kGlass = Color::hex(0x3a6a8a);
const Color kSkin = Color::hex(0xc99a76);
const Color kSleeve = Color::hex(0x55603f);
const Color kCuff = Color::hex(0x3e4530);
const Quaternion kAlongZ = Quaternion::euler(90, 0, 0);  // a cylinder's y axis turned onto +z

// A round bar along +z starting at `from`.
void bar(MeshBuilder& b, const Vector3& from, float radius, float length, const Color& c, int sides = 8) {
    // The cylinder grows from its base along local y, so under kAlongZ the bar covers from.z to
    // from.z + length. The pop matters: without it later parts would be placed in the bar's turned
    // frame.
    b.push(from, kAlongZ);
    b.cylinder({0, 0, 0}, radius, radius, length, sides, c);
    b.pop();
}

// Where the hands hold a model: the firing hand and the supporting one.
struct Grip {
    Vector3 right{0, -0.06f, -0.04f};
    Vector3 left{0, -0.04f, 0.15f};
    // When false, arms() skips the left hand, so `left` can keep its default, as it does for
    // blades and the grenade.
    bool twoHanded = true;
};

// Dark finishes turn into black shapes in the weapon camera's light: lift
// them so the silhouette and its parts read.
Color readable(const Color& c) {
    // A channel at 0 becomes 0.05 and one at 0.5 becomes 0.675, so near-black gains the most in
    // proportion. Alpha is kept.
    return Color{c.r * 1.25f + 0.05f, c.g * 1.25f + 0.05f, c.b * 1.25f + 0.05f, c.a};
}

// A fist at `hand` and its forearm running back out of view along `toElbow`.
void arm(MeshBuilder& b, const Vector3& hand, const Vector3& toElbow, float length) {
    // Inside this frame z is the distance from the hand towards the elbow. `toElbow` gives only
    // the direction, `length` the sleeve. The cuff ends at 0.1, where the sleeve starts; with
    // length 0.4 the sleeve runs from 0.1 to 0.5.
    b.push(hand, Quaternion::lookRotation(toElbow.normalized()));
    b.shadedBox({0, 0, 0.05f}, {0.042f, 0.04f, 0.05f}, kSkin);                       // wrist
    b.shadedBox({0, 0, 0.085f}, {0.058f, 0.054f, 0.03f}, kCuff);                      // cuff
    b.shadedBox({0, 0, 0.1f + length * 0.5f}, {0.062f, 0.058f, length}, kSleeve);     // sleeve
    b.pop();
    // Drawn after the pop, so the fist lines up with the weapon's axes and not with the slanting
    // forearm.
    b.shadedBox(hand, {0.046f, 0.05f, 0.058f}, kSkin);  // fist
    b.box(hand + Vector3{0.02f, 0.012f, 0.018f}, {0.016f, 0.018f, 0.03f}, shade(kSkin, 0.9f));  // thumb
}

// Both forearms run down and back (-z) from the hands, the right one out to +x and the left one to
// -x. The supporting sleeve is slightly longer.
void arms(MeshBuilder& b, const Grip& g) {
    arm(b, g.right, {0.45f, -0.55f, -1.0f}, 0.4f);
    if (g.twoHanded) arm(b, g.left, {-0.75f, -0.55f, -1.0f}, 0.45f);
}

// Top lies on the receiver and Tube runs under the barrel; Curved, Straight, Box and Drum hang
// below the receiver at magZ.
enum class Mag { None, Curved, Straight, Box, Drum, Top, Tube };
// Only Solid and Skeleton read stockLen; Folded takes its length from the receiver.
enum class Stock { None, Solid, Skeleton, Folded };

// The measurements buildGun() works from. build() sets just the fields in which a model differs,
// so changing a default here reshapes all the models that leave that field alone.
struct Gun {
    float recLen = 0.3f, recH = 0.075f, recW = 0.05f;
    float barrel = 0.3f, barrelR = 0.011f;
    // Zero leaves the handguard out and moves the supporting hand (see supportZ).
    float guard = 0.16f;  // handguard length
    Stock stock = Stock::Solid;
    float stockLen = 0.24f;
    Mag mag = Mag::Straight;
    // Read for Curved and Straight only; the other magazines have fixed sizes or follow the
    // receiver or barrel.
    float magLen = 0.15f;
    bool scope = false, bigScope = false, handle = false, rail = true, pump = false, bipod = false,
         bullpup = false, muzzleBrake = false;
    // Filled by build() through readable() before any model's case runs.
    Color body, accent;
};

// The receiver is centred on the origin and the other parts are placed from its front, back, top
// and bottom faces, so resizing it carries them along. With the default recLen of 0.3, front is
// 0.15 and back is -0.15; with recH 0.075, top is 0.0375.
Grip buildGun(MeshBuilder& b, const Gun& g) {
    const float front = g.recLen * 0.5f;
    const float back = -g.recLen * 0.5f;
    const float top = g.recH * 0.5f;
    const float bottom = -g.recH * 0.5f;
    // Receiver and its top.
    b.shadedBox({0, 0, 0}, {g.recW, g.recH, g.recLen}, g.body);
    // Half the rail's 0.012 height is added to top, so it rests exactly on the receiver.
    if (g.rail) b.box({0, top + 0.006f, 0}, {g.recW * 0.55f, 0.012f, g.recLen * 0.9f}, kMetal);
    // Barrel, handguard, sights.
    bar(b, {0, top * 0.35f, front}, g.barrelR, g.barrel + 0.02f, kMetal);
    // Centred half its length ahead of front, so its rear face meets the receiver.
    if (g.guard > 0)
        b.shadedBox({0, top * 0.1f, front + g.guard * 0.5f}, {g.recW * 0.95f, g.recH * 0.8f, g.guard},
                    g.accent);
    // Straddles the barrel's end. On the AssaultRifle front + barrel is 0.49, so the brake covers
    // 0.46 to 0.52 while the barrel itself stops at 0.51.
    if (g.muzzleBrake) bar(b, {0, top * 0.35f, front + g.barrel - 0.03f}, g.barrelR * 1.8f, 0.06f, kMetal, 6);
    b.box({0, top + 0.018f, front + g.barrel - 0.02f}, {0.008f, 0.03f, 0.01f}, kMetal);
    // A bar on two posts. The posts start half a millimetre inside the receiver and reach into the
    // bar, so no gap shows.
    if (g.handle) {
        b.box({0, top + 0.045f, back * 0.2f}, {g.recW * 0.5f, 0.015f, g.recLen * 0.6f}, g.body);
        b.box({0, top + 0.022f, back * 0.6f}, {g.recW * 0.5f, 0.045f, 0.02f}, g.body);
        b.box({0, top + 0.022f, front * 0.4f}, {g.recW * 0.5f, 0.045f, 0.02f}, g.body);
    }
    if (g.scope) {
        // Adding r to the height keeps the tube's underside 0.03 above the receiver for either
        // scope size.
        float r = g.bigScope ? 0.026f : 0.019f;
        float len = g.bigScope ? 0.3f : 0.2f;
        float y = top + r + 0.03f;
        bar(b, {0, y, -len * 0.45f}, r, len, kMetal, 10);
        bar(b, {0, y, -len * 0.5f - 0.01f}, r * 1.2f, 0.04f, kMetal, 10);
        bar(b, {0, y, len * 0.5f}, r * 1.25f, 0.05f, kMetal, 10);
        b.box({0, y, len * 0.55f + 0.001f}, {r * 1.4f, r * 1.4f, 0.002f}, kGlass);
        // The two mounts span top + 0.001 to top + 0.031, reaching a millimetre into the tube;
        // they have to change together with the 0.03 above.
        b.box({0, top + 0.016f, -len * 0.25f}, {0.016f, 0.03f, 0.02f}, kMetal);
        b.box({0, top + 0.016f, len * 0.25f}, {0.016f, 0.03f, 0.02f}, kMetal);
    }
    // Shares its height with the tube magazine and its z with supportZ below, so tube, pump and
    // hand stay in line.
    if (g.pump)
        b.shadedBox({0, -g.barrelR * 2.5f, front + g.barrel * 0.45f}, {0.04f, 0.04f, 0.14f}, g.accent);
    // The legs are long in z, so they lie folded along the barrel, one to each side.
    if (g.bipod) {
        b.box({0.015f, -0.02f, front + g.barrel * 0.75f}, {0.006f, 0.006f, 0.16f}, kMetal);
        b.box({-0.015f, -0.02f, front + g.barrel * 0.75f}, {0.006f, 0.006f, 0.16f}, kMetal);
    }

    // Grip and trigger: behind the magazine, or ahead of it on a bullpup.
    float gripZ = g.bullpup ? front - 0.07f : back + g.recLen * 0.22f;
    // gripZ also places the trigger part and the firing hand. A default receiver gives -0.15 +
    // 0.066 = -0.084; the Bullpup's 0.36 receiver gives 0.18 - 0.07 = 0.11.
    b.push({0, bottom - 0.045f, gripZ}, Quaternion::euler(-16, 0, 0));
    b.shadedBox({0, 0, 0}, {g.recW * 0.75f, 0.1f, 0.035f}, g.accent);
    b.pop();
    b.box({0, bottom - 0.018f, gripZ + 0.045f}, {0.008f, 0.006f, 0.05f}, kMetal);

    // Magazine.
    float magZ = g.bullpup ? back + 0.06f : front - 0.06f;
    // magZ sits at the opposite end from the grip: 0.09 on a default receiver, -0.12 on the
    // Bullpup. Top and Tube don't use it.
    switch (g.mag) {
        case Mag::Curved:
            // Two straight pieces at different tilts make the curve. Before tilting, the upper
            // covers 0 to 0.6 of magLen and the lower 0.55 to 1.05, and the overlap closes the
            // joint.
            b.push({0, bottom - g.magLen * 0.3f, magZ}, Quaternion::euler(12, 0, 0));
            b.shadedBox({0, 0, 0}, {g.recW * 0.6f, g.magLen * 0.6f, 0.045f}, g.accent);
            b.pop();
            b.push({0, bottom - g.magLen * 0.8f, magZ + 0.025f}, Quaternion::euler(28, 0, 0));
            b.shadedBox({0, 0, 0}, {g.recW * 0.6f, g.magLen * 0.5f, 0.045f}, g.accent);
            b.pop();
            break;
        case Mag::Straight:
            b.shadedBox({0, bottom - g.magLen * 0.5f, magZ}, {g.recW * 0.6f, g.magLen, 0.04f}, kMetal);
            break;
        case Mag::Box:
            // Shifted to -x so that the belt on the other side shows: the box ends at x = 0.035
            // and the belt at 0.04.
            b.shadedBox({-0.01f, bottom - 0.055f, magZ}, {0.09f, 0.11f, 0.1f}, g.accent);
            b.box({0.03f, bottom + 0.01f, magZ}, {0.02f, 0.02f, 0.06f}, kSteel);  // belt
            break;
        case Mag::Drum:
            // Turned about z so the drum's axis lies across the gun; starting at -0.03 with height
            // 0.06 centres it on x = 0.
            b.push({0, bottom - 0.06f, magZ}, Quaternion::euler(0, 0, 90));
            b.cylinder({0, -0.03f, 0}, 0.055f, 0.055f, 0.06f, 10, g.accent);
            b.pop();
            break;
        case Mag::Top:
            // Takes the place of the rail, which the Pdw switches off.
            b.shadedBox({0, top + 0.022f, 0}, {g.recW * 0.9f, 0.035f, g.recLen * 0.85f},
                        shade(g.accent, 1.2f));
            break;
        case Mag::Tube:
            bar(b, {0, -g.barrelR * 2.5f, front}, g.barrelR * 1.3f, g.barrel * 0.85f, kMetal);
            break;
        case Mag::None:
            break;
    }

    // Stock.
    switch (g.stock) {
        case Stock::Solid:
            // Only the stock takes the 4 degree tilt. The butt plate comes after the pop, so it
            // stays upright and starts where the stock's length ends.
            b.push({0, -0.005f, back - g.stockLen * 0.5f}, Quaternion::euler(4, 0, 0));
            b.shadedBox({0, 0, 0}, {g.recW * 0.85f, g.recH * 1.15f, g.stockLen}, g.accent);
            b.pop();
            b.box({0, -0.01f, back - g.stockLen - 0.006f}, {g.recW * 0.9f, g.recH * 1.4f, 0.012f}, kMetal);
            break;
        case Stock::Skeleton:
            b.box({0, top * 0.5f, back - g.stockLen * 0.5f}, {0.012f, 0.012f, g.stockLen}, kMetal);
            b.box({0, bottom * 0.8f, back - g.stockLen * 0.5f}, {0.012f, 0.012f, g.stockLen}, kMetal);
            b.box({0, 0, back - g.stockLen}, {g.recW * 0.8f, g.recH * 1.3f, 0.015f}, kMetal);
            break;
        case Stock::Folded:
            // Lies against the receiver's +x side: at recW 0.05 the bar spans x = 0.025 to 0.035.
            b.box({g.recW * 0.6f, 0, back + g.recLen * 0.25f}, {0.01f, 0.02f, g.recLen * 0.6f}, kMetal);
            break;
        case Stock::None:
            break;
    }
    // Closes the rear of the receiver, since both bullpup models have Stock::None.
    if (g.bullpup) b.shadedBox({0, -0.01f, back - 0.04f}, {g.recW * 0.95f, g.recH * 1.2f, 0.08f}, g.body);

    // The firing hand on the grip, the other under the handguard (the pump,
    // or the barrel when there is no guard).
    Grip grip;
    grip.right = {0, bottom - 0.05f, gripZ + 0.005f};
    // The pump is tested first, as the hand must be on it whatever the guard. The AssaultRifle's
    // guard gives 0.15 + 0.16 * 0.55 = 0.238. The Pdw has neither, so its barrel gives 0.15 +
    // 0.032 = 0.182; the 0.12 cap stops a long bare barrel from stretching the reach.
    float supportZ = g.pump ? front + g.barrel * 0.45f
                     : g.guard > 0 ? front + g.guard * 0.55f
                                   : front + std::min(g.barrel * 0.4f, 0.12f);
    grip.left = {0, bottom - 0.012f, supportZ};
    return grip;
}

// Takes its colours straight from the WeaponDef, not from a Gun. `length` sizes the slide, or the
// revolver's barrel, and `height` the grip. The slide covers -0.15 to 0.85 of length, so 0.17 puts
// it from about -0.026 to 0.145.
Grip buildPistol(MeshBuilder& b, const WeaponDef& w, float length, float height, bool revolver,
                 bool extended) {
    const Color slide = readable(w.body), frame = readable(w.accent);
    if (revolver) {
        bar(b, {0, 0.025f, 0.02f}, 0.011f, length, kSteel);
        b.push({0, 0.015f, 0.0f}, kAlongZ);
        // Starting at -0.025 centres the 0.05 long drum on z = 0.
        b.cylinder({0, -0.025f, 0}, 0.026f, 0.026f, 0.05f, 6, kSteel);
        b.pop();
        b.shadedBox({0, 0.028f, -0.03f}, {0.03f, 0.04f, 0.06f}, kSteel);
    } else {
        b.shadedBox({0, 0.03f, length * 0.35f}, {0.032f, 0.03f, length}, slide);
        b.shadedBox({0, 0.005f, length * 0.3f}, {0.028f, 0.022f, length * 0.85f}, frame);
        bar(b, {0, 0.03f, length * 0.85f}, 0.006f, 0.01f, kMetal);
        b.box({0, 0.05f, length * 0.8f}, {0.005f, 0.008f, 0.008f}, kMetal);
    }
    b.push({0, -0.04f, -0.01f}, Quaternion::euler(-15, 0, 0));
    b.shadedBox({0, 0, 0}, {0.03f, height, 0.04f}, revolver ? w.accent : frame);
    // Added before the pop to share the grip's tilt; its top meets the grip's lower end.
    if (extended) b.box({0, -height * 0.5f - 0.035f, 0.0f}, {0.024f, 0.07f, 0.032f}, kMetal);
    b.pop();
    b.box({0, -0.012f, 0.035f}, {0.006f, 0.004f, 0.04f}, kMetal);
    // Both hands wrap the grip, the supporting one a little lower and ahead.
    Grip grip;
    // twoHanded keeps its default of true, so pistols get both arms.
    grip.right = {0.004f, -0.035f, -0.018f};
    grip.left = {-0.03f, -0.055f, 0.0f};
    return grip;
}

// `blade` is a length and `width` a height in y. The blade starts at z = 0.065, just inside the
// guard, so the knife's 0.17 covers 0.065 to 0.218 before the tip.
Grip buildBlade(MeshBuilder& b, const WeaponDef& w, float blade, float width) {
    // Handle, guard, then the blade: a thin wedge with a lighter edge.
    b.push({0, 0, 0}, kAlongZ);
    b.cylinder({0, -0.06f, 0}, 0.014f, 0.016f, 0.12f, 8, w.body);
    b.pop();
    b.box({0, 0, 0.062f}, {0.012f, 0.05f, 0.01f}, kMetal);
    b.shadedBox({0, 0.0f, 0.065f + blade * 0.45f}, {0.004f, width, blade * 0.9f}, w.accent);
    // The tip is a square turned on its corner. With sides of 0.7 width its diagonal is about 0.99
    // width, so it matches the blade's height.
    b.push({0, -width * 0.1f, 0.065f + blade * 0.95f}, Quaternion::euler(-45, 0, 0));
    b.box({0, 0, 0}, {0.004f, width * 0.7f, width * 0.7f}, shade(w.accent, 1.15f));
    b.pop();
    Grip grip;
    grip.right = {0, 0, -0.005f};
    grip.twoHanded = false;
    return grip;
}

// The hands are the model itself, so there is no Grip and both variants have the same shape.
// `side` mirrors every x offset, which puts the thumbs on the inner sides.
void buildHands(MeshBuilder& b, const WeaponDef& w) {
    for (float side : {-1.0f, 1.0f}) {
        Vector3 c{side * 0.13f, -0.02f, 0.0f};
        b.shadedBox(c + Vector3{0, 0, -0.1f}, {0.06f, 0.06f, 0.2f}, w.accent);  // sleeve
        b.shadedBox(c, {0.07f, 0.06f, 0.08f}, w.body);                          // fist
        b.box(c + Vector3{side * -0.03f, 0.025f, 0.02f}, {0.02f, 0.02f, 0.04f}, shade(w.body, 0.9f));
    }
}

// Shared by the held grenade and grenadeMesh(), so the two keep one shape. The cap starts at y =
// 0.035, inside the body's 0.042, to avoid a gap.
void buildGrenadeShape(MeshBuilder& b, const Color& body, const Color& metal) {
    b.sphere({0, 0, 0}, {0.035f, 0.042f, 0.035f}, 1, body);
    b.cylinder({0, 0.035f, 0}, 0.014f, 0.012f, 0.022f, 6, metal);
    b.box({0.016f, 0.02f, 0}, {0.008f, 0.05f, 0.016f}, metal);  // the spoon
    b.push({-0.014f, 0.058f, 0}, Quaternion::euler(0, 0, 90));
    b.cylinder({0, -0.002f, 0}, 0.012f, 0.012f, 0.004f, 8, kSteel, false);  // the ring
    b.pop();
}

// The weapon, held (`withArms`: the hands and forearms of the view) or on its own (icons).
std::shared_ptr<eng::Mesh> build(const WeaponDef& w, bool withArms) {
    MeshBuilder b(std::string(withArms ? "Weapon_" : "WeaponShape_") + w.name);
    // Hides the function of the same name, hence the qualified call. The builder in the argument
    // runs first either way, so without arms the weapon is still built and only its Grip goes
    // unused.
    auto arms = [&b, withArms](const Grip& g) {
        if (withArms) content::weapons::arms(b, g);
    };
    // The lifted colours reach only the models that end in buildGun(); hands, blades and the
    // grenade use the WeaponDef's colours directly.
    Gun g;
    g.body = readable(w.body);
    g.accent = readable(w.accent);
    switch (w.model) {
        case Model::Hands:
            buildHands(b, w);
            return b.build();
        case Model::Knife:
            arms(buildBlade(b, w, 0.17f, 0.03f));
            return b.build();
        case Model::Machete:
            arms(buildBlade(b, w, 0.38f, 0.05f));
            return b.build();
        case Model::Pistol:
            arms(buildPistol(b, w, 0.17f, 0.09f, false, false));
            return b.build();
        case Model::HeavyPistol:
            arms(buildPistol(b, w, 0.23f, 0.1f, false, false));
            return b.build();
        case Model::MachinePistol:
            arms(buildPistol(b, w, 0.16f, 0.09f, false, true));
            return b.build();
        case Model::Revolver:
            arms(buildPistol(b, w, 0.16f, 0.09f, true, false));
            return b.build();
        case Model::Grenade: {
            buildGrenadeShape(b, w.body, w.accent);
            Grip grip;
            grip.right = {0.012f, -0.01f, -0.03f};
            grip.twoHanded = false;
            arms(grip);
            return b.build();
        }
        // From here on the cases only adjust `g` and break, and the shared call after the switch
        // does the building.
        case Model::Smg:
            g.recLen = 0.24f;
            g.barrel = 0.12f;
            g.guard = 0.1f;
            g.stock = Stock::Folded;
            g.magLen = 0.16f;
            break;
        case Model::CompactSmg:
            g.recLen = 0.22f;
            g.recH = 0.1f;
            g.barrel = 0.1f;
            g.guard = 0.08f;
            g.stock = Stock::Skeleton;
            g.stockLen = 0.16f;
            g.magLen = 0.13f;
            break;
        case Model::Pdw:
            g.recLen = 0.3f;
            g.recH = 0.09f;
            g.barrel = 0.08f;
            g.guard = 0;
            g.mag = Mag::Top;
            g.bullpup = true;
            g.stock = Stock::None;
            g.rail = false;
            break;
        case Model::PumpShotgun:
            g.recLen = 0.22f;
            g.barrel = 0.42f;
            g.barrelR = 0.015f;
            g.guard = 0;
            g.pump = true;
            g.mag = Mag::Tube;
            g.rail = false;
            break;
        case Model::AutoShotgun:
            g.recLen = 0.28f;
            g.recH = 0.085f;
            g.barrel = 0.3f;
            g.barrelR = 0.016f;
            g.mag = Mag::Drum;
            g.muzzleBrake = true;
            break;
        case Model::DoubleBarrel:
            g.recLen = 0.14f;
            g.barrel = 0.5f;
            g.barrelR = 0.017f;
            g.guard = 0.2f;
            g.mag = Mag::None;
            g.rail = false;
            break;
        case Model::AssaultRifle:
            g.mag = Mag::Curved;
            g.barrel = 0.34f;
            g.muzzleBrake = true;
            break;
        case Model::Carbine:
            g.barrel = 0.26f;
            g.handle = false;
            g.stock = Stock::Skeleton;
            g.stockLen = 0.2f;
            break;
        case Model::BattleRifle:
            g.recLen = 0.32f;
            g.recH = 0.085f;
            g.barrel = 0.34f;
            g.guard = 0.2f;
            g.magLen = 0.12f;
            break;
        case Model::Bullpup:
            g.recLen = 0.36f;
            g.recH = 0.09f;
            g.barrel = 0.2f;
            g.guard = 0.06f;
            g.bullpup = true;
            g.stock = Stock::None;
            g.scope = true;
            g.rail = false;
            break;
        case Model::Marksman:
            g.recLen = 0.32f;
            g.barrel = 0.45f;
            g.guard = 0.22f;
            g.magLen = 0.1f;
            g.scope = true;
            break;
        case Model::Sniper:
            g.recLen = 0.3f;
            g.barrel = 0.55f;
            g.guard = 0.18f;
            g.magLen = 0.08f;
            g.scope = true;
            g.bigScope = true;
            g.stockLen = 0.3f;
            break;
        case Model::HeavySniper:
            g.recLen = 0.4f;
            g.recH = 0.1f;
            g.recW = 0.06f;
            g.barrel = 0.6f;
            g.barrelR = 0.016f;
            g.guard = 0.2f;
            g.magLen = 0.1f;
            g.scope = true;
            g.bigScope = true;
            g.bipod = true;
            g.muzzleBrake = true;
            g.stockLen = 0.3f;
            break;
        case Model::MachineGun:
            g.recLen = 0.36f;
            g.recH = 0.095f;
            g.recW = 0.06f;
            g.barrel = 0.42f;
            g.barrelR = 0.014f;
            g.guard = 0.18f;
            g.mag = Mag::Box;
            g.bipod = true;
            g.handle = true;
            break;
    }
    // There is no default case, so a new Model value without its own case would come out as the
    // plain Gun.
    arms(buildGun(b, g));
    return b.build();
}

}  // namespace

namespace {

// The lock is held while building, so two threads asking for the same mesh can't both make it; the
// second waits and gets the first one's. Entries are never removed, and callers share the mesh, so
// changing it changes it for all of them.
std::shared_ptr<eng::Mesh> cached(const WeaponDef& w, bool withArms) {
    static std::mutex lock;
    static std::map<std::pair<std::string, bool>, std::shared_ptr<eng::Mesh>> made;
    std::lock_guard<std::mutex> g(lock);
    // The key is the name, not the model: kitknife and newknife share Model::Knife but differ in
    // colour. A new key starts with an empty pointer, which is what triggers the build.
    auto& m = made[{w.name, withArms}];
    if (!m) m = build(w, withArms);
    return m;
}

}  // namespace

std::shared_ptr<eng::Mesh> weaponMesh(const WeaponDef& w) {
    return cached(w, true);
}

std::shared_ptr<eng::Mesh> weaponShape(const WeaponDef& w) {
    return cached(w, false);
}

// For the long guns y is the barrel's height, top * 0.35, rounded, and z is normally front +
// barrel + 0.02. The AssaultRifle gives 0.0375 * 0.35 = 0.013 and 0.15 + 0.34 + 0.02 = 0.51.
eng::Vector3 muzzlePoint(const WeaponDef& w) {
    switch (w.model) {
        case Model::Hands:
        case Model::Knife:
        case Model::Machete:
        case Model::Grenade:
            // Nothing here has a barrel, so a point a little ahead of the hand stands in.
            return {0, 0, 0.2f};
        case Model::Pistol:
            return {0, 0.03f, 0.2f};
        case Model::HeavyPistol:
            return {0, 0.03f, 0.26f};
        case Model::MachinePistol:
            return {0, 0.03f, 0.19f};
        case Model::Revolver:
            return {0, 0.025f, 0.19f};
        case Model::Smg:
            return {0, 0.013f, 0.26f};
        case Model::CompactSmg:
            return {0, 0.018f, 0.23f};
        case Model::Pdw:
            return {0, 0.016f, 0.24f};
        case Model::PumpShotgun:
            return {0, 0.013f, 0.55f};
        case Model::AutoShotgun:
            return {0, 0.015f, 0.46f};
        case Model::DoubleBarrel:
            return {0, 0.013f, 0.59f};
        case Model::AssaultRifle:
            return {0, 0.013f, 0.51f};
        case Model::Carbine:
            return {0, 0.013f, 0.43f};
        case Model::BattleRifle:
            return {0, 0.015f, 0.52f};
        case Model::Bullpup:
            return {0, 0.016f, 0.4f};
        case Model::Marksman:
            return {0, 0.013f, 0.63f};
        case Model::Sniper:
            return {0, 0.013f, 0.72f};
        case Model::HeavySniper:
            return {0, 0.018f, 0.82f};
        case Model::MachineGun:
            return {0, 0.017f, 0.62f};
    }
    return {0, 0, 0.3f};
}

// Built on the first call and shared after that. The colours repeat those of the fraggrenade row
// in the weapon table, so change both together to keep the thrown grenade like the held one.
std::shared_ptr<eng::Mesh> grenadeMesh() {
    static const std::shared_ptr<eng::Mesh> m = [] {
        MeshBuilder b("FragGrenade");
        buildGrenadeShape(b, Color::hex(0x4d5a32), Color::hex(0x9a9a80));
        return b.build();
    }();
    return m;
}

std::shared_ptr<eng::Mesh> muzzleFlashMesh() {
    static const std::shared_ptr<eng::Mesh> m = [] {
        MeshBuilder b("MuzzleFlash");
        const Color core = Color::hex(0xfff2b0), outer = Color::hex(0xff9a30);
        // A flat four-pointed star and a short cone, seen from behind and the side.
        for (int i = 0; i < 4; ++i) {
            // Each diamond is 0.14 long and has two points; turns of 0, 45, 90 and 135 degrees
            // spread them evenly round the circle.
            b.push({0, 0, 0}, Quaternion::euler(0, 0, 45.0f * static_cast<float>(i)));
            b.quadFacing({-0.012f, 0, 0}, {0, 0.07f, 0}, {0.012f, 0, 0}, {0, -0.07f, 0}, {0, 0, -1}, outer);
            b.pop();
        }
        // The cone is widest at the origin and closes to a point at z = 0.09, so it gives the
        // flash depth from the side, where the flat star is thin.
        b.push({0, 0, 0}, kAlongZ);
        b.cylinder({0, 0, 0}, 0.025f, 0.0f, 0.09f, 6, core);
        b.pop();
        return b.build();
    }();
    return m;
}

}  // namespace content::weapons
