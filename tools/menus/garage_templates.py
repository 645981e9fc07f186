#!/usr/bin/env python3
"""Writes the garage screen and the vehicle pickers of the mode menu:

    content/templates/menus/garage_panel.json    the garage (GarageManager), one model per vehicle
    content/templates/menus/vehicle_pickers.json the custom route panel's two Zelk_Dropdown pickers

from the custom-mode vehicle lists (content/data/custom/), so that the garage's models, the
pickers' items and custom mode's lists keep one index order. Run from anywhere after adding or
renaming a vehicle, then `railduty-thumbnails` for the pictures, and commit the output. `--out DIR`
writes the two files into DIR instead (the test that keeps the committed ones in step does).
"""
import argparse, json, glob, os
parser = argparse.ArgumentParser(description="Write the garage screen and the vehicle pickers.")
parser.add_argument("--out", help="folder for the two files (default: content/templates/menus)")
args = parser.parse_args()
out_dir = os.path.abspath(args.out) if args.out else None  # before the move to the repository
os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
out_dir = out_dir or "content/templates/menus"

def rect(pos, size):
    return {"type": "RectPlacement", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
            "anchoredPosition": list(pos), "sizeDelta": list(size)}
STRETCH = {"type": "RectPlacement", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
           "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}

def ui(id, name, pos, size, image=None, text=None, fs=28, align=None, color=None, click=None, key=None,
       desc=None, children=None, active=None, exclusive=False, interactable=None):
    comps = [rect(pos, size)]
    if image: comps.append({"type": "Image", "sprite": image})
    if text is not None:
        t = {"type": "Text", "text": text, "fontSize": fs}
        if align: t["alignment"] = align
        if color: t["color"] = color
        comps.append(t)
    if click is not None:
        b = {"type": "Button", "onClick": click}
        if interactable is not None: b["interactable"] = interactable
        comps.append(b)
    if key:
        k = {"type": "KeyboardShortcut", "key": key, "description": desc, "onPress": click}
        if exclusive: k["exclusive"] = True
        comps.append(k)
    o = {}
    if id: o["id"] = id
    o["name"] = name
    if active is not None: o["active"] = active
    o["components"] = comps
    if children: o["children"] = children
    return o

def call(target, comp, op, arg=None):
    c = {"target": target, "component": comp, "operation": op}
    if arg is not None: c["argument"] = arg
    return c

GREY = [0.62, 0.68, 0.75, 1]

locos = sorted(glob.glob('content/data/custom/locomotives/*.json'))
coaches = sorted(glob.glob('content/data/custom/coaches/*.json'))
loco_templates = [json.load(open(f))['locomotiveTemplate']['asset'] for f in locos]
coach_templates = [json.load(open(f))['coachTemplates'][0]['asset'] for f in coaches]
loco_names = [json.load(open(f))['name'] for f in locos]
coach_names = [json.load(open(f))['name'] for f in coaches]
def sprite_of(template):
    return "sprites/vehicles/" + os.path.basename(template).replace('.json', '.png')

GM = lambda op, arg=None: call("#garage", "GarageManager", op, arg)

def lock_column(prefix, unlock_op):
    p = prefix
    return [
        ui(p + "lock", "LockMark", (1040, 430), (88, 88), image="sprites/menus/padlock.png"),
        ui(p + "price", "PriceGemHolder", (1040, 330), (220, 76), image="#263238", children=[
            ui(None, "Price", (14, 8), (120, 60), text="0", fs=36, align="Right"),
            ui(None, "GemIcon", (150, 14), (48, 48), image="#26c6da", text="G", fs=30, color=[0.1, 0.1, 0.1, 1]),
        ]),
        ui(p + "unlock", "UnlockHolder", (1040, 226), (220, 88), image="#2e7d32", text="UNLOCK", fs=34,
           click=[GM(unlock_op)], key="Return", desc="Unlock the vehicle on display"),
    ]

def tab_marker(x):
    return ui(None, "TabMarker", (x, 556), (260, 8), image="#ffd54f")

def stat_row(label, id, y):
    return [ui(None, label.replace(' ', '') + "_lbl", (20, y), (130, 40), text=label, fs=20, align="Left", color=GREY),
            ui(id, label.replace(' ', ''), (150, y), (220, 40), text="", fs=22, align="Left")]

loco_card = ui(None, "LocomotiveCard", (30, 150), (380, 390), image="#0d1b2ae0", children=[
    ui("g_name", "Name", (20, 320), (350, 56), text="", fs=34, align="Left")]
    + stat_row("Traction", "g_powertype", 268) + stat_row("Service", "g_jobtype", 224)
    + stat_row("Builder", "g_builder", 180) + stat_row("Built", "g_builddate", 136)
    + stat_row("Power", "g_maxpower", 92) + stat_row("Top speed", "g_topspeed", 48))
coach_card = ui(None, "CoachCard", (30, 150), (380, 390), image="#0d1b2ae0", children=[
    ui("g_coachname", "coachName", (20, 320), (350, 56), text="", fs=30, align="Left"),
    ui("g_coachdesc", "coachDescription", (20, 200), (350, 100), text="", fs=22, align="Left")])

loco_tab = {"id": "tab_loco", "name": "LocomotiveTab", "active": False, "components": [STRETCH],
            "children": [tab_marker(30), loco_card] + lock_column("l_", "UnlockLocomotive")}
coach_tab = {"id": "tab_coach", "name": "CoachTab", "active": False, "components": [STRETCH],
             "children": [tab_marker(300), coach_card] + lock_column("c_", "UnlockCoach")}

def model(id, name, template, loco):
    o = {"id": id, "name": name, "active": False, "instance": {"asset": template}}
    if loco: o["overrides"] = {"SplineBasedLocomotive": {"_enginesOn": False}}
    return o

stage = {"id": "stage", "name": "Stage", "position": [0, 0, 0], "children": [
    {"id": "pivot", "name": "Pivot", "position": [0, 2.4, 0]},
    {"id": "garage_camera", "name": "GarageCamera", "components": [
        {"type": "Camera", "fieldOfView": 40, "depth": 1},
        {"type": "OrbitCamera", "Follow": {"ref": "#pivot", "component": "Transform"},
         "LookAt": {"ref": "#pivot", "component": "Transform"}, "distance": 38, "height": 0,
         "yawDegrees": 140, "pitchDegrees": 14}]},
    {"id": "turntable", "name": "Turntable", "components": [{"type": "Turntable", "degreesPerSecond": 12}],
     "children": [
        {"name": "Deck", "position": [0, -0.1, 0], "components": [
            {"type": "MeshRenderer", "primitive": "Cylinder", "size": [26, 0.2, 26], "color": [0.24, 0.25, 0.27, 1]}]},
        {"name": "Rim", "position": [0, -0.15, 0], "components": [
            {"type": "MeshRenderer", "primitive": "Cylinder", "size": [27, 0.2, 27], "color": [0.55, 0.42, 0.2, 1]}]},
        {"name": "RailLeft", "position": [-0.75, 0.05, 0], "components": [
            {"type": "MeshRenderer", "size": [0.1, 0.15, 25.6], "color": [0.7, 0.7, 0.72, 1]}]},
        {"name": "RailRight", "position": [0.75, 0.05, 0], "components": [
            {"type": "MeshRenderer", "size": [0.1, 0.15, 25.6], "color": [0.7, 0.7, 0.72, 1]}]},
     ] + [model("loco_model_%d" % i, "Locomotive%d" % i, t, True) for i, t in enumerate(loco_templates)]
       + [model("coach_model_%d" % j, "CoachSet%d" % j, t, False) for j, t in enumerate(coach_templates)]},
]}

ref = lambda id, comp=None: ({"ref": "#" + id, "component": comp} if comp else {"ref": "#" + id})
manager = {"type": "GarageManager",
    "Name": ref("g_name", "Text"), "Powertype": ref("g_powertype", "Text"), "Jobtype": ref("g_jobtype", "Text"),
    "Builder": ref("g_builder", "Text"), "Builddate": ref("g_builddate", "Text"),
    "Maxpower": ref("g_maxpower", "Text"), "Topspeed": ref("g_topspeed", "Text"),
    "coachName": ref("g_coachname", "Text"), "coachDescription": ref("g_coachdesc", "Text"),
    "_trainstatsprofile": {"asset": "data/garage/locomotive_stats.json"},
    "_coachprofile": {"asset": "data/garage/coach_stats.json"},
    "Trainmodels": [ref("loco_model_%d" % i) for i in range(len(loco_templates))],
    "Coachmodels": [ref("coach_model_%d" % j) for j in range(len(coach_templates))],
    "Tabs": [ref("tab_loco"), ref("tab_coach")],
    "L_lockTick_img": ref("l_lock", "Image"), "C_lockTick_img": ref("c_lock", "Image"),
    "PriceGemHolder": ref("l_price"), "UnlockHolder": ref("l_unlock"),
    "C_PriceGemHolder": ref("c_price"), "C_UnlockHolder": ref("c_unlock"),
    "garage_cash": ref("g_cash", "Text"), "garage_gems": ref("g_gems", "Text")}

top_bar = ui(None, "TopBar", (0, 632), (1280, 88), image="#0d1b2a", children=[
    ui(None, "Title", (30, 16), (360, 64), text="GARAGE", fs=40, align="Left"),
    ui(None, "CashIcon", (420, 24), (48, 48), image="#fbc02d", text="$", fs=30, color=[0.1, 0.1, 0.1, 1]),
    ui("g_cash", "Cash", (476, 16), (150, 64), text="0", fs=34, align="Left"),
    ui(None, "GemsIcon", (636, 24), (48, 48), image="#26c6da", text="G", fs=30, color=[0.1, 0.1, 0.1, 1]),
    ui("g_gems", "Gems", (692, 16), (120, 64), text="10", fs=34, align="Left"),
])

garage = {"root": {"id": "garage", "name": "Garage", "components": [
    STRETCH, manager], "children": [
    stage, top_bar,
    ui(None, "LocomotivesTab", (30, 566), (260, 56), image="#1565c0", text="LOCOMOTIVES", fs=26,
       click=[GM("ChangeTab", 0)], key="1", desc="Garage: locomotives"),
    ui(None, "CoachesTab", (300, 566), (260, 56), image="#1565c0", text="COACHES", fs=26,
       click=[GM("ChangeTab", 1)], key="2", desc="Garage: coach sets"),
    loco_tab, coach_tab,
    ui(None, "Previous", (440, 320), (64, 96), image="#37474fd0", text="<", fs=44,
       click=[GM("ShowPrevious")], key="Left", desc="Previous vehicle"),
    ui(None, "Next", (950, 320), (64, 96), image="#37474fd0", text=">", fs=44,
       click=[GM("ShowNext")], key="Right", desc="Next vehicle"),
    ui(None, "DragHint", (440, 160), (574, 32), text="Drag to turn the view", fs=20, color=GREY),
]}}
json.dump(garage, open(os.path.join(out_dir, 'garage_panel.json'), 'w'), indent=1)

# The pickers: two closed boxes in the custom route panel, and their lists over the panel, after
# both boxes so that an open list covers the other box too.
def picker(kind, names, templates, x, title):
    pid = kind.lower()
    n = len(names)
    cols = 6
    w, h, gap = 190, 150, 14
    x0 = (1280 - (cols * w + (cols - 1) * gap)) // 2
    items, frames, locks, vitems = [], [], [], []
    P = lambda op, arg=None: call("#" + pid + "_picker", "Zelk_Dropdown", op, arg)
    for i in range(n):
        r, c = divmod(i, cols)
        ix = x0 + c * (w + gap)
        iy = 276 - r * (h + gap)
        frames.append(ui("%s_frame_%d" % (pid, i), "Frame%d" % i, (ix - 5, iy - 5), (w + 10, h + 10), image="#ffd54f"))
        items.append(ui(None, "Item%d" % i, (ix, iy), (w, h), image="#263238",
            click=[P("VehicleItemSelected", i)], children=[
            ui(None, "Picture", (5, 36), (180, 110), image=sprite_of(templates[i])),
            ui(None, "Name", (5, 4), (180, 30), text=names[i], fs=18),
            ui("%s_lockmark_%d" % (pid, i), "LockMark", (5, 36), (180, 110), image="#000000a0", children=[
                ui(None, "Padlock", (62, 27), (56, 56), image="sprites/menus/padlock.png")]),
        ]))
        locks.append(ref("%s_lockmark_%d" % (pid, i)))
        vitems.append({"VISprite": sprite_of(templates[i]), "VIName": names[i]})
    lst = {"id": pid + "_list", "name": kind + "List", "active": False, "components": [
        rect((-60, -20), (1280, 482)), {"type": "Image", "sprite": "#0b1620"}],
        "children": [ui(None, "Title", (30, 436), (600, 40), text="CHOOSE THE " + title, fs=30, align="Left"),
                     ui(None, "Hint", (640, 436), (610, 40), text="Left/Right and Enter choose, Esc closes", fs=18,
                        align="Right", color=GREY)]
        + [f for pair in zip(frames, items) for f in pair]
        + [ui(None, "Close", (1080, 10), (180, 44), image="#546e7a", text="CLOSE", fs=22, click=[P("hideTemplate")]),
           {"name": "Keys", "components": [
               {"type": "KeyboardShortcut", "key": "Left", "description": "Previous vehicle", "exclusive": True, "onPress": [P("HighlightPrevious")]},
               {"type": "KeyboardShortcut", "key": "Right", "description": "Next vehicle", "exclusive": True, "onPress": [P("HighlightNext")]},
               {"type": "KeyboardShortcut", "key": "Return", "description": "Choose the vehicle", "exclusive": True, "onPress": [P("ChooseHighlighted")]},
               {"type": "KeyboardShortcut", "key": "Escape", "description": "Close the list", "exclusive": True, "onPress": [P("hideTemplate")]}]}]}
    box = {"id": pid + "_picker", "name": kind + "Picker", "components": [
        rect((x, 0), (560, 270)),
        {"type": "Zelk_Dropdown", "ItemListTemplate": ref(pid + "_list"), "_vehicleItem": vitems,
         "Containerimg": ref(pid + "_chosen_img", "Image"), "Containertxt": ref(pid + "_chosen_txt", "Text"),
         "_VehicleType": kind, "ItemLockMarks": locks,
         "ItemFrames": [ref("%s_frame_%d" % (pid, i), "Image") for i in range(n)]}],
        "children": [
            ui(None, "Label", (0, 226), (560, 40), text=title.capitalize(), fs=28, align="Left"),
            ui(None, "Box", (0, 0), (560, 220), image="#263238", click=[P("showTemplate")], children=[
                ui(pid + "_chosen_img", "Picture", (10, 10), (300, 200), image=sprite_of(templates[0])),
                ui(pid + "_chosen_txt", "Name", (324, 110), (226, 60), text=names[0], fs=26, align="Left"),
                ui(None, "Change", (324, 40), (226, 50), image="#37474f", text="CHANGE", fs=22),
            ]),
        ]}
    return box, lst

lb, ll = picker("Locomotive", loco_names, loco_templates, 0, "LOCOMOTIVE")
cb, cl = picker("Coach", coach_names, coach_templates, 600, "COACH SET")
pickers = {"root": {"id": "pickers", "name": "Pickers", "components": [rect((0, 0), (1160, 270))],
                    "children": [lb, cb, ll, cl]}}
json.dump(pickers, open(os.path.join(out_dir, 'vehicle_pickers.json'), 'w'), indent=1)
