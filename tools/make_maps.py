#!/usr/bin/env python3
"""Writes the six battle maps to assets/maps/map_<n>.json.

The layouts are laid out here by hand with a few helpers; only the ground
markers (enemy spawn points, patrol points, cans and crates) are spread by a
seeded farthest-point pick over the free ground, so re-running gives the same
files. `strike --validate-content` and the content tests then prove every
marker stands on walkable ground reachable from the player starts.

Usage: python3 tools/make_maps.py [output folder]
"""
import json
import math
import os
import random
import sys

MARGIN = 1.3       # free space kept around scenery for a ground marker
ENEMY_MARKERS = 16  # enough for ten alive at once plus the three nearest skipped, with spares


class Map:
    def __init__(self, variant, ident, title, size, palette, sky, boundary=5.0):
        self.d = {"id": ident, "title": title, "variant": variant, "size": list(size),
                  "boundaryHeight": boundary, "palette": palette, "sky": sky,
                  "pieces": [], "player": [], "enemy": [], "can": [], "crate": []}
        self.sx, self.sz = size
        self.blocked = []  # (cx, cz, hw, hd, yaw) footprints
        self.decks = []    # raised walkable tops: (cx, cz, hw, hd, yaw, top)

    # --- pieces -------------------------------------------------------------
    def piece(self, kind, pos, size, yaw=0, block=True, **extra):
        p = {"kind": kind, "pos": [round(v, 2) for v in pos], "size": [round(v, 2) for v in size]}
        if yaw:
            p["yaw"] = yaw
        p.update(extra)
        self.d["pieces"].append(p)
        if block:
            self.blocked.append((pos[0], pos[2], size[0] / 2, size[2] / 2, yaw))
        return p

    def box(self, x, z, w, h, d, color="wall", yaw=0, y=0):
        return self.piece("box", (x, y, z), (w, h, d), yaw, color=color)

    def building(self, x, z, w, h, d, doors, color="wall", roof="roof", yaw=0, has_roof=True):
        return self.piece("building", (x, 0, z), (w, h, d), yaw, color=color, roofColor=roof,
                          doors=[{"side": s, "offset": o, "width": wd} for (s, o, wd) in doors],
                          roof=has_roof)

    def platform(self, x, z, w, h, d, color="deck", yaw=0):
        self.decks.append((x, z, w / 2, d / 2, yaw, h))
        return self.piece("platform", (x, 0, z), (w, h, d), yaw, color=color)

    def ramp(self, x, z, w, h, length, yaw, color="ramp"):
        """Ramp whose foot is at (x, z) and which rises along `yaw` to height h."""
        a = math.radians(yaw)
        cx, cz = x + math.sin(a) * length / 2, z + math.cos(a) * length / 2
        return self.piece("ramp", (cx, 0, cz), (w, h, length), yaw, color=color)

    def deck_with_ramp(self, x, z, w, d, h, ramp_side, color="deck", ramp_color="ramp", ramp_w=2.4):
        """Raised deck centred at (x, z) with a ramp up to it on one side ('n', 'e', 's', 'w')."""
        self.platform(x, z, w, h, d, color)
        length = h / math.tan(math.radians(22))
        if ramp_side == "s":
            self.ramp(x, z - d / 2 - length, ramp_w, h, length, 0, ramp_color)
        elif ramp_side == "n":
            self.ramp(x, z + d / 2 + length, ramp_w, h, length, 180, ramp_color)
        elif ramp_side == "w":
            self.ramp(x - w / 2 - length, z, ramp_w, h, length, 90, ramp_color)
        else:
            self.ramp(x + w / 2 + length, z, ramp_w, h, length, 270, ramp_color)

    def wall(self, x0, z0, x1, z1, h=3.0, thick=0.4, color="wall"):
        self.d["pieces"].append({"kind": "wall", "pos": [x0, 0, z0], "to": [x1, 0, z1],
                                 "size": [thick, h, 1], "color": color})
        length = math.hypot(x1 - x0, z1 - z0)
        yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
        self.blocked.append(((x0 + x1) / 2, (z0 + z1) / 2, thick / 2, length / 2, yaw))

    def fence(self, x0, z0, x1, z1, color="fence"):
        self.d["pieces"].append({"kind": "fence", "pos": [x0, 0, z0], "to": [x1, 0, z1],
                                 "size": [0.15, 1.2, 1], "color": color})
        length = math.hypot(x1 - x0, z1 - z0)
        yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
        self.blocked.append(((x0 + x1) / 2, (z0 + z1) / 2, 0.1, length / 2, yaw))

    def prop(self, kind, x, z, w, h, d, yaw=0, color=None, y=0):
        extra = {"color": color} if color else {}
        return self.piece(kind, (x, y, z), (w, h, d), yaw, **extra)

    def tree(self, x, z, crown=3.0, h=6.0, color=None):
        extra = {"color": color} if color else {}
        self.d["pieces"].append({"kind": "tree", "pos": [x, 0, z], "size": [crown, h, crown], **extra})
        self.blocked.append((x, z, 0.4, 0.4, 0))

    # --- markers ------------------------------------------------------------
    def free(self, x, z, margin=MARGIN):
        if abs(x) > self.sx / 2 - 2.5 or abs(z) > self.sz / 2 - 2.5:
            return False
        for (cx, cz, hw, hd, yaw) in self.blocked:
            a = math.radians(yaw)
            dx, dz = x - cx, z - cz
            lx = dx * math.cos(a) - dz * math.sin(a)
            lz = dx * math.sin(a) + dz * math.cos(a)
            if abs(lx) < hw + margin and abs(lz) < hd + margin:
                return False
        return True

    def player(self, x, z, yaw=None):
        if yaw is None:
            yaw = round(math.degrees(math.atan2(-x, -z)))
        self.d["player"].append({"pos": [x, 0, z], "yaw": yaw})

    def enemy(self, pos, patrols, yaw=0):
        self.d["enemy"].append({"pos": [round(v, 2) for v in pos], "yaw": yaw,
                                "patrols": [[round(v, 2) for v in p] for p in patrols]})

    def spread(self, count, rng, avoid, min_gap, margin=MARGIN):
        """Farthest-point pick of free ground points, away from `avoid` points."""
        cands = []
        step = 1.5
        x = -self.sx / 2
        while x < self.sx / 2:
            z = -self.sz / 2
            while z < self.sz / 2:
                px, pz = x + rng.uniform(0, step), z + rng.uniform(0, step)
                if self.free(px, pz, margin):
                    cands.append((px, pz))
                z += step
            x += step
        chosen = []
        fixed = list(avoid)
        for _ in range(count):
            best, best_d = None, -1
            for c in cands:
                d = min((math.hypot(c[0] - p[0], c[1] - p[1]) for p in fixed + chosen), default=1e9)
                if d > best_d:
                    best, best_d = c, d
            if best is None or best_d < min_gap:
                break
            chosen.append(best)
        return chosen

    def patrol_for(self, x, z, rng):
        pts = []
        for _ in range(60):
            if len(pts) == 2:
                break
            a = rng.uniform(0, 2 * math.pi)
            r = rng.uniform(4, 9)
            px, pz = x + math.cos(a) * r, z + math.sin(a) * r
            if self.free(px, pz, 1.0) and all(math.hypot(px - q[0], pz - q[2]) > 3 for q in pts):
                pts.append([round(px, 2), 0, round(pz, 2)])
        return [[round(x, 2), 0, round(z, 2)]] + pts

    def finish(self, seed, deck_enemies=()):
        rng = random.Random(seed)
        players = [(p["pos"][0], p["pos"][2]) for p in self.d["player"]]
        for (pos, patrols) in deck_enemies:
            self.enemy(pos, patrols)
        ground = ENEMY_MARKERS - len(deck_enemies)
        for (x, z) in self.spread(ground, rng, players, 4.0):
            pts = self.patrol_for(x, z, rng)
            yaw = rng.choice([0, 90, 180, 270])
            self.enemy((x, 0, z), pts, yaw)
        taken = players + [(e["pos"][0], e["pos"][2]) for e in self.d["enemy"]]
        for (x, z) in self.spread(6, rng, taken, 3.0, margin=1.0):
            self.d["can"].append({"pos": [round(x, 2), 0, round(z, 2)], "yaw": rng.choice([0, 45, 90])})
            taken.append((x, z))
        for (x, z) in self.spread(6, rng, taken, 3.0, margin=1.0):
            self.d["crate"].append({"pos": [round(x, 2), 0, round(z, 2)], "yaw": rng.choice([0, 30, 90])})
        return self.d


