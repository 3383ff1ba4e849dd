#!/usr/bin/env python3
"""Writes the hand-made seeds of the events fuzzer into corpus/events/.

Each seed is a short scene of play in the fuzzer's input format (see the top
of events_fuzzer.cpp); the fuzzer grows the rest of its corpus from them.
Run it from anywhere: python3 fuzz/make_event_seeds.py
"""
import pathlib
import struct

# Opcodes, in the order of the fuzzer's `Command`.
KEY, HOLD, MOTION, MOTION_FAR, BUTTON, BUTTON_FAR, DROP, QUIT, OTHER, FRAMES = range(10)

# Indexes into the fuzzer's tables.
KEYS = {name: i for i, name in enumerate(
    ["space", "return", "lctrl", "rctrl", "escape", "tab", "up", "down", "left", "right", "r", "q",
     "kp_enter", "a"])}
HELD = {name: i for i, name in enumerate(["left", "right", "r", "q", "space"])}

PX, PY = 200, 140  # the settings panel's corner in the 800 x 600 window
GX, GY = 175, 160  # the game-over box's corner


def header(seed, lives=3, kill_count=0, skip_intro=True):
    start = kill_count * 3 + (lives - 1)
    return struct.pack("<HBB", seed, start, 1 if skip_intro else 0)


def press(name):
    return bytes([KEY, KEYS[name], 1]) + bytes([KEY, KEYS[name], 0])


def key(name, down):
    return bytes([KEY, KEYS[name], 1 if down else 0])


def hold(name, down=True):
    return bytes([HOLD, HELD[name], 1 if down else 0])


def frames(count):
    out = b""
    while count > 0:
        step = min(count, 64)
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


def drop(name, text=False):
    data = name.encode()
    return bytes([DROP, 1 if text else 0, len(data)]) + data


SEEDS = {
    # Sweep under the formation as it flies in, firing with two keys.
    "play_and_fire": header(1) + hold("left") + key("space", True) + frames(40) + hold("left", False)
    + hold("right") + key("lctrl", True) + frames(60) + key("space", False) + frames(100)
    + key("lctrl", False) + hold("right", False) + frames(60),
    # The intro, then the settings panel: keys, a hover, a drag, Apply.
    "settings_panel": header(2, skip_intro=False) + frames(20) + press("escape") + press("tab") + press("right")
    + press("right") + press("down") + press("left") + motion(PX + 100, PY + 270) + button(PX + 100, PY + 100, True)
    + motion(PX + 250, PY + 100) + motion_far(PX - 500, PY + 300) + button(0, PY + 300, False)
    + click(PX + 50, PY + 230) + frames(5) + key("return", True) + frames(5) + key("return", False) + frames(20),
    # A drag out to the ends of int, a press on the knob's edge, a click outside.
    "far_drag": header(3) + press("escape") + button(PX + 180, PY + 119, True) + motion_far(2**31 - 1, 0)
    + frames(1) + motion_far(-2**31, -2**31) + frames(1) + button(PX + 180, PY + 119, False)
    + click(PX + 20, PY + 93) + click(PX + 401, PY + 10) + frames(5),
    # The last life, the ship moved under a column of fire, then the
    # game-over screen's keys and clicks and R.
    "last_life": header(7, lives=1, kill_count=49) + hold("left") + frames(3) + hold("left", False)
    + frames(640) + press("tab") + press("left") + press("down") + press("up")
    + click(GX + 200, GY + 230) + frames(3) + press("escape") + frames(3) + click(GX + 215, GY + 195)
    + frames(3) + hold("r") + frames(2) + hold("r", False) + frames(30),
    # Things dropped on the window, other events, and the window closed.
    "drops_and_close": header(4) + drop("/home/player/level.png") + drop("some text", text=True)
    + bytes([OTHER, 0]) + struct.pack("<ii", 3, -2) + bytes([OTHER, 1, 65]) + bytes([OTHER, 2, 5])
    + struct.pack("<ii", 1024, 768) + click(400, 300, which=3) + frames(2) + bytes([QUIT]) + frames(2),
    # Q held during play ends the game.
    "quit_key": header(5) + frames(10) + hold("q") + frames(2),
}


def main():
    directory = pathlib.Path(__file__).resolve().parent / "corpus" / "events"
    directory.mkdir(parents=True, exist_ok=True)
    for name, data in SEEDS.items():
        (directory / name).write_bytes(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
