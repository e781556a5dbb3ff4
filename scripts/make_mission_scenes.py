#!/usr/bin/env python3
"""Writes the two mission scenes, content/scenes/game_play.json and content/scenes/city.json.

The player rig, the ground and the tower come from the Enemy Range; the missions are described in
the tables below (docs/missions.md explains the progression). Run from the repository root and
commit the JSON it writes.
"""
import copy
import json

RANGE = json.load(open("content/scenes/enemy_range.json"))
BY = {o["name"]: o for o in RANGE["objects"]}


def box(name, pos, size, color, collide=True):
    comps = [{"type": "Shape", "primitive": "box", "size": size, "color": color}]
    if collide:
        comps.append({"type": "BoxCollider", "size": size})
    return {"name": name, "position": pos, "components": comps}


def path(name, points):
    return {"name": name, "components": [{"type": "WaypointPath", "smooth": True}],
            "children": [{"name": "W%d" % i, "position": p} for i, p in enumerate(points)]}


def rect(amin, amax, pivot, size):
    return {"type": "UiRect", "anchorMin": amin, "anchorMax": amax, "pivot": pivot, "size": size}


def label(text, size=24, color="#ffffff"):
    return {"type": "Label", "text": text, "fontSize": size, "alignment": "center", "color": color}


def button(name, pos, text, op, width=200, target=("GameController", "GameController"), extra=()):
    return {"name": name, "position": pos,
            "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [width, 56]),
                           {"type": "Button", "onClick": [{"target": target[0], "type": target[1], "op": op}]}]
                          + list(extra),
            "children": [{"name": "Text", "components": [label(text, 24)]}]}


