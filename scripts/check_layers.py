#!/usr/bin/env python3
"""Checks that includes point one way through the layers of the code base.

Usage: check_layers.py [ROOT]   (ROOT defaults to the repository this script lives in)

Rules, from the bottom up:
  runtime/core < assets < storage, tween, physics, input < render, services < ui, audio < anim < engine
  (assets sits right above core because every module registers its types with the asset layer's
  field registry and resource store)
  runtime/ includes nothing from src/ or app/;
  the template (src/ except the games src/games/paint and src/games/runner) includes nothing from a game or app/;
  a game includes nothing from the other game or from app/.
A runtime module may include its own folder and modules of a lower rank, never a peer of the same
rank. Every offending include is printed as FILE:LINE: the include, and why; the exit code is 1 then.
"""
import pathlib
import re
import sys

RUNTIME_RANK = {
    "core": 0,
    "assets": 1,
    "storage": 2, "tween": 2, "physics": 2, "input": 2,
    "render": 3, "services": 3,
    "ui": 4, "audio": 4,
    "anim": 5,
    "engine": 6,
}
TEMPLATE_FOLDERS = {"base", "root", "ui", "shop", "persistence", "gallery", "services", "kit"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inl"}


def project_target(root, including_file, name):
    """Where a quoted include points inside the project: ('runtime', module), ('src', folder),
    ('app', None) or None for a header of a library or of the file's own folder."""
    parts = name.split("/")
    if parts[0] == "runtime" and len(parts) > 2:
        return ("runtime", parts[1])
    if parts[0] == "app":
        return ("app", None)
    if len(parts) > 1 and (root / "src" / parts[0]).is_dir() and (root / "src" / name).exists():
        if parts[0] == "games" and len(parts) > 2:
            return ("src", "games/" + parts[1])
        return ("src", parts[0])
    if (including_file.parent / name).exists():
        return None  # a sibling header, same folder
    return None


def violation(root, path, target):
    rel = path.relative_to(root).parts
    kind, folder = target
    if rel[0] == "runtime":
        module = rel[1]
        if kind != "runtime":
            return "the runtime never includes the template, the game or the app"
        if folder not in RUNTIME_RANK:
            return f"runtime/{folder} is not a known runtime module"
        if module not in RUNTIME_RANK:
            return f"runtime/{module} is not a known runtime module"
        if folder == module:
            return None
        if RUNTIME_RANK[folder] >= RUNTIME_RANK[module]:
            return (f"runtime/{module} (rank {RUNTIME_RANK[module]}) may not include runtime/{folder} "
                    f"(rank {RUNTIME_RANK[folder]}): includes point down the layers only")
        return None
    if rel[0] == "src":
        if kind == "app":
            return "src/ never includes the app"
        games = ("games/paint", "games/runner")
        own = "games/" + rel[2] if rel[1] == "games" and len(rel) > 3 else rel[1]
        if kind == "src" and folder in games and own not in games:
            return "the template never includes a game"
        if kind == "src" and folder in games and own in games and folder != own:
            return f"src/{own} never includes the other game, src/{folder}"
        return None
    return None


def check(root):
    problems = []
    for top in ("runtime", "src"):
        base = root / top
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = project_target(root, path, match.group(1))
                if target is None:
                    continue
                why = violation(root, path, target)
                if why:
                    problems.append(f"{path.relative_to(root)}:{number}: #include \"{match.group(1)}\": {why}")
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    root = root.resolve()
    if not (root / "runtime").is_dir():
        print(f"check_layers: {root} has no runtime/ folder", file=sys.stderr)
        return 2
    problems = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"check_layers: {len(problems)} include(s) against the layering")
        return 1
    print("check_layers: includes point one way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
