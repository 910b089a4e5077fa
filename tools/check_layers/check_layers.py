#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

Usage: check_layers.py <repository root> [<stamp file to touch on success>]

The layers, lowest first: the generated records and the table family; core; data; features; app.
A file may include its own layer and those below. Within features, an area (features/<area>/...)
includes only itself and features/common; the app assembles the areas. Engine tests (tests/core, tests/data), their
support code and the benchmarks' support stay below the widgets; screen tests may use everything.
Core and data never include a Qt Widgets header.
"""
import os
import re
import sys

LAYERS = ["tables", "core", "data", "features", "app"]

# Where code that is not product code may reach: its highest layer.
OUTSIDE_SRC = [
    ("tests/core/", "core"),
    ("tests/data/", "data"),
    ("tests/support/ui/", "app"),
    ("tests/support/", "data"),
    ("tests/features/", "app"),
    ("tests/app/", "app"),
    ("bench/support/", "data"),
    ("bench/bench_startup.cpp", "app"),  # times the whole start-up, so it runs the launcher
    ("bench/bench_back_office.cpp", "app"),  # times the screens in the application's theme
    ("bench/", "features"),
    ("tools/", "data"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
WIDGET_HEADER = re.compile(r"^(QtWidgets/|QtPrintSupport/|QtCharts/)")


def layer_of_header(path):
    """The layer of a project header named as it is included ("core/money/money.h"), or None."""
    top = path.split("/", 1)[0]
    return top if top in LAYERS else None


def layer_of_file(relative):
    if relative.startswith("src/"):
        return layer_of_header(relative[len("src/"):])
    for prefix, layer in OUTSIDE_SRC:
        if relative.startswith(prefix):
            return layer
    return None


def feature_area(path):
    """The feature area of a header or source named from src/ ("features/clients/x.h" -> "clients")."""
    parts = path.split("/")
    if len(parts) >= 3 and parts[0] == "features":
        return parts[1]
    return None


def widget_headers(widgets_dirs):
    names = set()
    for directory in widgets_dirs:
        if os.path.isdir(directory):
            names.update(os.listdir(directory))
    return names


def check(root, widgets_dirs=()):
    bare_widget_names = widget_headers(widgets_dirs)
    problems = []
    for top in ("src", "tests", "bench", "tools"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                own = layer_of_file(relative)
                if own is None:
                    continue
                with open(path, encoding="utf-8", errors="replace") as handle:
                    text = handle.read()
                for match in INCLUDE.finditer(text):
                    kind, included = match.groups()
                    line = text.count("\n", 0, match.start()) + 1
                    if kind == '"':
                        theirs = layer_of_header(included)
                        if theirs and LAYERS.index(theirs) > LAYERS.index(own):
                            problems.append(f"{relative}:{line}: the {own} layer includes \"{included}\" "
                                            f"of the {theirs} layer above it")
                        elif relative.startswith("src/"):
                            mine, other = feature_area(relative[len("src/"):]), feature_area(included)
                            if mine and other and other not in (mine, "common"):
                                problems.append(f"{relative}:{line}: the feature area {mine} includes \"{included}\" "
                                                f"of the feature area {other}")
                    elif LAYERS.index(own) <= LAYERS.index("data") and (
                            WIDGET_HEADER.match(included) or included in bare_widget_names):
                        problems.append(f"{relative}:{line}: the {own} layer includes the widget header <{included}>")
    return problems


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = argv[1]
    stamp = argv[2] if len(argv) > 2 else None
    widgets_dirs = argv[3:]
    problems = check(root, widgets_dirs)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"check_layers: {len(problems)} include(s) run upward; see tools/check_layers/check_layers.py",
              file=sys.stderr)
        return 1
    if stamp:
        with open(stamp, "w", encoding="utf-8"):
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