def window(name, title, color, buttons, extra=()):
    children = [{"name": "Title", "position": [0, -130, 0],
                 "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [460, 60]), label(title, 40)]}]
    children += list(extra)
    for i, (bname, text, op, *more) in enumerate(buttons):
        children.append(button(bname, [0, 70 * i - 35 * (len(buttons) - 1) + 40 + 30 * len(extra), 0], text, op,
                               200, *more))
    return {"name": name, "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [520, 200 + 70 * len(buttons) + 60 * len(extra)]),
                                          {"type": "Image", "color": color}],
            "children": children}


PLAY_CONTROLS = ("ChangeButton", "ReloadButton", "FireButton")
PLAY_CONTROLS_AT = "Canvas/GamePlay/Paused/"


def interface(play_controls):
    score = lambda name, y, caption: {
        "name": name + " Row", "position": [0, y, 0],
        "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [460, 40])],
        "children": [{"name": "Caption", "position": [-90, 0, 0],
                      "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [240, 40]), label(caption, 26)]},
                     {"name": name, "position": [110, 0, 0],
                      "components": [rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [160, 40]), label("0", 28, "#ffe08a")]}]}
    return [
        # The pause button sits in "Paused", which the controller hides with the play interface, so it
        # is gone behind the outcome windows (a pause there would undo the mission's credit on Replay).
        # The play controls go with it: inert in the windows, and the Fb rectangle shown there takes
        # the bottom-right corner where the fire button is.
        {"name": "GamePlay", "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0])],
         "children": [{"name": "Paused",
                       "components": [rect([0, 0], [1, 1], [0.5, 0.5], [0, 0])],
                       "children": [{"name": "PauseButton", "position": [340, 24, 0],
                                     "components": [rect([0, 0], [0, 0], [0, 0], [120, 52]),
                                                    {"type": "Button", "onClick": [{"target": "GameController", "type": "GameController", "op": "Paused"}]},
                                                    {"type": "ButtonShortcut", "actions": ["pause"]}],
                                     "children": [{"name": "Text", "components": [label("Pause", 22)]}]},
                                    {"name": "Icon", "position": [476, 24, 0],
                                     "components": [rect([0, 0], [0, 0], [0, 0], [52, 52]), label("II", 28)]}]
                       + play_controls}]},
        {"name": "Timer", "position": [0, 24, 0],
         "components": [rect([0.5, 0], [0.5, 0], [0.5, 0], [160, 52]), {"type": "Image", "color": "#00000080"}],
         "children": [{"name": "Text", "components": [label("0", 30)]}]},
        window("Pause", "Paused", "#1c2430e6",
               [("Resume", "Resume", "Resume", ("GameController", "GameController"),
                 [{"type": "ButtonShortcut", "actions": ["pause", "back"]}]),
                ("Replay", "Replay", "Replay"),
                ("Settings", "Settings", "Open", ("Canvas/SettingsPanel", "SettingsScreen")), ("Home", "Home", "Home")]),
        window("Success", "Mission complete", "#1d3a24e6",
               [("Next", "Next", "Next"), ("Replay", "Replay", "Replay"), ("Home", "Home", "Home")],
               [score("textOS", -80, "Mission points"), score("textTS", -40, "Credit")]),
        window("Failed", "Mission failed", "#3a1d1de6",
               [("Revive", "No video ready", "Watch", ("GameController", "RewardedRevival")), ("Replay", "Replay", "Replay"),
                ("Levels", "Levels", "Levels"), ("Home", "Home", "Home")]),
    ]


def touch_layout(canvas):
    """The play controls for a touch screen: shown while a finger is used, faded for the mouse, keys and
    gamepad; the zoom slider fills as the scope zooms in (its value stays the field of view)."""
    for c in canvas["children"]:
        if c.get("name") == "ZoomSlider":
            next(k for k in c["components"] if k["type"] == "Slider")["inverted"] = True
    return {"name": "TouchControls",
            "components": [{"type": "TouchControls",
                            "controls": ["Canvas/ZoomSlider"] + ["Canvas/%s" % c for c in PLAY_CONTROLS]}]}


def soldier(name, pos, route=None, speed=1.5, run=False, start=0):
    o = {"template": "EnemySoldier", "name": "Soldier " + name, "position": pos}
    if route:
        o["components"] = [{"type": "PathFollower", "path": "Paths/" + route, "loopType": "none", "speed": speed,
                            "turnRate": 240, "followGround": False}]
        if start:
            o["components"][0]["startWaypoint"] = start
    if run:
        o["overrides"] = {"": {"StateMachine": {"initialState": "Run"}}}
    return o


def wanderer(name, pos):
    return {"template": "WanderingSoldier", "name": "Soldier " + name, "position": pos}


def nav(name, pos, speed=2.6):
    return {"template": "EnemySoldier", "name": "Soldier " + name, "position": pos,
            "components": [{"type": "NavAgent", "speed": speed, "radius": 0.45, "acceleration": 6},
                           {"type": "DestinationController", "target": "Base Gate"}]}


def tank(name, pos, route, speed=2.5):
    return {"template": "EnemyTank", "name": "Tank " + name, "position": pos,
            "components": [{"type": "PathFollower", "path": "Paths/" + route, "loopType": "none", "speed": speed,
                            "turnRate": 60}]}


def heli(pos):
    return {"template": "EnemyHeli", "name": "Heli", "position": pos}


def level(i, enemies):
    has_heli = any(e.get("template") == "EnemyHeli" for e in enemies)
    children = list(enemies)
    if has_heli:
        children.append({"template": "FailureTrigger", "name": "Failure Trigger", "position": [0, 20, 0]})
    return {"name": "Level %d" % (i + 1), "active": False, "children": children}


def carry_owned_guns(player):
    """The standard sniper and the store's three weapons under the gun handler; OwnedGuns keeps only
    those the player has bought (the assault rifle stays in the ranges)."""
    view = next(c for c in player["children"] if c["name"] == "FPSCamera")
    rig = next(c for c in view["children"] if c["name"] == "GunCamera")
    by = {g["template"]: g for g in rig["children"]}
    rifle = by["SniperRifle"]["position"]
    # The launcher starts inactive, as it is not the gun the handler starts with: the zoom slider's
    # launcher test at creation must not find it, or the sniper's scope is held at the launcher's zoom.
    launcher = dict(by["RocketLauncher"], active=False)
    rig["children"] = [by["SniperRifle"], {"template": "RogHunter", "name": "Rog Hunter", "position": rifle},
                       {"template": "DragonSniper", "name": "Dragon Sniper", "position": rifle}, launcher]
    at = "Player/FPSCamera/GunCamera/"
    handler = next(c for c in player["components"] if c["type"] == "GunHandler")
    handler["guns"] = [at + "Sniper Rifle", at + "Rog Hunter", at + "Dragon Sniper", at + "Hands+RPG(fbx)"]
    player["components"].append({"type": "OwnedGuns", "ASniper": at + "Rog Hunter",
                                 "DragonSniper": at + "Dragon Sniper", "RocketLancher": at + "Hands+RPG(fbx)"})
    return player


def scene(name, limit, scenery, paths, missions, ground_color):
    objs = []
    g = copy.deepcopy(BY["Ground"])
    g["components"][0]["color"] = ground_color
    objs.append(g)
    objs += scenery
    objs.append(copy.deepcopy(BY["Watch Tower"]))
    objs.append({"name": "Base Gate", "position": [0, 0, 8],
                 "components": [{"type": "Shape", "primitive": "cylinder", "size": [0.6, 0.05, 0.6], "color": "#b03a2e"}]})
    objs.append({"name": "Paths", "children": [path(n, p) for n, p in paths]})
    objs.append({"name": "Levels", "children": [level(i, m) for i, m in enumerate(missions)]})
    objs.append(carry_owned_guns(copy.deepcopy(BY["Player"])))
    objs.append(copy.deepcopy(BY["ActionCamera"]))
    objs.append(copy.deepcopy(BY["HelpPanel"]))
    canvas = copy.deepcopy(BY["Canvas"])
    controls = [c for c in canvas["children"] if c["name"] in PLAY_CONTROLS]
    canvas["children"] = [c for c in canvas["children"] if c["name"] not in PLAY_CONTROLS]
    canvas["children"] += interface(controls)
    # Last, so it draws over the windows; the pause window's Settings button opens it.
    canvas["children"].append({"template": "SettingsPanel", "active": False})
    objs.append(canvas)
    objs.append(touch_layout(canvas))
    objs.append({"name": "GameController",
                 "components": [{"type": "AudioSource", "clip": "click"},
                                {"type": "GameController", "timerToClear": limit,
                                 "levels": ["Levels/Level %d" % (i + 1) for i in range(len(missions))]},
                                {"type": "RewardedRevival", "button": "Canvas/Failed/Revive"}]})
    # References to the play controls follow them into "Paused".
    text = json.dumps({"name": name, "objects": objs})
    for c in PLAY_CONTROLS:
        text = text.replace('"Canvas/%s"' % c, '"%s%s"' % (PLAY_CONTROLS_AT, c))
    return json.loads(text)


# ---- base missions: a border valley in front of the tower, the base camp behind it
BASE_PATHS = [
    ("West", [[-60, 0, -300], [-45, 0, -200], [-25, 0, -110], [-8, 0, -40], [-2, 0, -6]]),
    ("Centre", [[0, 0, -340], [10, 0, -230], [4, 0, -130], [2, 0, -50], [0, 0, -6]]),
    ("East", [[70, 0, -300], [50, 0, -210], [30, 0, -120], [10, 0, -40], [3, 0, -6]]),
    ("Road", [[-20, 0, -420], [-10, 0, -300], [5, 0, -180], [5, 0, -80], [0, 0, -8]]),
]
BASE_SCENERY = [copy.deepcopy(BY[n]) for n in ("HillWest", "HillEast", "HillFar")] + [
    box("Wall West", [-25, 1.5, -110], [24, 3, 1.2], "#7d6e55"),
    box("Wall East", [28, 1.5, -150], [20, 3, 1.2], "#7d6e55"),
    box("Bunker", [40, 1.5, -60], [8, 3, 6], "#6d6a5e"),
    box("Camp Tent A", [-12, 1.5, 30], [8, 3, 6], "#5d6b3a", False),
    box("Camp Tent B", [12, 1.5, 34], [8, 3, 6], "#5d6b3a", False),
    box("Camp Fence", [0, 1, 48], [60, 2, 0.4], "#6f5b3e", False),
]
BASE = [
    [soldier("1", [-60, 0, -300], "West", 1.0), soldier("2", [0, 0, -340], "Centre", 1.0),
     soldier("3", [70, 0, -300], "East", 1.0)],
    [soldier("1", [-60, 0, -300], "West", 1.3), soldier("2", [0, 0, -340], "Centre", 1.3),
     wanderer("W1", [-40, 0, -220]), wanderer("W2", [45, 0, -240])],
    [soldier("1", [-60, 0, -300], "West", 2.6, True), soldier("2", [0, 0, -340], "Centre", 2.6, True),
     soldier("3", [70, 0, -300], "East", 2.6, True), wanderer("W1", [-30, 0, -200]), wanderer("W2", [30, 0, -260])],
    [tank("1", [-20, 0, -420], "Road", 2.0), tank("2", [0, 0, -340], "Centre", 2.2),
     soldier("1", [-60, 0, -300], "West", 1.6), soldier("2", [70, 0, -300], "East", 1.6)],
    [tank("1", [-20, 0, -420], "Road", 2.4), tank("2", [70, 0, -300], "East", 2.4),
     soldier("1", [-60, 0, -300], "West", 2.6, True), soldier("2", [0, 0, -340], "Centre", 2.6, True),
     wanderer("W1", [-50, 0, -180]), wanderer("W2", [50, 0, -200])],
    [heli([-140, 2, -420]), soldier("1", [-60, 0, -300], "West", 2.0), soldier("2", [0, 0, -340], "Centre", 2.0),
     soldier("3", [70, 0, -300], "East", 2.0), wanderer("W1", [20, 0, -230])],
    [heli([-140, 2, -420]), tank("1", [-20, 0, -420], "Road", 2.4)]
    + [soldier(str(i + 1), p, r, 2.4, True) for i, (p, r) in enumerate(
        [([-60, 0, -300], "West"), ([0, 0, -340], "Centre"), ([70, 0, -300], "East")])]
    + [wanderer("W%d" % i, [-60 + 30 * i, 0, -240]) for i in range(1, 4)] + [nav("N1", [-12, 0, -190])],
    [tank("1", [-20, 0, -420], "Road", 2.6), tank("2", [0, 0, -340], "Centre", 2.6)]
    + [soldier(str(i + 1), p, r, 2.8, True) for i, (p, r) in enumerate(
        [([-60, 0, -300], "West"), ([70, 0, -300], "East"), ([-45, 0, -200], "West")])]
    + [wanderer("W%d" % i, [-80 + 35 * i, 0, -250]) for i in range(1, 4)] + [nav("N1", [-12, 0, -190]),
                                                                             nav("N2", [15, 0, -210])],
    [heli([-140, 2, -420]), heli([150, 2, -400]), tank("1", [-20, 0, -420], "Road", 2.8)]
    + [soldier(str(i + 1), p, r, 3.0, True) for i, (p, r) in enumerate(
        [([-60, 0, -300], "West"), ([0, 0, -340], "Centre"), ([70, 0, -300], "East")])]
    + [wanderer("W%d" % i, [-80 + 35 * i, 0, -250]) for i in range(1, 4)] + [nav("N1", [-12, 0, -190], 3.0),
                                                                             nav("N2", [15, 0, -210], 3.0)],
    [heli([-140, 2, -420]), tank("1", [-20, 0, -420], "Road", 3.0), tank("2", [70, 0, -300], "East", 3.0)]
    + [soldier(str(i + 1), p, r, 3.2, True) for i, (p, r) in enumerate(
        [([-60, 0, -300], "West"), ([0, 0, -340], "Centre"), ([70, 0, -300], "East"), ([10, 0, -230], "Centre")])]
    + [wanderer("W%d" % i, [-90 + 30 * i, 0, -250]) for i in range(1, 5)] + [nav("N%d" % i, [-30 + 20 * i, 0, -200], 3.2)
                                                                             for i in range(1, 4)],
    [heli([-140, 2, -420]), heli([150, 2, -400]), tank("1", [-20, 0, -420], "Road", 3.2),
     tank("2", [0, 0, -340], "Centre", 3.2)]
    + [soldier(str(i + 1), p, r, 3.4, True) for i, (p, r) in enumerate(
        [([-60, 0, -300], "West"), ([70, 0, -300], "East"), ([-45, 0, -200], "West"), ([50, 0, -210], "East")])]
    + [wanderer("W%d" % i, [-90 + 30 * i, 0, -250]) for i in range(1, 6)] + [nav("N%d" % i, [-40 + 20 * i, 0, -200], 3.4)
                                                                             for i in range(1, 4)],
]

# ---- city missions: streets between blocks, rooftops, a plaza in front of the tower
CITY_PATHS = [
    ("Main Street", [[0, 0, -360], [0, 0, -250], [0, 0, -150], [0, 0, -60], [0, 0, -6]]),
    ("West Street", [[-60, 0, -320], [-60, 0, -200], [-40, 0, -90], [-10, 0, -30], [-2, 0, -6]]),
    ("East Street", [[60, 0, -320], [60, 0, -200], [40, 0, -90], [10, 0, -30], [2, 0, -6]]),
    ("Avenue", [[-120, 0, -150], [-60, 0, -150], [0, 0, -120], [0, 0, -50], [0, 0, -8]]),
]
CITY_SCENERY = []
for row in range(4):
    for col, x in enumerate((-95, -30, 30, 95)):
        h = 10 + 6 * ((row + col) % 3)
        CITY_SCENERY.append(box("Block %d%d" % (row, col), [x, h / 2, -100 - 80 * row], [40, h, 50],
                                ["#8a8f99", "#9c8f80", "#7f8a8c"][(row + col) % 3]))
CITY_SCENERY.append(box("Plaza", [0, 0.05, -40], [60, 0.1, 40], "#b5ab98", False))
CITY_SCENERY.append(box("Fountain", [0, 0.6, -40], [6, 1.2, 6], "#9fb8c4"))
ROOF = lambda name, x, z, h: wanderer(name, [x, h, z])
# The side streets lie behind the first row of blocks: in the first two missions their walkers start
# half way down, so they come into sight while the time is young.
CITY = [
    [soldier("1", [0, 0, -360], "Main Street", 1.0), soldier("2", [-60, 0, -200], "West Street", 1.0, start=1),
     soldier("3", [60, 0, -200], "East Street", 1.0, start=1)],
    [soldier("1", [0, 0, -360], "Main Street", 1.3), soldier("2", [60, 0, -200], "East Street", 1.3, start=1),
     wanderer("W1", [-20, 0, -40]), wanderer("W2", [20, 0, -60])],
    [soldier("1", [0, 0, -360], "Main Street", 2.6, True), soldier("2", [-60, 0, -320], "West Street", 2.6, True),
     soldier("3", [60, 0, -320], "East Street", 2.6, True), wanderer("W1", [-15, 0, -45]), wanderer("W2", [15, 0, -35])],
    [tank("1", [0, 0, -360], "Main Street", 2.0), tank("2", [-120, 0, -150], "Avenue", 2.2),
     soldier("1", [-60, 0, -320], "West Street", 1.6), soldier("2", [60, 0, -320], "East Street", 1.6)],
    [tank("1", [0, 0, -360], "Main Street", 2.4), tank("2", [-120, 0, -150], "Avenue", 2.4),
     soldier("1", [-60, 0, -320], "West Street", 2.6, True), soldier("2", [60, 0, -320], "East Street", 2.6, True),
     wanderer("W1", [-20, 0, -45]), wanderer("W2", [20, 0, -35])],
    [heli([-140, 2, -420]), soldier("1", [0, 0, -360], "Main Street", 2.0),
     soldier("2", [-60, 0, -320], "West Street", 2.0), soldier("3", [60, 0, -320], "East Street", 2.0),
     wanderer("W1", [10, 0, -50])],
]
for n, (helis, tanks, runners, wanderers, navs, speed) in enumerate(
        [(1, 1, 3, 3, 1, 2.4), (0, 2, 3, 3, 2, 2.8), (2, 1, 3, 3, 2, 3.0), (1, 2, 4, 4, 3, 3.2), (2, 2, 4, 5, 3, 3.4)]):
    streets = [([0, 0, -360], "Main Street"), ([-60, 0, -320], "West Street"), ([60, 0, -320], "East Street"),
               ([-120, 0, -150], "Avenue")]
    m = [heli([-140 + 290 * i, 2, -420 + 20 * i]) for i in range(helis)]
    m += [tank(str(i + 1), streets[(i * 3) % 4][0], streets[(i * 3) % 4][1], speed) for i in range(tanks)]
    m += [soldier(str(i + 1), streets[i % 4][0], streets[i % 4][1], speed + 0.2, True) for i in range(runners)]
    m += [wanderer("W%d" % (i + 1), [-25 + 12 * i, 0, -30 - 8 * i]) for i in range(wanderers)]
    # In the cross street between the first two rows of blocks, not inside a block.
    m += [nav("N%d" % (i + 1), [-20 + 20 * i, 0, -140], speed) for i in range(navs)]
    CITY.append(m)

with open("content/missions.json") as _f:
    _missions = len(json.load(_f)["missions"])
assert len(BASE) == _missions and len(CITY) == _missions, "a level per row of content/missions.json"
for fname, s in (("content/scenes/game_play.json", scene("Game Play", 300, BASE_SCENERY, BASE_PATHS, BASE, "#6b8a48")),
                 ("content/scenes/city.json", scene("City", 300, CITY_SCENERY, CITY_PATHS, CITY, "#6f7377"))):
    with open(fname, "w") as f:
        json.dump(s, f, indent=1)
        f.write("\n")
