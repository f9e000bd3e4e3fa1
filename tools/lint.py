"""Checks the folders' layers and the rules of the sources, then runs clang-tidy over the product's sources, or over
those whose path matches a pattern.

    lint.py BUILD_FOLDER [PATTERN]
    lint.py --layers

Inside a library, a folder includes only the folders listed before it in the library's FOLDERS, and itself; the
includes that tools/upward-includes.txt names are the exceptions, each under its reason. Only the engine's services,
and the folders above them, include the cloud library: a folder below asks through an interface of its own, which the
services fill. That rule has no exceptions. No file of the engine, or of its AI module, includes QtWidgets, which
they do not link.

A stored key that the engine declares (a constant k...Key, a row's `.key`, a table's Param() or Row(), a list k...Keys)
is spelled only where it is declared; everything else uses the declaration. The spellings that tools/key-spellings.txt
names are the exceptions, each under its reason. Only keys with an underscore are looked for: a single word is as
often an object name, a uniform or a field of another format.

No file of src waits in a nested event loop; the files that tools/event-loops.txt names are the exceptions, each under
its reason.

The application talks to the service through the cloud library's typed clients and records in api/, never through its
transport/, not even through the api/ headers that it includes: the files that tools/transport-includes.txt names are
the exceptions, each under its reason.

Only the cloud library's transport/ makes a network manager or reads a network reply, so that every body the program
reads is bounded in one place. That rule has no exceptions.

`--layers` checks only these rules, without a build.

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
KEY_SPELLINGS = ROOT / "tools" / "key-spellings.txt"
EVENT_LOOPS = ROOT / "tools" / "event-loops.txt"
TRANSPORT_INCLUDES = ROOT / "tools" / "transport-includes.txt"
TRANSPORT = "transport"
ENGINE = "U7videoAPI"
# The engine's module of local AI features, which links the engine and no widgets either.
AI_MODULE = "U7videoAI"
CLOUD = "cloud"
SERVICES = "services"
# Either form: the include path finds a folder's header as well between angle brackets as between quotes.
INCLUDE = re.compile(r'\s*#\s*include\s+["<]([^"<>]+)[">]')
# A header of QtWidgets: its folder is on the include path of every library that uses QtCore.
WIDGETS = re.compile(r"\s*#\s*include\s+<(QtWidgets(?:/[^>]+)?)>")


def library_folders(root):
    """Each library's folder and its folders, lowest first, as its CMakeLists.txt lists them."""
    for cmake in sorted((root / "src").glob("*/CMakeLists.txt")):
        found = re.search(r"veldra_add_library\([^)]*?\bFOLDERS\s+(.*?)\s*(?:\b[A-Z_]{2,}\b|\))", cmake.read_text(), re.S)
        if found:
            yield cmake.parent, found.group(1).split()


def include_of(root, path, line):
    """(library, folder, rest) of the header that a line includes, however its path is spelled: from a folder of a
    library ("clipmodel/Clip.h", "api/../transport/HttpKit.h"), whose library is then None, or from the file's own
    folder ("../clipmodel/Clip.h", "../../cloud/transport/HttpKit.h"); None for a line that includes nothing in a
    folder."""
    include = INCLUDE.match(code_of(line)[0])
    if not include:
        return None
    header = include.group(1)
    if header.startswith("../"):
        found = Path(os.path.normpath(path.resolve().parent / header))
        src = (root / "src").resolve()
        if not found.is_relative_to(src) or len(found.relative_to(src).parts) < 3:
            return None
        library, folder, *rest = found.relative_to(src).parts
        return library, folder, "/".join(rest)
    parts = os.path.normpath(header).split(os.sep)
    return (None, parts[0], "/".join(parts[1:])) if len(parts) > 1 else None


def upward_includes(root):
    """'library/folder/file include' for every include of a folder that stands later in its library's list."""
    for library, folders in library_folders(root):
        rank = {folder: place for place, folder in enumerate(folders)}
        for path in sorted(library.rglob("*")):
            if path.suffix not in (".h", ".cpp") or path.relative_to(library).parts[0] not in rank:
                continue
            own = rank[path.relative_to(library).parts[0]]
            for line in path.read_text(errors="replace").splitlines():
                include = include_of(root, path, line)
                if include and include[0] in (None, library.name) and rank.get(include[1], -1) > own:
                    yield f"{path.relative_to(root / 'src')} {include[1]}/{include[2]}"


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


