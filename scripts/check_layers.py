#!/usr/bin/env python3
"""Includes only point down the layers: core <- data <- services <- features <- app.

Reads every #include under src/ and prints file:line for each one that reaches
a layer above the including file's own, relative paths ("../") included.
Exits 1 when there is any. Usage: scripts/check_layers.py [source root]
"""

import re
import sys
from pathlib import Path

LAYERS = ["core", "data", "services", "features", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
SOURCES = {".h", ".hpp", ".cpp", ".cc", ".inl"}


def layer_of(path: Path, src: Path):
    """The layer a path under src/ belongs to; None outside the layers."""
    try:
        first = path.relative_to(src).parts[0]
    except (ValueError, IndexError):
        return None
    return first if first in LAYERS else None


def target_of(include: str, including: Path, src: Path) -> Path:
    """Where an include lands: beside the including file when it is there (or
    when it climbs with ../), otherwise under the source root."""
    beside = (including.parent / include).resolve()
    if include.startswith(".") or beside.exists():
        return beside
    return (src / include).resolve()


def upward_includes(src: Path):
    for file in sorted(src.rglob("*")):
        if file.suffix not in SOURCES or not file.is_file():
            continue
        own = layer_of(file.resolve(), src)
        if own is None or own == "app":
            continue
        lines = file.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            reached = layer_of(target_of(match.group(1), file, src), src)
            if reached is not None and LAYERS.index(reached) > LAYERS.index(own):
                yield file, number, own, reached, match.group(1)


def main() -> int:
    root = Path(__file__).resolve().parent.parent
    src = Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else root / "src"
    found = 0
    for file, number, own, reached, include in upward_includes(src):
        print(f"{file.relative_to(src.parent)}:{number}: {own}/ includes {reached}/ ({include})")
        found += 1
    if found:
        print(f"error: {found} include(s) point up the layers (core <- data <- services <- features <- app)",
              file=sys.stderr)
        return 1
    print("==> Includes point down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