def desert_town():
    m = Map(0, "desert_town", "Desert Town", (100, 90),
            {"ground": "#d9b77a", "wall": "#e6c893", "roof": "#b9794c", "boundary": "#b08d5c", "deck": "#a87a4a",
             "ramp": "#8f6a40", "accent": "#3d8ea6", "crate": "#9a6b3a", "metal": "#6d6a64", "sandbags": "#c2a46c",
             "foliage": "#5f8f3a", "trunk": "#7a5a36", "rock": "#b59c74", "fence": "#8a6a44", "cloth": "#b84a3a"},
            {"top": "#3f86d0", "horizon": "#f2dcb0", "ground": "#c9a46a", "fog": "#efd9b0", "fogStart": 45,
             "fogEnd": 170, "sunColor": "#fff0d0", "sunEuler": [55, -40, 0], "sunIntensity": 1.25,
             "ambient": "#8a7a66", "night": False})
    # Two rows of houses along a main street running east-west, a plaza in the middle.
    m.building(-34, 24, 12, 4, 10, [("s", 0, 2.2), ("e", 1, 2)])
    m.building(-18, 26, 10, 5, 9, [("s", -2, 2.2)], color="#dcb982")
    m.building(16, 25, 12, 4, 10, [("s", 2, 2.2), ("w", 0, 2)])
    m.building(34, 24, 10, 6, 12, [("s", 0, 2.4)], color="#d8ad78")
    m.building(-34, -24, 12, 4, 10, [("n", 0, 2.2)], color="#dcb982")
    m.building(-16, -26, 12, 5, 9, [("n", 2, 2.2), ("e", 0, 2)])
    m.building(18, -25, 10, 4, 10, [("n", 0, 2.2)])
    m.building(35, -24, 11, 5, 10, [("n", -1, 2.4), ("w", 2, 2)], color="#d8ad78")
    # Plaza: a well and market stalls.
    m.box(0, 0, 3, 1.0, 3, color="rock")
    for (x, z) in [(-7, 6), (7, 6), (-7, -6), (7, -6)]:
        m.box(x, z, 3.2, 1.1, 1.6, color="cloth")
    # Lookout deck with a ramp, north-west and south-east.
    m.deck_with_ramp(-4, 30, 8, 6, 2.6, "s")
    m.deck_with_ramp(4, -30, 8, 6, 2.6, "n")
    # Alley walls, sandbags, palms, crates.
    m.wall(-26, 12, -26, 18, 2.4)
    m.wall(26, -12, 26, -18, 2.4)
    m.wall(-44, 8, -38, 8, 2.2)
    m.wall(38, -8, 44, -8, 2.2)
    for (x, z, yaw) in [(-20, 8, 0), (20, -8, 0), (-12, -10, 90), (12, 10, 90), (0, 16, 0), (0, -16, 0)]:
        m.prop("sandbags", x, z, 3.2, 0.9, 0.9, yaw, "sandbags")
    for (x, z) in [(-44, 5), (44, 7), (-28, -6), (28, 6), (-8, -38), (8, 38), (-45, 38), (45, -38)]:
        m.tree(x, z, 3.5, 7, "foliage")
    for (x, z) in [(-40, 14), (40, -14), (-10, 14), (10, -14), (24, 14), (-24, -14)]:
        m.prop("crate", x, z, 1.4, 1.4, 1.4, 15, "crate")
    for (x, z) in [(-30, 4), (30, -4), (-46, -16), (46, 16)]:
        m.prop("barrel", x, z, 0.9, 1.2, 0.9, 0, "metal")
    m.player(-44, -2, 90)
    m.player(44, 0, 270)
    m.player(0, -40, 0)
    return m.finish(100, [((-4, 2.6, 31), [(-4, 2.6, 31), (-6.5, 2.6, 29), (-1.5, 2.6, 32)]),
                          ((4, 2.6, -31), [(4, 2.6, -31), (6.5, 2.6, -29), (1.5, 2.6, -32)])])