def cloud_includes(root):
    """'file include' for every include of the cloud library in a folder of the engine below its services."""
    libraries = {library.name: folders for library, folders in library_folders(root)}
    engine, cloud = libraries.get(ENGINE, []), set(libraries.get(CLOUD, []))
    below = set(engine[: engine.index(SERVICES)] if SERVICES in engine else engine)
    for path in sources(root / "src" / ENGINE):
        if path.relative_to(root / "src" / ENGINE).parts[0] not in below:
            continue
        for line in path.read_text(errors="replace").splitlines():
            include = include_of(root, path, line)
            if include and include[0] in (None, CLOUD) and include[1] in cloud:
                yield f"{path.relative_to(root / 'src').as_posix()} {include[1]}/{include[2]}"


def widget_includes(root):
    """'file include' for every include of QtWidgets in the engine and its AI module."""
    for path in sources(root / "src" / ENGINE) + sources(root / "src" / AI_MODULE):
        for line in path.read_text(errors="replace").splitlines():
            include = WIDGETS.match(line)
            if include:
                yield f"{path.relative_to(root / 'src').as_posix()} {include.group(1)}"


def check_widgets(root=ROOT):
    """Reports each include of QtWidgets in the engine, which a build only rejects once a widget's symbol is used."""
    faults = [
        f"{file}: includes {header}, but the engine has no widgets"
        for file, header in (entry.split() for entry in sorted(set(widget_includes(root))))
    ]
    for fault in faults:
        print(fault)
    if faults:
        print("The engine asks through foundation/UserPrompts.h, which the application fills with its dialogs.")
    return not faults


def check_cloud(root=ROOT):
    """Reports each include of the cloud library below the engine's services."""
    # Without the cloud's folders no include could be told from another, and every one would pass.
    if not any(library.name == CLOUD and folders for library, folders in library_folders(root)):
        print(f"src/{CLOUD}/CMakeLists.txt: no FOLDERS found, so the includes of the cloud library cannot be checked")
        return False
    faults = [
        f"{file}: includes {header} of the cloud library, below the services"
        for file, header in (entry.split() for entry in sorted(set(cloud_includes(root))))
    ]
    for fault in faults:
        print(fault)
    if faults:
        print(
            f"Only {SERVICES} and the folders above it include the cloud library; a folder below declares an "
            f"interface that {SERVICES} fills, as foundation/DownloadWorker.h is filled."
        )
    return not faults


# A string literal, the comment that ends a line, or a block comment within it (or running on past its end).
TOKEN = re.compile(r'"((?:[^"\\\n]|\\.)*)"|//.*|/\*.*?(?:\*/|$)')
KEY = re.compile(r"[a-z][a-z0-9]*(?:_[a-z0-9]+)+")
KEY_DECLARATIONS = [
    re.compile(r'\bk\w*Key\s*(?:\[\])?\s*=\s*"([^"]+)"'),
    re.compile(r'\.key\s*=\s*"([^"]+)"'),
    re.compile(r'\b(?:Param|Row)\(\s*"([^"]+)"'),
]
KEY_LISTS = re.compile(r'\bk\w*(?:Keys|Anchors|Params)\b[^=;{]*=\s*(?:std::to_array<\w+>\()?\{(.*?)\}\)?;', re.S)
EVENT_LOOP = re.compile(r"\bQEventLoop\b|\bprocessEvents\b")
# A network manager made: on the heap, in an owner, or as a variable or member of its own.
MANAGER_MADE = re.compile(
    r"\bnew\s+QNetworkAccessManager\b|<\s*QNetworkAccessManager\s*>\s*\(|"
    r"(?<![<,\w])\s*QNetworkAccessManager\s+(?!\*|&)\w+\s*(?:[;({]|=\s*QNetworkAccessManager)"
)
# A name that holds a network reply, and what reads one: its signal of data, or a read of what it holds.
REPLY_NAME = re.compile(r"\bQNetworkReply\s*\*\s*(?:const\s+)?(\w+)|\bQPointer<\s*QNetworkReply\s*>\s*(\w+)")
REPLY_SIGNAL = re.compile(r"&QNetworkReply::readyRead\b|SIGNAL\(\s*readyRead\(\)\s*\)")
READ_CALLS = r"(?:readAll|read|readLine|peek|bytesAvailable|setReadBufferSize)"


