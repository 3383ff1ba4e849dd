#!/usr/bin/env python3
"""Writes the hand-made seeds of the events fuzzer into corpus/events/.

Each seed is a short scene of play in the fuzzer's input format (see the top
of events_fuzzer.cpp), at most MAX_FRAMES passes long; the fuzzer grows the
rest of its corpus from them. Between them they reach the settings panel, the
game-over screen, a lost game won back by a last shot and a new game started
from the game-over screen, which the fuzz tier checks.
Run it from anywhere: python3 fuzz/make_event_seeds.py
"""
import pathlib
import struct

# Opcodes, in the order of the fuzzer's `Command`.
KEY, HOLD, MOTION, MOTION_FAR, BUTTON, BUTTON_FAR, DROP, QUIT, OTHER, FRAMES, PAD, PAD_EVENT = range(12)

# The plugged-in pad's buttons and axes, numbered as SDL numbers them.
PAD_BUTTONS = {"a": 0, "back": 4, "start": 6, "up": 11, "down": 12, "left": 13, "right": 14}
PAD_AXES = {"left_x": 21, "left_y": 22}
ADDED, REMOVED, BUTTON_DOWN, BUTTON_UP, AXIS = range(5)

# Indexes into the fuzzer's tables.
KEYS = {name: i for i, name in enumerate(
    ["space", "return", "lctrl", "rctrl", "escape", "tab", "up", "down", "left", "right", "r", "q",
     "kp_enter", "a"])}
HELD = {name: i for i, name in enumerate(["left", "right", "r", "q", "space"])}

# The scenes an input may start from (header flags).
TARGET_ABOVE, SHOT_ON_ITS_WAY, SHOT_AT_SHIP, ARRIVING = 1 << 1, 1 << 2, 1 << 3, 1 << 4

PX, PY = 200, 140  # the settings panel's corner in the 800 x 600 window
GX, GY = 175, 160  # the game-over box's corner


def header(seed, lives=3, kill_count=0, skip_intro=True, scene=0):
    start = kill_count * 3 + (lives - 1)
    return struct.pack("<HBB", seed, start, (1 if skip_intro else 0) | scene)


def press(name):
    return bytes([KEY, KEYS[name], 1]) + bytes([KEY, KEYS[name], 0])


def key(name, down):
    return bytes([KEY, KEYS[name], 1 if down else 0])


def hold(name, down=True):
    return bytes([HOLD, HELD[name], 1 if down else 0])


def frames(count):
    out = b""
    while count > 0:
        step = min(count, 8)
        out += bytes([FRAMES, step - 1])
        count -= step
    return out


def motion(x, y):
    return bytes([MOTION]) + struct.pack("<HH", x, y)


def motion_far(x, y):
    return bytes([MOTION_FAR]) + struct.pack("<ii", x, y)


def button(x, y, down, which=1):
    return bytes([BUTTON, which, 1 if down else 0]) + struct.pack("<HH", x, y)


def click(x, y, which=1):
    return button(x, y, True, which) + button(x, y, False, which)


def pad(name, down=True):
    return bytes([PAD, PAD_BUTTONS[name]]) + struct.pack("<H", 1 if down else 0)


def pad_press(name):
    # SDL reads the pad once per pass of the event loop: a frame in between.
    return pad(name) + frames(1) + pad(name, False) + frames(1)


def stick(axis, value):
    return bytes([PAD, PAD_AXES[axis]]) + struct.pack("<h", value)


def pad_event(kind, control=0, value=0, which=None):
    target = bytes([1]) if which is None else bytes([0]) + struct.pack("<i", which)
    return bytes([PAD_EVENT, kind]) + target + bytes([control]) + struct.pack("<h", value)


def drop(name, text=False):
    data = name.encode()
    return bytes([DROP, 1 if text else 0, len(data)]) + data


SEEDS = {
    # Sweep under an enemy flying in, firing with two keys.
    "play_and_fire": header(1, scene=ARRIVING) + hold("left") + key("space", True) + frames(2)
    + hold("left", False) + hold("right") + key("lctrl", True) + frames(2) + key("space", False) + frames(2)
    + key("lctrl", False) + hold("right", False) + frames(2),
    # The intro, then the settings panel: keys, a hover, a drag, Apply.
    "settings_panel": header(2, skip_intro=False) + frames(1) + press("escape") + press("tab") + press("right")
    + press("right") + press("down") + press("left") + motion(PX + 100, PY + 270) + button(PX + 100, PY + 100, True)
    + motion(PX + 250, PY + 100) + motion_far(PX - 500, PY + 300) + button(0, PY + 300, False)
    + click(PX + 50, PY + 230) + frames(2) + key("return", True) + frames(2) + key("return", False) + frames(2),
    # A drag out to the ends of int, a press on the knob's edge, a click outside.
    "far_drag": header(3) + press("escape") + button(PX + 180, PY + 119, True) + motion_far(2**31 - 1, 0)
    + frames(1) + motion_far(-2**31, -2**31) + frames(1) + button(PX + 180, PY + 119, False)
    + click(PX + 20, PY + 93) + click(PX + 401, PY + 10) + frames(3),
    # The last life lost to a shot while the ship's own shot flies on to the
    # fiftieth kill, which wins the game back.
    "won_back": header(7, lives=1, kill_count=49, scene=TARGET_ABOVE | SHOT_ON_ITS_WAY | SHOT_AT_SHIP)
    + frames(8),
    # The last life lost, then the game-over screen's keys and clicks, the
    # panel from there and back, and R for a new game.
    "game_over": header(8, lives=1, scene=SHOT_AT_SHIP) + frames(1) + press("tab") + press("left")
    + press("down") + press("up") + click(GX + 200, GY + 230) + frames(1) + press("escape") + frames(1)
    + click(GX + 215, GY + 195) + frames(1) + hold("r") + frames(2) + hold("r", False) + frames(1),
    # Things dropped on the window, other events, and the window closed.
    "drops_and_close": header(4) + drop("/home/player/level.png") + drop("some text", text=True)
    + bytes([OTHER, 0]) + struct.pack("<ii", 3, -2) + bytes([OTHER, 1, 65]) + bytes([OTHER, 2, 5])
    + struct.pack("<ii", 1024, 768) + click(400, 300, which=3) + frames(2) + bytes([QUIT]) + frames(2),
    # Played with the gamepad: the stick steers, A fires, Start opens the
    # panel, the D-pad changes a slider, A applies; then events for
    # controllers that are not there, and the pad's own taken away.
    "gamepad": header(6) + stick("left_x", -20000) + pad("a") + frames(1) + stick("left_x", 0)
    + pad("a", False) + pad_press("start") + pad_press("right") + pad_press("a")
    + pad_event(AXIS, 0, -32768, which=12345) + pad_event(ADDED, which=7) + pad_event(BUTTON_DOWN, 0, which=-1)
    + pad_event(REMOVED) + frames(1),
    # Q held during play ends the game.
    "quit_key": header(5) + frames(2) + hold("q") + frames(2),
}


def main():
    directory = pathlib.Path(__file__).resolve().parent / "corpus" / "events"
    directory.mkdir(parents=True, exist_ok=True)
    for old in directory.iterdir():
        old.unlink()
    for name, data in SEEDS.items():
        (directory / name).write_bytes(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
