"""Checks the folders' layers, then runs clang-tidy over the product's sources, or over those whose path matches a pattern.

    lint.py BUILD_FOLDER [PATTERN]
    lint.py --layers

Inside a library, a folder includes only the folders listed before it in the library's FOLDERS, and itself; the
includes that tools/upward-includes.txt names are the exceptions, each under its reason. `--layers` checks only that.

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
UPWARD_INCLUDES = ROOT / "tools" / "upward-includes.txt"
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"/]+)/([^"]+)"')


def library_folders(root):
    """Each library's folder and its folders, lowest first, as its CMakeLists.txt lists them."""
    for cmake in sorted((root / "src").glob("*/CMakeLists.txt")):
        found = re.search(r"veldra_add_library\([^)]*?\bFOLDERS\s+(.*?)\s*(?:\b[A-Z_]{2,}\b|\))", cmake.read_text(), re.S)
        if found:
            yield cmake.parent, found.group(1).split()


def upward_includes(root):
    """'library/folder/file include' for every include of a folder that stands later in its library's list."""
    for library, folders in library_folders(root):
        rank = {folder: place for place, folder in enumerate(folders)}
        for path in sorted(library.rglob("*")):
            if path.suffix not in (".h", ".cpp") or path.relative_to(library).parts[0] not in rank:
                continue
            own = rank[path.relative_to(library).parts[0]]
            for line in path.read_text(errors="replace").splitlines():
                include = INCLUDE.match(line)
                if include and rank.get(include.group(1), -1) > own:
                    yield f"{path.relative_to(root / 'src')} {include.group(1)}/{include.group(2)}"


def allowed_includes(listing):
    """The includes that the list allows, and its faults: an entry must follow a reason, a comment line."""
    allowed, faults, reason = set(), [], False
    for number, line in enumerate(listing.read_text().splitlines(), 1):
        line = line.strip()
        if not line:
            reason = False
        elif line.startswith("#"):
            reason = True
        elif not reason:
            faults.append(f"{listing.name}:{number}: no reason above '{line}'")
        else:
            allowed.add(" ".join(line.split()))
    return allowed, faults


def check_layers(root=ROOT, listing=UPWARD_INCLUDES):
    """Reports each include that runs up its library's folders unlisted, and each entry of the list that is gone."""
    found = set(upward_includes(root))
    allowed, faults = allowed_includes(listing)
    faults += [f"{entry.split()[0]}: includes {entry.split()[1]}, which is above it" for entry in sorted(found - allowed)]
    faults += [f"{listing.name}: no longer needed, remove '{entry}'" for entry in sorted(allowed - found)]
    for fault in faults:
        print(fault)
    if faults:
        print(f"A folder includes only the folders that its library's FOLDERS lists before it; see {listing.name}.")
    return not faults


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
    if build == "--layers":
        return 0 if check_layers() else 1
    layered = check_layers()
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
        tidied = all(list(pool.map(lambda run: tidy(*run), runs)))
    return 0 if layered and tidied else 1


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