def sources(folder):
    return sorted(path for path in folder.rglob("*") if path.suffix in (".h", ".cpp"))


def code_of(line):
    """The line without its comments, and the texts of its string literals."""
    stripped = line.strip()
    # A line that goes on with a block comment of the lines before is a comment up to the comment's end.
    if stripped.startswith(("* ", "*/")) or stripped == "*":
        if "*/" not in stripped:
            return "", []
        line = line[line.index("*/") + 2 :]
    code, texts, start = "", [], 0
    for token in TOKEN.finditer(line):
        if token.group(0).startswith("//"):
            return code + line[start : token.start()], texts
        if token.group(0).startswith("/*"):
            code += line[start : token.start()] + " "
            start = token.end()
            continue
        texts.append(token.group(1))
    return code + line[start:], texts


def declared_keys(root):
    """Each stored key that the engine declares, with the files that declare it."""
    keys = {}
    for path in sources(root / "src" / ENGINE):
        # What comments show, as the examples of ParamTable.h, declares nothing.
        text = "\n".join(code_of(line)[0] for line in path.read_text(errors="replace").splitlines())
        found = [match.group(1) for pattern in KEY_DECLARATIONS for match in pattern.finditer(text)]
        found += [key for listing in KEY_LISTS.finditer(text) for key in TOKEN.findall(listing.group(1))]
        for key in found:
            if KEY.fullmatch(key):
                keys.setdefault(key, set()).add(path.relative_to(root / "src").as_posix())
    return keys


def key_spellings(root):
    """'file key' for every declared key that a file of src/ spells outside its declarations."""
    keys = declared_keys(root)
    for path in sources(root / "src"):
        name = path.relative_to(root / "src").as_posix()
        spelled = set()
        for line in path.read_text(errors="replace").splitlines():
            spelled.update(text for text in code_of(line)[1] if name not in keys.get(text, {name}))
        yield from (f"{name} {key}" for key in sorted(spelled))


def event_loops(root):
    """Every file of src that runs events inside a call."""
    for path in sources(root / "src"):
        if any(EVENT_LOOP.search(code_of(line)[0]) for line in path.read_text(errors="replace").splitlines()):
            yield path.relative_to(root / "src").as_posix()


def code_text(path):
    return "\n".join(code_of(line)[0] for line in path.read_text(errors="replace").splitlines())


def network_use(root):
    """'file what' for every file of src outside the cloud's transport that makes a network manager or reads a reply."""
    transport = root / "src" / CLOUD / TRANSPORT
    for path in sources(root / "src"):
        if transport in path.parents:
            continue
        code = code_text(path)
        name = path.relative_to(root / "src").as_posix()
        if MANAGER_MADE.search(code):
            yield f"{name}: makes a QNetworkAccessManager"
        # A source reads the members that its header declares.
        header = path.with_suffix(".h")
        declared = code + (code_text(header) if path.suffix == ".cpp" and header.exists() else "")
        replies = {match.group(1) or match.group(2) for match in REPLY_NAME.finditer(declared)}
        reads = [rf"\b{re.escape(reply)}\s*(?:->|\.)\s*{READ_CALLS}\s*\(" for reply in sorted(replies)]
        if REPLY_SIGNAL.search(code) or any(re.search(read, code) for read in reads):
            yield f"{name}: reads a QNetworkReply"


def check_network(root=ROOT):
    """Reports each network manager made, and each reply read, outside the cloud's transport."""
    faults = list(network_use(root))
    for fault in faults:
        print(fault)
    if faults:
        print(
            f"Only src/{CLOUD}/{TRANSPORT}/ makes network managers (cloud::NewDirectManager) and reads replies "
            f"(cloud::HttpExchange, which bounds what is held of every body); send through them."
        )
    return not faults


