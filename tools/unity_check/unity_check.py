#!/usr/bin/env python3
"""Compiles each layer as one translation unit, to catch names that would clash in a unity batch.

Usage: unity_check.py <build dir> [<layer target> ...]

The layers are compiled a few files at a time as one (CMake's unity build), and which files share a
batch depends on their order. Two files whose anonymous namespaces declare the same name build
today and break as soon as a new file moves them into one batch. Compiling every file of a layer
together (syntax only) finds every such pair now, whatever the order.
"""
import concurrent.futures
import glob
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

LAYERS = ["virav_tables", "virav_core", "virav_data", "virav_features", "virav_app"]
INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)


def layer_command(commands, target):
    """The compile command of one of the layer's unity batches, and the sources of all of them."""
    unity_dir = os.path.join("CMakeFiles", f"{target}.dir", "Unity")
    batches = [e for e in commands if f"/{unity_dir}/" in e["file"].replace(os.sep, "/")]
    if not batches:
        return None, []
    sources = []
    for batch in sorted(batches, key=lambda e: e["file"]):
        with open(batch["file"], encoding="utf-8") as handle:
            sources += INCLUDE.findall(handle.read())
    return batches[0], sources


def check_layer(commands, target):
    entry, sources = layer_command(commands, target)
    if entry is None:
        return target, 0, f"{target}: no unity batches in the build (configure the build first)\n"
    arguments = entry.get("arguments") or shlex.split(entry["command"])
    kept, skip = [], False
    for argument in arguments:
        if skip:
            skip = False
            continue
        if argument in ("-o", "-c"):
            skip = True
            continue
        kept.append(argument)
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False, encoding="utf-8") as whole:
        whole.write("".join(f'#include "{source}"\n' for source in sources))
    try:
        result = subprocess.run(kept + ["-fsyntax-only", "-O0", "-g0", whole.name], cwd=entry["directory"],
                                capture_output=True, text=True)
    finally:
        os.unlink(whole.name)
    return target, result.returncode, result.stderr


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    build_dir = argv[1]
    targets = argv[2:] or LAYERS
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as handle:
        commands = json.load(handle)
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(targets)) as pool:
        for target, code, errors in pool.map(lambda t: check_layer(commands, t), targets):
            if code != 0:
                failed += 1
                print(f"FAIL {target}: its files do not compile as one batch; give the clashing names "
                      f"in anonymous namespaces names of their own file:\n{errors}")
            else:
                print(f"PASS {target}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
