#!/usr/bin/env python3
"""The layer check refuses an include that runs upward and accepts one that runs down."""
import os
import subprocess
import sys
import tempfile


def run_check(checker, files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as handle:
                handle.write(text)
        return subprocess.run([sys.executable, checker, root], capture_output=True, text=True)


def main(argv):
    checker = argv[1]
    cases = [
        ("core includes data", {"src/core/a/x.h": '#include "data/repositories/y.h"\n'}, 1),
        ("data includes features", {"src/data/x.cpp": '#include "features/shell/app_shell.h"\n'}, 1),
        ("table family includes core", {"src/tables/value.h": '#include "core/money/money.h"\n'}, 1),
        ("a feature area includes another",
         {"src/features/clients/x.cpp": '#include "features/reports/y.h"\n'}, 1),
        ("a feature area includes itself and common",
         {"src/features/clients/a/x.cpp": '#include "features/clients/b/y.h"\n#include "features/common/z.h"\n'}, 0),
        ("engine test includes a screen", {"tests/data/tst_x.cpp": '#include "features/a/b.h"\n'}, 1),
        ("core includes a widget", {"src/core/x.cpp": "#include <QtWidgets/QWidget>\n"}, 1),
        ("data includes core and the records",
         {"src/data/x.cpp": '#include "core/money/money.h"\n#include "tables/users_table.h"\n'}, 0),
        ("core includes the table family", {"src/core/x.h": '#include "tables/table_family.h"\n'}, 0),
        ("app includes every layer", {"src/app/x.cpp": '#include "features/a.h"\n#include "data/b.h"\n'}, 0),
    ]
    failures = 0
    for name, files, expected in cases:
        result = run_check(checker, files)
        if result.returncode != expected:
            failures += 1
            print(f"FAIL {name}: exit {result.returncode}, expected {expected}\n{result.stderr}")
        else:
            print(f"PASS {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