def transport_includes(root):
    """Every file of the application that sees a header of the cloud library's transport, by the road it takes: the
    header it includes, or the chain of the other libraries' headers by which it includes one."""
    roads = {}
    for path in sources(root / "src" / "app"):
        road = transport_road(root, path, roads)
        if road:
            yield path.relative_to(root / "src").as_posix(), road


def library_header(root, include):
    """The header of a library other than the application's that an include names, as (name, path); None when it
    names none. A folder's header is searched in each library, as the include path finds it."""
    library, folder, rest = include
    if library == "app" or not rest.endswith(".h"):
        return None
    libraries = [library] if library else sorted(p.name for p in (root / "src").iterdir() if p.name != "app")
    for name in libraries:
        header = root / "src" / name / folder / rest
        if header.is_file():
            return f"{folder}/{rest}", header
    return None


def transport_road(root, path, roads, through=(), reading=None, cut=None):
    """The first road from a file's includes to a header of the transport, followed through the headers of the other
    libraries that it includes; None when there is none. `roads` keeps what each header was found to lead to, unless
    it was not read whole: headers that include each other are read once each on a road, and one that met a header
    still being read is read again from the next file that includes it. `cut` gathers the headers met so."""
    reading = set() if reading is None else reading
    for line in path.read_text(errors="replace").splitlines():
        include = include_of(root, path, line)
        if not include or include[0] == "app":
            continue
        if include[1] == TRANSPORT and include[0] in (None, CLOUD):
            return " > ".join([*through, f"{TRANSPORT}/{include[2]}"])
        found = library_header(root, include)
        if not found or found[0] in through:
            continue
        name, header = found
        if name in reading:
            if cut is not None:
                cut.add(name)
            continue
        if name in roads:
            road = roads[name]
        else:
            reading.add(name)
            met = set()
            road = transport_road(root, header, roads, (name,), reading, met)
            reading.discard(name)
            met.discard(name)
            if road or not met:
                roads[name] = road
            elif cut is not None:
                cut.update(met)
        if road:
            return " > ".join([*through, road])
    return None


def check_listed(found, listing, fault, advice):
    """Reports each finding that the list does not allow, and each entry of the list that is gone."""
    found = set(found)
    allowed, faults = allowed_includes(listing)
    allowed = {entry for line in allowed for entry in expand(line)}
    faults += [fault(entry) for entry in sorted(found - allowed)]
    faults += [f"{listing.name}: no longer needed, remove '{entry}'" for entry in sorted(allowed - found)]
    for line in faults:
        print(line)
    if faults:
        print(advice)
    return not faults


def expand(line):
    """An entry 'file key key...' allows each of its keys in that file."""
    words = line.split()
    return [" ".join(words)] if len(words) < 3 else [f"{words[0]} {word}" for word in words[1:]]


def check_keys(root=ROOT, listing=KEY_SPELLINGS):
    return check_listed(
        key_spellings(root),
        listing,
        lambda entry: f"{entry.split()[0]}: spells the stored key \"{entry.split()[1]}\", which the engine declares",
        f"Use the engine's declaration of a stored key; see {listing.name} for the spellings that are not the key.",
    )


def check_event_loops(root=ROOT, listing=EVENT_LOOPS):
    return check_listed(
        event_loops(root),
        listing,
        lambda entry: f"{entry}: runs a nested event loop (QEventLoop or processEvents)",
        f"Wait with a signal, a callback or a modal dialog's own loop; see {listing.name}.",
    )


def check_transport_includes(root=ROOT, listing=TRANSPORT_INCLUDES):
    roads = dict(transport_includes(root))
    return check_listed(
        roads,
        listing,
        lambda entry: f"{entry}: includes a header of the cloud library's {TRANSPORT}/: {roads[entry]}",
        f"Ask the service through a typed client of the cloud library's api/, which hands back records, and keep the "
        f"{TRANSPORT}/ out of the api/ headers that the application includes; see {listing.name}.",
    )


def check_sources(root=ROOT):
    # Each check reports all its faults, whatever the others found.
    return all(
        [
            check_layers(root),
            check_cloud(root),
            check_widgets(root),
            check_keys(root),
            check_event_loops(root),
            check_transport_includes(root),
            check_network(root),
        ]
    )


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
        return 0 if check_sources() else 1
    layered = check_sources()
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
