#!/usr/bin/env python3
"""Checks that includes point one way through the layers of the code base.

Usage: check_layers.py [ROOT]   (ROOT defaults to the repository this script lives in)

Ranks, from the bottom up (docs/ARCHITECTURE.md says what lives where):
  runtime/core < assets < storage, tween, physics, input < render, services < ui, audio < anim < engine
  (assets sits right above core because every module registers its types with the asset layer's
  field registry and resource store)
  < the template: src/base < src/persistence < the modules src/services, src/ui, src/shop, src/gallery
    (one rank: they call one another directly through the module accessors) < src/kit < src/root
  < the game table src/games/GameTable.* (includes no game; each game includes its header)
  < the games: src/games/NAME, any number of them, none of which includes another
  < app/, which reaches a game only through the table's header.
A folder may include its own files and those of a lower rank, never a peer of the same rank (the
template's modules excepted). Quoted and angle-bracket includes are read alike. bench/ may include
everything but fuzz/ and tests/ (tests/TempDir.h excepted); a fuzzer is built from the sources it
exercises alone, so fuzz/ includes only the runtime, src/base, src/persistence and the app's
decoders. The renderer's backends (runtime/render/gl, runtime/render/null) draw plain draw data:
they include no scene or component header, neither directly nor through a header they include.
Every offending include is printed as FILE:LINE: the include, and why; the exit code is
1 then.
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
TEMPLATE_RANK = {
    "base": 0,
    "persistence": 1,
    "services": 2, "ui": 2, "shop": 2, "gallery": 2,
    "kit": 3,
    "root": 4,
}
# The modules reach one another through the accessors in src/base and call one another directly (the
# UI shows the shop's coins, the shop shows the UI's menus): they share a rank and may include each other.
MODULES = {"services", "ui", "shop", "gallery"}
# Helpers that need no test framework: a temporary folder, a Dask cluster on this machine.
BENCH_MAY_INCLUDE_FROM_TESTS = {"tests/TempDir.h", "tests/LoopbackCluster.h"}
FUZZ_MAY_INCLUDE_FROM_APP = {"app/ReplayFile.h", "app/ScriptParser.h"}
FUZZ_MAY_INCLUDE_FROM_SRC = {"base", "persistence"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inl"}
CHECKED_TOPS = ("runtime", "src", "app", "bench", "fuzz")
BACKEND_FOLDERS = ("runtime/render/gl/", "runtime/render/null/")
SCENE_HEADERS = {"runtime/core/Component.h", "runtime/core/SceneObject.h", "runtime/core/Scene.h",
                 "runtime/core/Transform.h", "runtime/core/Runtime.h"}


def place(rel):
    """Where a path relative to the root sits: ('runtime', module), ('template', folder),
    ('game', name), ('app', path), ('bench', path), ('fuzz', path), ('tests', path) or None."""
    parts = rel.parts
    if not parts:
        return None
    top = parts[0]
    if top == "runtime" and len(parts) > 2:
        return ("runtime", parts[1])
    if top == "src" and len(parts) > 2:
        if parts[1] == "games":
            return ("game", parts[2]) if len(parts) > 3 else ("table", rel.as_posix())
        return ("template", parts[1])
    if top in ("app", "bench", "fuzz", "tests") and len(parts) > 1:
        return (top, rel.as_posix())
    return None


def resolve(root, including_file, name):
    """The project file an include names, relative to the root, or None for a library's header.
    Project headers are named from the root ("runtime/...", "app/...", "src/..."), from src/ (the
    template's include folder: "ui/UIModule.h", "games/paint/Level.h") or from the file's own folder."""
    parts = name.split("/")
    if parts[0] in ("runtime", "app") and len(parts) > 1:
        return pathlib.PurePosixPath(name)  # named from the root, whether or not the file exists
    for base in (root, root / "src", including_file.parent):
        candidate = (base / name).resolve()
        if candidate.is_file():
            try:
                return candidate.relative_to(root)
            except ValueError:
                return None  # outside the project
    return None


def template_violation(folder, target):
    kind, what = target
    if kind == "runtime":
        return None
    if kind == "template":
        if what not in TEMPLATE_RANK:
            return f"src/{what} is not a known template folder"
        if what == folder or (folder in MODULES and what in MODULES):
            return None
        if TEMPLATE_RANK[what] >= TEMPLATE_RANK[folder]:
            return (f"src/{folder} (rank {TEMPLATE_RANK[folder]}) may not include src/{what} "
                    f"(rank {TEMPLATE_RANK[what]}): includes point down the layers only")
        return None
    if kind in ("game", "table"):
        return "the template never includes a game"
    if kind == "app":
        return "src/ never includes the app"
    return f"src/ never includes {kind}/"


def violation(rel, target, target_rel):
    here = place(rel)
    if here is None:
        return None
    kind, what = target
    where = here[0]
    if where == "runtime":
        module = here[1]
        if kind != "runtime":
            return "the runtime never includes the template, a game or the app"
        if what not in RUNTIME_RANK:
            return f"runtime/{what} is not a known runtime module"
        if module not in RUNTIME_RANK:
            return f"runtime/{module} is not a known runtime module"
        if what == module:
            return None
        if RUNTIME_RANK[what] >= RUNTIME_RANK[module]:
            return (f"runtime/{module} (rank {RUNTIME_RANK[module]}) may not include runtime/{what} "
                    f"(rank {RUNTIME_RANK[what]}): includes point down the layers only")
        return None
    if where == "template":
        if here[1] not in TEMPLATE_RANK:
            return f"src/{here[1]} is not a known template folder (a game goes in src/games/NAME)"
        return template_violation(here[1], target)
    if where == "table":
        # The game table lists the games by their entry functions and includes none of them.
        if kind in ("runtime", "template", "table"):
            return None
        if kind == "game":
            return "the game table includes no game: a game's line declares its entry function"
        return f"the game table never includes {kind}/"
    if where == "game":
        if kind in ("runtime", "template", "table"):
            return None
        if kind == "game":
            return None if what == here[1] else f"src/games/{here[1]} never includes another game, src/games/{what}"
        if kind == "app":
            return "src/ never includes the app"
        return f"src/ never includes {kind}/"
    if where == "app":
        if kind in ("bench", "fuzz", "tests"):
            return f"app/ never includes {kind}/"
        if kind == "game":
            return "app/ reaches a game only through the game table, games/GameTable.h"
        return None
    if where == "bench":
        if kind == "fuzz":
            return "bench/ never includes fuzz/"
        if kind == "tests" and target_rel not in BENCH_MAY_INCLUDE_FROM_TESTS:
            return ("bench/ includes from tests/ only " + ", ".join(sorted(BENCH_MAY_INCLUDE_FROM_TESTS)) +
                    " (a benchmark links no test framework)")
        return None
    if where == "fuzz":
        if kind in ("runtime", "fuzz"):
            return None
        if kind == "template" and what in FUZZ_MAY_INCLUDE_FROM_SRC:
            return None
        if kind == "app" and target_rel in FUZZ_MAY_INCLUDE_FROM_APP:
            return None
        return ("a fuzzer is built from the sources it exercises alone: fuzz/ includes only the runtime, "
                "src/base, src/persistence and " + ", ".join(sorted(FUZZ_MAY_INCLUDE_FROM_APP)))
    return None


def scene_header_reached(root, name, seen):
    """The scene or component header that the project header `name` is or includes (at any depth),
    or None."""
    if name in SCENE_HEADERS:
        return name
    if name in seen or not name.startswith("runtime/"):
        return None
    seen.add(name)
    path = root / name
    if not path.is_file():
        return None
    for line in path.read_text(errors="replace").splitlines():
        match = INCLUDE.match(line)
        found = match and scene_header_reached(root, match.group(2), seen)
        if found:
            return found
    return None


def backend_violation(root, path, name):
    if not path.relative_to(root).as_posix().startswith(BACKEND_FOLDERS):
        return None
    found = scene_header_reached(root, name, set())
    if found is None:
        return None
    through = "" if found == name else f" (it includes {found})"
    return f"a render backend draws plain draw data and includes no scene or component header{through}"


def check(root):
    problems = []
    for top in CHECKED_TOPS:
        base = root / top
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            rel = path.relative_to(root)
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                open_mark, name = match.groups()
                target_rel = resolve(root, path, name)
                if target_rel is None:
                    continue
                target = place(pathlib.PurePosixPath(target_rel))
                if target is None:
                    continue
                why = violation(rel, target, pathlib.PurePosixPath(target_rel).as_posix()) or backend_violation(
                    root, path, name)
                if why:
                    shown = f"<{name}>" if open_mark == "<" else f"\"{name}\""
                    problems.append(f"{rel.as_posix()}:{number}: #include {shown}: {why}")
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
