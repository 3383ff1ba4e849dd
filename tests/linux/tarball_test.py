"""The portable Linux tarball as a file, as a player and a rebuilder meet it.

    python3 tarball_test.py <tarball> <source tree> <desktop game>

One folder named as the tarball, holding exactly the game's files; every entry
sorted, owned by 0:0 without names, 755 or 644, stamped with the sources' time
(SOURCE_DATE_EPOCH, or the last commit's), inside a gzip stream without a name
or time; the player's README, the licences and the desktop entry; and the
launcher, started from another folder, in a folder whose name has spaces and
letters of several languages, directly and through a link: the game's usage,
word for word the desktop game's, under the name "zarkovane".
"""
import gzip
import os
import re
import subprocess
import sys
import tarfile
import tempfile
from pathlib import Path

tarball, source, desktop_game = (Path(argument) for argument in sys.argv[1:4])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


folder = tarball.name[: -len(".tar.gz")]
version = folder[len("zarkovane-") : -len("-linux-x86_64")]
PROGRAMS = {"zarkovane", "bin/zarkovane"}
LICENSED = ["freetype", "gcc", "glibc", "libpng1.6", "libsdl2", "libsdl2-image", "libsdl2-mixer", "libsdl2-ttf",
            "libxmp", "zlib"]
FILES = PROGRAMS | {
    "README.txt", "LICENSE", "licenses/README.txt",
    "assets/fonts/LICENSE", "assets/fonts/arial.ttf", "assets/images/icon.png",
    "assets/images/stars_background.png", "assets/sounds/bullet_shoot.wav", "assets/sounds/enemy_explosion.wav",
    "assets/sounds/player_explosion.wav",
    "share/applications/io.github.zarkovane.Zarkovane.desktop", "share/icons/hicolor/scalable/apps/zarkovane.svg",
} | {f"licenses/{library}/copyright" for library in LICENSED} | {
    f"licenses/{library}/LICENSE.txt" for library in ("SDL2", "SDL2_image", "SDL2_mixer", "SDL2_ttf")} | {
    f"share/icons/hicolor/{size}x{size}/apps/zarkovane.png" for size in (32, 48, 64, 128, 256)}

if "SOURCE_DATE_EPOCH" in os.environ:
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
else:
    epoch = int(subprocess.run(["git", "-C", str(source), "log", "-1", "--format=%ct"], check=True,
                               capture_output=True, text=True).stdout)

# --- the gzip stream and the entries --------------------------------------------

header = tarball.read_bytes()[:10]
check(header[:3] == b"\x1f\x8b\x08", f"{tarball} is no gzip file")
check(header[3] & 0x08 == 0, "the gzip header names a file (gzip without -n)")
check(header[4:8] == b"\0\0\0\0", "the gzip header carries a time (gzip without -n)")

with tarfile.open(tarball, "r:gz") as archive:
    members = archive.getmembers()
names = [member.name for member in members]
check(all(name == folder or name.startswith(folder + "/") for name in names),
      f"entries outside the one folder {folder}/: {[n for n in names if not n.startswith(folder)]}")
relative = {member.name[len(folder) + 1:]: member for member in members if member.name != folder}
files = {name for name, member in relative.items() if member.isfile()}
directories = {name for name, member in relative.items() if member.isdir()}
check(files == FILES, f"files missing: {sorted(FILES - files)}; files not expected: {sorted(files - FILES)}")
parents = {str(Path(name).parent) for name in FILES} | {str(Path(name).parent) for name in directories}
parents.discard(".")
check(directories == parents, f"folders {sorted(directories)}, expected {sorted(parents)}")
check(len(files) + len(directories) + 1 == len(members), "entries that are neither files nor folders (links?)")

for member in members:
    name = member.name[len(folder) + 1:]
    mode = 0o755 if member.isdir() or name in PROGRAMS else 0o644
    check((member.uid, member.gid, member.uname, member.gname) == (0, 0, "", ""),
          f"{member.name}: owner {member.uid}:{member.gid} ({member.uname}:{member.gname}), not 0:0 unnamed")
    check(member.mode == mode, f"{member.name}: mode {member.mode:o}, not {mode:o}")
    check(member.mtime == epoch, f"{member.name}: time {member.mtime}, not the sources' {epoch}")