def dockyard():
    m = Map(1, "dockyard", "Dockyard", (110, 80),
            {"ground": "#8e8d88", "wall": "#9aa0a6", "roof": "#5b6770", "boundary": "#555a5e", "deck": "#6e5b45",
             "ramp": "#5e5040", "crate": "#8b6a3e", "metal": "#4a5560", "sandbags": "#9b8c6a", "fence": "#6a747c",
             "red": "#b23b2e", "blue": "#2f6fa8", "green": "#3c8a4a", "orange": "#d0862a", "water": "#1f5a7a",
             "yellow": "#d9b62b", "foliage": "#4f7a3a", "trunk": "#6b4f30", "rock": "#7d7b74"},
            {"top": "#5b8fc4", "horizon": "#c8d6de", "ground": "#6a6a66", "fog": "#bfcdd6", "fogStart": 35,
             "fogEnd": 150, "sunColor": "#fff6e6", "sunEuler": [40, 120, 0], "sunIntensity": 1.05,
             "ambient": "#6e7680", "night": False}, boundary=4)
    # Water beyond the north quay edge (outside the arena).
    m.piece("box", (0, -0.6, 52), (160, 0.5, 22), block=False, color="water")
    # Container rows make the lanes; some stacked two high.
    colours = ["red", "blue", "green", "orange", "yellow"]
    k = 0
    for row_z in (-22, -6, 12):
        for col_x in (-40, -26, -12, 6, 20, 34):
            if (row_z, col_x) in ((-6, -12), (12, 20)):
                continue  # gaps for cross lanes
            c = colours[k % len(colours)]
            m.prop("container", col_x, row_z, 6.1, 2.6, 2.5, 0, c)
            if k % 3 == 0:
                m.prop("container", col_x, row_z, 6.1, 2.6, 2.5, 0, colours[(k + 2) % 5], y=2.6)
            k += 1
    # A ramp onto one container row.
    m.ramp(-26, -14.35, 2.4, 2.6, 6.4, 180, "ramp")
    # Warehouse with wide doors, south-east.
    m.building(34, -32, 20, 7, 10, [("n", -4, 4), ("w", 0, 3)], color="wall", roof="roof")
    m.building(-36, -33, 14, 5, 8, [("n", 2, 3)], color="#a59a86", roof="roof")
    # Crane gantry legs and a quay-side deck.
    for x in (-4, 4):
        for z in (26, 32):
            m.box(x, z, 1, 9, 1, color="yellow")
    m.box(0, 29, 10, 1.2, 8, color="yellow", y=9)
    m.deck_with_ramp(-24, 30, 12, 5, 2.4, "s", "deck", "ramp")
    m.deck_with_ramp(24, 30, 12, 5, 2.4, "s", "deck", "ramp")
    for x in range(-48, 50, 8):
        m.prop("barrel", x, 37.5, 0.6, 0.7, 0.6, 0, "metal")  # bollards
    for (x, z) in [(-14, 22), (14, 22), (-48, 4), (48, -4), (0, -30), (-20, -34), (10, -14)]:
        m.prop("crate", x, z, 1.5, 1.5, 1.5, 20, "crate")
    for (x, z, yaw) in [(-30, 22, 0), (40, 20, 0), (-2, 3, 90), (46, -16, 90)]:
        m.prop("sandbags", x, z, 3.2, 0.9, 0.9, yaw, "sandbags")
    m.fence(-54, -26, -46, -26)
    m.fence(46, 8, 54, 8)
    m.player(-50, 0, 90)
    m.player(50, 2, 270)
    m.player(0, 36, 180)
    return m.finish(101, [((-24, 2.4, 31), [(-24, 2.4, 31), (-28.5, 2.4, 31), (-19.5, 2.4, 30.5)]),
                          ((24, 2.4, 31), [(24, 2.4, 31), (19.5, 2.4, 31), (28.5, 2.4, 30.5)]),
                          ((-26, 2.6, -22), [(-26, 2.6, -22), (-28.2, 2.6, -22), (-23.8, 2.6, -22)])])


