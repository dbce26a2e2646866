#!/usr/bin/env python3
"""Checks that every #include points down the layers of the house (see docs/architecture.md).

A folder may include from folders below it, never above; the server and the tools never reach
anything that draws (SDL and the drawing parts of the host layer).
"""
import os
import re
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()

# Allowed include prefixes per source prefix (longest source prefix wins).
CORE = ["engine/core/"]
ALLOWED = {
    "engine/core/": CORE,
    "engine/scene/": CORE + ["engine/scene/"],
    "engine/resources/": CORE + ["engine/resources/"],
    "engine/prefab/": CORE + ["engine/scene/", "engine/resources/", "engine/prefab/"],
    "engine/tween/": CORE + ["engine/scene/", "engine/tween/"],
    "engine/anim/": CORE + ["engine/scene/", "engine/tween/", "engine/prefab/", "engine/anim/"],
    "engine/net/": CORE + ["engine/net/"],
    "engine/audio/": CORE + ["engine/scene/", "engine/resources/", "engine/prefab/", "engine/audio/"],
    "engine/render/": CORE + ["engine/scene/", "engine/resources/", "engine/prefab/", "engine/tween/",
                              "engine/render/"],
    "engine/input/": CORE + ["engine/scene/", "engine/prefab/", "engine/render/", "engine/input/"],
    "engine/app/": ["engine/"],
    "protocol/": CORE + ["protocol/"],
    "server/": CORE + ["protocol/", "server/"],
    "framework/": ["engine/", "framework/"],
    "localize/": ["engine/", "framework/", "localize/"],
    "audio/": ["engine/", "framework/", "audio/"],
    "http/": ["engine/", "framework/", "http/"],
    "asset/": ["engine/", "framework/", "asset/"],
    "ui/": ["engine/", "framework/", "asset/", "http/", "audio/", "localize/", "protocol/", "ui/"],
    "game/": ["engine/", "framework/", "asset/", "http/", "audio/", "localize/", "ui/", "protocol/",
              "game/"],
    "tools/": ["engine/", "framework/", "asset/", "http/", "audio/", "localize/", "ui/", "protocol/",
               "game/", "tools/"],
    # The packages' build steps: the launcher icon is drawn with the game's art (no SDL).
    "packaging/": CORE + ["engine/scene/", "engine/resources/", "engine/prefab/", "engine/tween/",
                          "engine/render/", "packaging/"],
}
# Headless programs: never anything that draws.
NO_DRAW = ["server/", "tools/"]
DRAWING = ("engine/render/", "engine/input/", "engine/app/window_", "engine/app/offscreen_", "SDL")

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
PROJECT_DIRS = tuple(p for p in ALLOWED) + ("tests/", "bench/")


def rule_for(path):
    best = None
    for prefix in ALLOWED:
        if path.startswith(prefix) and (best is None or len(prefix) > len(best)):
            best = prefix
    return best


def main():
    faults = []
    for top in ALLOWED:
        base = os.path.join(ROOT, top)
        if not os.path.isdir(base):
            continue
        for dirpath, _, files in os.walk(base):
            for name in files:
                if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, ROOT).replace(os.sep, "/")
                rule = rule_for(rel)
                with open(full, encoding="utf-8", errors="replace") as f:
                    for lineno, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        inc = m.group(1)
                        if any(rel.startswith(p) for p in NO_DRAW) and inc.startswith(DRAWING):
                            faults.append(f"{rel}:{lineno}: headless code includes {inc}")
                            continue
                        if "/" not in inc or not inc.startswith(PROJECT_DIRS):
                            continue  # system or library header
                        if not any(inc.startswith(a) for a in ALLOWED[rule]):
                            faults.append(f"{rel}:{lineno}: {rule} may not include {inc}")
    for f in faults:
        print(f)
    print(f"{len(faults)} layering fault(s)" if faults else "layers are clean")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