# Sorted as tar's --sort=name sorts: each folder, then its entries in the
# order of their names' bytes, each folder's own entries right after it.
children = {}
for name in names:
    children.setdefault(str(Path(name).parent), []).append(name)


def in_order(name):
    yield name
    for child in sorted(children.get(name, []), key=lambda n: n.encode()):
        yield from in_order(child)


check(names == list(in_order(folder)), f"entries not sorted by name: {names}")

# --- what the player reads ------------------------------------------------------------

with tempfile.TemporaryDirectory() as scratch:
    # A folder a player might unpack into, with a quote, spaces and letters
    # of several languages.
    games = Path(scratch) / "Games 'n' Spiele für Łukasz"
    games.mkdir()
    with tarfile.open(tarball, "r:gz") as archive:
        archive.extractall(games)
    unpacked = games / folder

    readme = (unpacked / "README.txt").read_bytes()
    check(b"\r" not in readme, "README.txt has Windows line ends")
    readme = readme.decode("utf-8")
    for words in (f"Version {version},", "glibc 2.31 or newer", f"tar -xzf {folder}.tar.gz",
                  f"./{folder}/zarkovane", 'ln -sf "$PWD/zarkovane" ~/.local/bin/zarkovane',
                  "cp -r share/. ~/.local/share/", "SDL_RENDER_DRIVER=software ./zarkovane"):
        check(words in readme, f"README.txt does not say: {words}")
    check("@" not in readme.replace("@example.org", ""), "README.txt keeps a placeholder")

    licences_readme = (unpacked / "licenses/README.txt").read_text()
    for library in sorted(path.name for path in (unpacked / "licenses").iterdir() if path.is_dir()):
        check(re.search(rf"^  (\S+, )?{re.escape(library)}[ ,]", licences_readme, re.MULTILINE),
              f"licenses/README.txt does not name {library}")

    entry = unpacked / "share/applications/io.github.zarkovane.Zarkovane.desktop"
    validated = subprocess.run(["desktop-file-validate", str(entry)], capture_output=True, text=True)
    check(validated.returncode == 0 and not validated.stdout.strip(),
          f"desktop-file-validate: {validated.stdout}{validated.stderr}")
    lines = entry.read_text().splitlines()
    check("Exec=zarkovane" in lines, "the desktop entry does not run the launcher's command, zarkovane")
    check("Icon=zarkovane" in lines, "the desktop entry does not show the icon zarkovane")

    # The launcher, from another folder and through a link there, starts the
    # game under the name "zarkovane"; -h after another option reaches it.
    elsewhere = Path(scratch) / "elsewhere"
    elsewhere.mkdir()
    (elsewhere / "zarkovane").symlink_to(unpacked / "zarkovane")
    for arguments in (["--help"], ["--width", "640", "-h"]):
        desktop = subprocess.run([str(desktop_game), *arguments], cwd=elsewhere, capture_output=True, text=True)
        usage = desktop.stdout.replace(f"Usage: {desktop_game} ", "Usage: zarkovane ", 1)
        check(usage.startswith("Usage: zarkovane [options]\n"), f"the desktop game's usage: {desktop.stdout}")
        for launcher in (unpacked / "zarkovane", elsewhere / "zarkovane"):
            run = subprocess.run([str(launcher), *arguments], cwd=elsewhere, capture_output=True, text=True,
                                 timeout=120)
            check(run.returncode == 0 and run.stdout == usage and run.stderr == "",
                  f"{launcher} {' '.join(arguments)}: status {run.returncode}\n{run.stdout}{run.stderr}")

for failure in failures:
    print("FAIL:", failure, file=sys.stderr)
if failures:
    sys.exit(1)
print(f"{tarball.name}: one folder of {len(files)} files, sorted, 0:0, 755/644, time {epoch}; "
      "README, licences, desktop entry; the launcher from elsewhere")