def snowy_base():
    m = Map(2, "snowy_base", "Snowy Base", (90, 90),
            {"ground": "#e6ecf0", "wall": "#7b8a78", "roof": "#d9e2e6", "boundary": "#8d969c", "deck": "#6d6050",
             "ramp": "#5d5245", "crate": "#6f6a4a", "metal": "#5a636b", "sandbags": "#a7a58a", "fence": "#4f5a60",
             "foliage": "#2f5a44", "trunk": "#5a4330", "rock": "#9aa4aa", "tank": "#c9ced2", "concrete": "#a9b0b4"},
            {"top": "#7d9bb8", "horizon": "#e4ebf0", "ground": "#d0d8de", "fog": "#dde5ea", "fogStart": 25,
             "fogEnd": 110, "sunColor": "#f0f4ff", "sunEuler": [30, 60, 0], "sunIntensity": 1.3,
             "ambient": "#a2aebb", "night": False}, boundary=5)
    # Barracks in the centre around a parade yard.
    m.building(-14, 12, 16, 3.6, 7, [("s", -4, 2), ("s", 4, 2)])
    m.building(14, 12, 16, 3.6, 7, [("s", 0, 2), ("e", 0, 2)])
    m.building(-14, -12, 16, 3.6, 7, [("n", 3, 2)])
    m.building(16, -13, 12, 4.5, 10, [("n", -2, 2.4), ("w", 2, 2)], color="#6a7a6a")
    # Inner concrete walls with gaps.
    m.wall(-30, -30, -30, -8, 2.8, 0.5, "concrete")
    m.wall(-30, 8, -30, 30, 2.8, 0.5, "concrete")
    m.wall(30, -30, 30, -8, 2.8, 0.5, "concrete")
    m.wall(30, 8, 30, 30, 2.8, 0.5, "concrete")
    # Watchtowers with ramps at two corners.
    m.deck_with_ramp(-36, 36, 6, 6, 3.0, "e")
    m.deck_with_ramp(36, -36, 6, 6, 3.0, "w")
    # Fuel tanks and generators.
    m.prop("tank", 38, 26, 5, 4, 5, 0, "tank")
    m.prop("tank", 38, 16, 5, 4, 5, 0, "tank")
    m.prop("box", -38, -24, 3, 2, 2, 0, "metal")
    for (x, z, yaw) in [(0, 0, 0), (0, 26, 90), (0, -26, 90), (-22, 0, 90), (22, 0, 90)]:
        m.prop("sandbags", x, z, 3.4, 0.9, 0.9, yaw, "sandbags")
    for (x, z) in [(-40, 4), (-42, -8), (-20, 38), (-8, 40), (22, 40), (40, 2), (42, -12), (-4, -40), (12, -40),
                   (-24, -40)]:
        m.tree(x, z, 3.0, 7.5, "foliage")
    for (x, z) in [(-36, 18), (24, 30), (-8, -34), (36, -20)]:
        m.prop("rock", x, z, 2.4, 1.6, 2.0, 30, "rock")
    for (x, z) in [(6, 20), (-6, -20), (-24, 24), (24, -24), (8, -4)]:
        m.prop("crate", x, z, 1.3, 1.3, 1.3, 10, "crate")
    m.player(-40, -40, 45)
    m.player(40, 40, 225)
    return m.finish(102, [((-36, 3.0, 36), [(-36, 3.0, 36), (-37.5, 3.0, 34.5), (-34.5, 3.0, 37.5)]),
                          ((36, 3.0, -36), [(36, 3.0, -36), (37.5, 3.0, -34.5), (34.5, 3.0, -37.5)])])


