"""Runs clang-tidy over the product's sources, or over those whose path matches a pattern.

    lint.py BUILD_FOLDER [PATTERN]

clang-tidy spends half a minute on Qt's headers for every file it is given, so it is given many files joined into one.
Files whose private names collide are put off to a later batch.
"""

import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
BATCH_SIZE = 80


def read_sources(build, pattern):
    """The sources by the precompiled header they use, and the options that serve all of them."""
    groups, options = {}, {"-std=c++20": None, "-O2": None, "-fPIC": None}
    for entry in json.loads((build / "compile_commands.json").read_text()):
        if not entry["file"].startswith(f"{ROOT}/src/") or not re.search(pattern, entry["file"]):
            continue
        words = shlex.split(entry["command"].replace("-isystem ", "-isystem"))
        options.update(dict.fromkeys(word for word in words if re.match("-I|-isystem|-D(?!.*_EXPORTS)", word)))
        header = next((word for word in words if word.endswith(".pch")), None)
        groups.setdefault(header, []).append(entry["file"])
    return groups, list(options)


def join(files, folder):
    handle, path = tempfile.mkstemp(".cpp", dir=folder)
    os.write(handle, "".join(f'#include "{file}"\n' for file in files).encode())
    os.close(handle)
    return path


def split_off_collisions(files, options, folder):
    """The files that compile as one, and the rest."""
    joined = list(files)
    while len(joined) > 1:
        path = join(joined, folder)
        command = ["clang++-16", "-fsyntax-only", "-w", "-ferror-limit=0", "-fno-diagnostics-show-note-include-stack"]
        result = subprocess.run([*command, *options, path], capture_output=True, text=True)
        if result.returncode == 0:
            break
        lines = {int(line) for line in re.findall(rf"from {re.escape(path)}:(\d+)", result.stderr)} - {1}
        joined = [file for line, file in enumerate(joined, 1) if line not in (lines or {len(joined)})]
    return joined, [file for file in files if file not in joined]


def tidy(files, options, folder):
    command = ["clang-tidy-16", "-quiet", f"--config-file={ROOT}/.clang-tidy", join(files, folder), "--", "-w", *options]
    result = subprocess.run(command, capture_output=True, text=True)
    print(result.stdout, end="", flush=True)
    return result.returncode == 0


def main(build, pattern=""):
    groups, common = read_sources(Path(build), pattern)
    with tempfile.TemporaryDirectory() as folder, ThreadPoolExecutor(os.cpu_count()) as pool:
        runs = []
        for header, files in groups.items():
            options = common + (["-include-pch", header] if header else [])
            while files:
                batches = [files[start : start + BATCH_SIZE] for start in range(0, len(files), BATCH_SIZE)]
                splits = list(pool.map(lambda batch: split_off_collisions(batch, options, folder), batches))
                runs += [(joined, options, folder) for joined, _ in splits]
                files = [file for _, rest in splits for file in rest]
        return 0 if all(list(pool.map(lambda run: tidy(*run), runs))) else 1


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