def ruined_city():
    m = Map(3, "ruined_city", "Ruined City Block", (100, 100),
            {"ground": "#5a5856", "wall": "#9c8f80", "roof": "#6e665e", "boundary": "#6a625a", "deck": "#7d7468",
             "ramp": "#857a6c", "crate": "#7b5e3e", "metal": "#4b4f55", "sandbags": "#8f8466", "fence": "#55595e",
             "rock": "#8c857c", "car": "#6a3b30", "street": "#3f3f42", "foliage": "#556b3a", "trunk": "#4e3c2a",
             "brick": "#9a5a44"},
            {"top": "#6d7a86", "horizon": "#c2b8a8", "ground": "#6a6258", "fog": "#b8ada0", "fogStart": 20,
             "fogEnd": 120, "sunColor": "#ffe0c0", "sunEuler": [35, -70, 0], "sunIntensity": 0.95,
             "ambient": "#6e6862", "night": False})
    # Streets (flat, drawn darker) crossing in the middle.
    m.piece("box", (0, -0.02, 0), (100, 0.04, 10), block=False, color="street")
    m.piece("box", (0, -0.02, 0), (10, 0.04, 100), block=False, color="street")
    # Four blocks of ruined buildings (no roofs, broken walls).
    m.building(-28, 28, 20, 6, 16, [("s", -4, 2.6), ("e", 3, 2.4), ("s", 5, 3)], color="brick", has_roof=False)
    m.building(28, 28, 18, 8, 14, [("s", 0, 3), ("w", -3, 2.4)], has_roof=False)
    m.building(-28, -28, 18, 7, 16, [("n", 3, 3), ("e", -2, 2.4), ("n", -5, 2.2)], has_roof=False)
    # Its north door opens onto the foot of the ramp inside (as in the north-west ruin).
    m.building(28, -28, 20, 5, 16, [("n", 2, 2.6), ("w", 4, 2.4)], color="brick", has_roof=False)
    # Inside two ruins a collapsed floor slab makes a ramp up to a first-floor deck.
    m.deck_with_ramp(-31, 31, 10, 6, 2.8, "s", "deck", "ramp")
    m.deck_with_ramp(30, -31, 10, 6, 2.8, "n", "deck", "ramp")
    # Burnt cars, concrete barriers, rubble.
    for (x, z, yaw) in [(-14, 3, 80), (16, -2, 100), (2, 22, 10), (-3, -20, 170), (40, 2, 95), (-40, -3, 85)]:
        m.prop("box", x, z, 1.9, 1.4, 4.2, yaw, "car")
    for (x, z, yaw) in [(-8, 8, 0), (8, -8, 0), (8, 12, 90), (-8, -12, 90), (-20, -8, 0), (20, 8, 0)]:
        m.prop("box", x, z, 3.0, 1.0, 0.6, yaw, "rock")
    for (x, z) in [(-44, 14), (44, -14), (14, 44), (-14, -44), (0, 40), (-42, 42), (42, 42), (-42, -42)]:
        m.prop("rock", x, z, 3.0, 1.4, 2.4, 25, "rock")
    for (x, z) in [(-12, 44), (12, -44), (46, 20), (-46, -20)]:
        m.tree(x, z, 2.6, 5, "foliage")
    for (x, z) in [(-16, 14), (16, -14), (46, 30), (-46, -30)]:
        m.prop("crate", x, z, 1.3, 1.3, 1.3, 5, "crate")
    m.player(-2, -46, 0)
    m.player(2, 46, 180)
    m.player(-46, 2, 90)
    return m.finish(103, [((-31, 2.8, 32), [(-31, 2.8, 32), (-34.5, 2.8, 32.5), (-27.5, 2.8, 31.5)]),
                          ((30, 2.8, -32), [(30, 2.8, -32), (33.5, 2.8, -32.5), (26.5, 2.8, -31.5)])])


def forest_camp():
    m = Map(4, "forest_camp", "Forest Camp", (110, 110),
            {"ground": "#557d3c", "wall": "#7a5c3a", "roof": "#5b4630", "boundary": "#3f5a2e", "deck": "#8a6a44",
             "ramp": "#7a5c3a", "crate": "#8b6a3e", "metal": "#55606a", "sandbags": "#9b8c62", "fence": "#6b4e30",
             "foliage": "#2f6a30", "foliage2": "#3f7f34", "trunk": "#5a3f26", "rock": "#8b8f86", "tent": "#8f8a5a",
             "dirt": "#7a6642"},
            {"top": "#5f95c8", "horizon": "#cfe0d0", "ground": "#4a6a36", "fog": "#b9cdb8", "fogStart": 30,
             "fogEnd": 130, "sunColor": "#fff2d6", "sunEuler": [60, 20, 0], "sunIntensity": 1.1,
             "ambient": "#5e7060", "night": False}, boundary=4)
    # Camp clearing in the middle: dirt, tents, a cabin, a log fence.
    m.piece("box", (0, -0.02, 0), (40, 0.04, 34), block=False, color="dirt")
    m.building(-10, 8, 8, 3.2, 6, [("s", 0, 2)], color="wall", roof="roof")
    m.building(12, -6, 10, 3.4, 7, [("w", 0, 2), ("n", 2, 2)], color="wall", roof="roof")
    for (x, z, yaw) in [(8, 10, 0), (-12, -8, 90), (0, -12, 0), (-2, 12, 0)]:
        m.prop("box", x, z, 3.2, 1.8, 3.0, yaw, "tent")
    m.box(0, 0, 2, 0.5, 2, color="rock")  # fire pit
    m.fence(-20, 17, -6, 17)
    m.fence(6, 17, 20, 17)
    m.fence(-20, -17, -6, -17)
    m.fence(6, -17, 20, -17)
    # Wooden watch platforms.
    m.deck_with_ramp(-30, 30, 6, 6, 3.0, "s")
    m.deck_with_ramp(32, -28, 6, 6, 3.0, "n")
    # The forest: groves around the clearing, leaving paths.
    rng = random.Random(44)
    placed = 0
    while placed < 70:
        x, z = rng.uniform(-52, 52), rng.uniform(-52, 52)
        if abs(x) < 24 and abs(z) < 20:
            continue
        if abs(x) < 4 or abs(z) < 4:  # the two trails
            continue
        if not m.free(x, z, 2.2):
            continue
        m.tree(round(x, 1), round(z, 1), round(rng.uniform(3, 4.5), 1), round(rng.uniform(6, 10), 1),
               rng.choice(["foliage", "foliage2"]))
        placed += 1
    for (x, z) in [(-40, -10), (38, 12), (-16, 40), (18, -42), (44, 44), (-44, -44)]:
        if m.free(x, z, 1.5):
            m.prop("rock", x, z, 3.2, 1.8, 2.6, 40, "rock")
    for (x, z) in [(-16, 2), (18, 4), (4, -16)]:
        m.prop("crate", x, z, 1.3, 1.3, 1.3, 20, "crate")
    for (x, z, yaw) in [(-22, 0, 90), (22, 0, 90)]:
        m.prop("sandbags", x, z, 3.2, 0.9, 0.9, yaw, "sandbags")
    m.player(0, -50, 0)
    m.player(0, 50, 180)
    m.player(-50, 0, 90)
    return m.finish(104, [((-30, 3.0, 31), [(-30, 3.0, 31), (-31.5, 3.0, 29.5), (-28.5, 3.0, 32)]),
                          ((32, 3.0, -29), [(32, 3.0, -29), (33.5, 3.0, -30), (30.5, 3.0, -27.5)])])


def night_yard():
    m = Map(5, "night_yard", "Night Industrial Yard", (100, 90),
            {"ground": "#3a3d42", "wall": "#5d646c", "roof": "#3f454c", "boundary": "#30343a", "deck": "#5a5f52",
             "ramp": "#4e5248", "crate": "#6a5436", "metal": "#6a737c", "sandbags": "#6d6650", "fence": "#5a626a",
             "tank": "#8a949c", "pipe": "#a07a3a", "yellow": "#c9a227", "container": "#2f5f7f", "red": "#8a3a30",
             "foliage": "#2a4a30", "trunk": "#3f3024", "rock": "#5e6166", "light": "#ffe9a8"},
            {"top": "#0b1326", "horizon": "#26324a", "ground": "#15181e", "fog": "#1d2638", "fogStart": 18,
             "fogEnd": 90, "sunColor": "#9fb4ff", "sunEuler": [50, 150, 0], "sunIntensity": 0.45,
             "ambient": "#2e3646", "night": True})
    # Two big warehouses and a control building.
    m.building(-28, 24, 22, 8, 14, [("s", -5, 4), ("e", 0, 2.4)])
    m.building(26, -24, 22, 8, 14, [("n", 5, 4), ("w", 0, 2.4)])
    m.building(30, 26, 10, 5, 8, [("s", 0, 2.2), ("w", 1, 2)], color="red")
    # Tank farm, pipe racks (overhead, on legs), a catwalk deck with a ramp.
    for (x, z) in [(-34, -18), (-26, -28), (-38, -32)]:
        m.prop("tank", x, z, 6, 5, 6, 0, "tank")
    for x in (-8, 0, 8):
        for z in (-2, 4):
            m.box(x, z, 0.5, 3.4, 0.5, color="metal")
    m.box(0, 1, 18, 0.8, 7, color="pipe", y=3.4)
    m.deck_with_ramp(-6, -30, 12, 5, 3.0, "n", "deck", "ramp")
    m.deck_with_ramp(8, 30, 10, 5, 3.0, "s", "deck", "ramp")
    for (x, z, yaw) in [(-12, 12, 90), (14, -8, 0), (44, 6, 90), (-44, -4, 0)]:
        m.prop("container", x, z, 6.1, 2.6, 2.5, yaw, "container")
    for (x, z) in [(-20, 6), (20, -4), (40, -40), (-42, 40), (-16, -12), (16, 12)]:
        m.prop("crate", x, z, 1.4, 1.4, 1.4, 10, "crate")
    for (x, z) in [(-46, 10), (46, -10), (-10, -42), (10, 42), (0, -14), (0, 16), (-46, -40), (46, 40)]:
        m.prop("lamp", x, z, 0.3, 6, 0.3, 0, "metal")
    for (x, z, yaw) in [(-4, 16, 0), (4, -16, 0), (34, 6, 90), (-34, -2, 90)]:
        m.prop("sandbags", x, z, 3.2, 0.9, 0.9, yaw, "sandbags")
    m.fence(-48, 30, -40, 30)
    m.fence(40, -30, 48, -30)
    m.player(-46, 0, 90)
    m.player(46, 0, 270)
    m.player(0, 40, 180)
    return m.finish(105, [((-6, 3.0, -31), [(-6, 3.0, -31), (-10.5, 3.0, -31), (-1.5, 3.0, -30.5)]),
                          ((8, 3.0, 31), [(8, 3.0, 31), (4.5, 3.0, 31), (11.5, 3.0, 30.5)])])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "maps")
    os.makedirs(out, exist_ok=True)
    for i, make in enumerate([desert_town, dockyard, snowy_base, ruined_city, forest_camp, night_yard]):
        d = make()
        with open(os.path.join(out, "map_%d.json" % i), "w") as f:
            json.dump(d, f, indent=1)
            f.write("\n")
        print("map_%d: %s, %d pieces, %d enemy markers, %d cans, %d crates" % (
            i, d["title"], len(d["pieces"]), len(d["enemy"]), len(d["can"]), len(d["crate"])))


if __name__ == "__main__":
    main()
