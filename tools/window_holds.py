#!/usr/bin/env python3
"""Measures, from outside the program, how long the editor's window thread is held: the real editor is started on a
display of its own with a generated draft and driven with key presses as a user would, while another X client asks the
editor's window for a _NET_WM_PING round trip every few milliseconds, which only the window thread can answer. The
longest wait for an answer is the longest hold. The answer goes to the client that manages the windows, so that client
is this tool: it maps and places the editor's windows as they ask, and nothing else.

Usage: tools/window_holds.py [--bin FOLDER] [--display :NN] [--out FILE.json] [--shots FOLDER] [SCENARIO...]

  --bin       the folder that holds the built editor (default: build/bin beside this tool)
  --display   the display to start Xvfb on (default: the first free one)
  --out       also write the figures as JSON
  --shots     also take a picture of the screen at the end of each scenario, as FOLDER/SCENARIO.png, to see that its
              edits were made
  SCENARIO    edits (200 trims, splits and undos on an ordinary draft), stack1000, stack3000 (play, then Ctrl+E during
              play, on that many stacked tracks with sound), playing (120 trims, splits and undos made while the
              ordinary draft plays), stack1000playing (60 of them on 1,000 stacked tracks); all of them by default

Needs Xvfb, xdotool, PulseAudio and ffmpeg.
"""

import argparse
import ctypes
import ctypes.util
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# Stored kinds of tracks and clips (the resource types of the engine).
VIDEO, AUDIO, PICTURE, TEXT = 1, 2, 3, 4


# --- the X client that pings -------------------------------------------------------------------------------------

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


CLIENT_MESSAGE = 33
MAP_REQUEST = 20
CONFIGURE_REQUEST = 23
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
SUBSTRUCTURE_REDIRECT_MASK = 1 << 20


class MapRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class ConfigureRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("above", ctypes.c_ulong), ("detail", ctypes.c_int),
                ("value_mask", ctypes.c_ulong)]


class WindowChanges(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("sibling", ctypes.c_ulong), ("stack_mode", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", ClientMessage), ("xmaprequest", MapRequest),
                ("xconfigurerequest", ConfigureRequest), ("pad", ctypes.c_long * 24)]


ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class Pinger(threading.Thread):
    """Asks one window for a ping round trip, one at a time, and keeps each round trip's start and length. It also
    manages the display's windows, as the answers go to whoever does."""

    INTERVAL = 0.005

    def __init__(self, display: str):
        super().__init__(daemon=True)
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XDefaultRootWindow", "XInternAtom"):
            getattr(self.x, name).restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        for name in ("XFlush", "XPending", "XConnectionNumber"):
            getattr(self.x, name).argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XConfigureWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_void_p]
        # A window that goes away must not end this client.
        self.ignore_errors = ErrorHandler(lambda display, error: 0)
        self.x.XSetErrorHandler(self.ignore_errors)
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display}")
        self.window = 0
        self.root = self.x.XDefaultRootWindow(self.display)
        self.protocols = self.x.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        self.ping = self.x.XInternAtom(self.display, b"_NET_WM_PING", 0)
        # The answer is sent to the root window, to the client that redirects its children's changes.
        self.x.XSelectInput(self.display, self.root, SUBSTRUCTURE_NOTIFY_MASK | SUBSTRUCTURE_REDIRECT_MASK)
        self.x.XFlush(self.display)
        self.stop = threading.Event()
        self.lock = threading.Lock()
        self.trips = []  # (start, seconds)
        self.pending_since = None

    def run(self):
        stamp = 0x5EED0000
        fd = self.x.XConnectionNumber(self.display)
        while not self.stop.is_set():
            if not self.window:
                self.answered(0)
                select.select([fd], [], [], 0.05)
                continue
            stamp += 1
            event = XEvent()
            event.xclient.type = CLIENT_MESSAGE
            event.xclient.window = self.window
            event.xclient.message_type = self.protocols
            event.xclient.format = 32
            event.xclient.data[0] = self.ping
            event.xclient.data[1] = stamp
            event.xclient.data[2] = self.window
            self.x.XSendEvent(self.display, self.window, 0, 0, ctypes.byref(event))
            self.x.XFlush(self.display)
            sent = time.monotonic()
            with self.lock:
                self.pending_since = sent
            while not self.stop.is_set() and not self.answered(stamp):
                select.select([fd], [], [], 0.05)
            with self.lock:
                self.pending_since = None
                if not self.stop.is_set():
                    self.trips.append((sent, time.monotonic() - sent))
            time.sleep(self.INTERVAL)

    def answered(self, stamp: int) -> bool:
        found = False
        while self.x.XPending(self.display):
            event = XEvent()
            self.x.XNextEvent(self.display, ctypes.byref(event))
            if event.type == MAP_REQUEST:
                self.x.XMapWindow(self.display, event.xmaprequest.window)
                self.x.XFlush(self.display)
                continue
            if event.type == CONFIGURE_REQUEST:
                asked = event.xconfigurerequest
                changes = WindowChanges(asked.x, asked.y, asked.width, asked.height, asked.border_width, asked.above,
                                        asked.detail)
                self.x.XConfigureWindow(self.display, asked.window, asked.value_mask, ctypes.byref(changes))
                self.x.XFlush(self.display)
                continue
            message = event.xclient
            if (event.type == CLIENT_MESSAGE and message.message_type == self.protocols and
                    message.data[0] == self.ping and message.data[1] == stamp):
                found = True
        return found

    def longest_since(self, start: float):
        """The longest round trip that began after `start`, counting one still waiting; in seconds, with its start."""
        with self.lock:
            trips = [trip for trip in self.trips if trip[0] >= start]
            if self.pending_since is not None and self.pending_since >= start:
                trips.append((self.pending_since, time.monotonic() - self.pending_since))
        return max(trips, key=lambda trip: trip[1], default=(start, 0.0))

    def idle(self, quiet: float, limit: float) -> bool:
        """Waits until the window has answered at once for `quiet` seconds; false after `limit` seconds."""
        end = time.monotonic() + limit
        while time.monotonic() < end:
            time.sleep(quiet / 4)
            now = time.monotonic()
            with self.lock:
                waiting = self.pending_since is not None and now - self.pending_since > 0.1
                recent = [trip for trip in self.trips if trip[0] >= now - quiet]
            if not waiting and recent and recent[0][0] <= now - quiet * 0.8 and max(t[1] for t in recent) < 0.1:
                return True
        return False


# --- media and drafts --------------------------------------------------------------------------------------------

def ffmpeg(*arguments):
    subprocess.run(["ffmpeg", "-v", "error", "-y", *map(str, arguments)], check=True)


def make_media(folder: Path) -> dict:
    media = {
        "film": folder / "film.mp4",
        "music": folder / "music.m4a",
        "sticker": folder / "sticker.png",
        "stacked": folder / "stacked.mp4",
    }
    ffmpeg("-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30", "-f", "lavfi", "-i", "sine=440", "-t", 60,
           "-c:v", "libx264", "-preset", "ultrafast", "-g", 30, "-c:a", "aac", media["film"])
    ffmpeg("-f", "lavfi", "-i", "sine=660", "-t", 60, "-c:a", "aac", media["music"])
    ffmpeg("-f", "lavfi", "-i", "color=red@0.8:size=200x200,format=rgba", "-frames:v", 1, media["sticker"])
    ffmpeg("-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30", "-f", "lavfi", "-i", "sine=330", "-t", 10,
           "-c:v", "libx264", "-preset", "ultrafast", "-g", 30, "-c:a", "aac", media["stacked"])
    return media


def clip(kind: int, path, position: int, duration: int, start: int = 0, properties=None) -> dict:
    record = {"type": kind, "subType": 1, "resource_id": -1, "trackPos": position, "duration": duration,
              "materialStartPos": start, "media_path": str(path)}
    if properties:
        record["properties"] = properties
    return record


def ordinary_draft(media: dict) -> dict:
    """A 60 s video split in three with two transitions, a sound, a title and a sticker."""
    thirds = [clip(VIDEO, media["film"], at, 20000, start=at) for at in (0, 20000, 40000)]
    fades = [{"firstClipIndex": index, "secClipIndex": index + 1, "timeLength": 1000, "transitionName": "渐变"}
             for index in (0, 1)]
    return {"tracks": [
        {"type": VIDEO, "clips": thirds, "transitions": fades},
        {"type": VIDEO, "clips": [clip(PICTURE, media["sticker"], 5000, 20000)]},
        {"type": TEXT, "clips": [clip(TEXT, "", 0, 10000, properties={"text": "A title"})]},
        {"type": AUDIO, "clips": [clip(AUDIO, media["music"], 0, 60000)]},
    ]}


def stacked_draft(media: dict, tracks: int) -> dict:
    return {"tracks": [{"type": VIDEO, "clips": [clip(VIDEO, media["stacked"], 0, 10000)]} for _ in range(tracks)]}


def write_draft(root: Path, name: str, document: dict):
    folder = root / name
    folder.mkdir(parents=True)
    (folder / f"{name}.json").write_text(json.dumps({"doc": document}, ensure_ascii=False), encoding="utf-8")


# --- the editor on a display of its own --------------------------------------------------------------------------

class Session:
    def __init__(self, display, scratch: Path):
        # Without a display named, the server takes the first free one and says which.
        where = [display] if display else ["-displayfd", "1"]
        server = subprocess.Popen(["Xvfb", *where, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.processes = [server]
        if not display:
            display = ":" + server.stdout.readline().strip()
        else:
            time.sleep(1)
        if server.poll() is not None:
            raise RuntimeError(f"Xvfb did not start on {display}")
        self.display = display
        self.env = dict(os.environ, DISPLAY=display, HOME=str(scratch / "home"), QT_QPA_PLATFORM="xcb",
                        XDG_RUNTIME_DIR=str(scratch / "runtime"))
        (scratch / "home").mkdir(exist_ok=True)
        (scratch / "runtime").mkdir(mode=0o700, exist_ok=True)
        self.log = open(scratch / "editor.log", "a")
        # A speaker that plays into nothing, so that the sound is mixed as fast as it is heard.
        socket = scratch / "runtime" / "pulse" / "native"
        if not socket.exists():
            self.processes.append(subprocess.Popen(
                ["pulseaudio", "-n", "--exit-idle-time=-1", "--daemonize=no", "-L",
                 "module-null-sink sink_name=out rate=44100", "-L", "module-native-protocol-unix"],
                env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            for _ in range(200):
                if socket.exists():
                    break
                time.sleep(0.05)
        self.pinger = Pinger(display)
        self.pinger.start()
        self.editor = None

    def xdotool(self, *arguments) -> str:
        return subprocess.run(["xdotool", *map(str, arguments)], env=self.env, capture_output=True, text=True,
                              timeout=120).stdout

    def start_editor(self, binaries: Path, drafts: Path, name: str) -> int:
        self.editor = subprocess.Popen([str(binaries / "Veldra"), "-p", str(drafts), "-s", name], env=self.env,
                                       stdout=self.log, stderr=self.log)
        end = time.monotonic() + 300
        while time.monotonic() < end:
            # The editor's own window, not the start window nor a panel's native window.
            windows = self.xdotool("search", "--onlyvisible", "--pid", self.editor.pid, "--name", "^Veldra$").split()
            big = [int(window) for window in windows if self.size_of(int(window))[0] >= 1000]
            if big:
                return big[-1]
            time.sleep(0.5)
        raise RuntimeError("the editor's window did not show")

    def size_of(self, window: int):
        shape = dict(line.split("=") for line in self.xdotool("getwindowgeometry", "--shell", window).split())
        return int(shape.get("WIDTH", 0)), int(shape.get("HEIGHT", 0))

    def stop_editor(self):
        if self.editor and self.editor.poll() is None:
            self.editor.send_signal(signal.SIGTERM)
            try:
                self.editor.wait(20)
            except subprocess.TimeoutExpired:
                self.editor.kill()
                self.editor.wait()

    def close(self):
        self.stop_editor()
        self.pinger.stop.set()
        self.pinger.join(5)
        for process in reversed(self.processes):
            process.terminate()
            process.wait()
        self.log.close()


# --- scenarios ---------------------------------------------------------------------------------------------------

def click(session: Session, window: int, across: float, down: float):
    width, height = session.size_of(window)
    session.xdotool("mousemove", "--window", window, int(width * across), int(height * down), "click", 1)


# Where the editor lays out its timeline, as parts of its window: the ruler, and the lowest track (the film's).
RULER = 0.696
FILM_TRACK = 0.965
# The start window's tour of a new draft, whose "skip" lies here.
SKIP_TOUR = (0.134, 0.232)


def act(session: Session, pinger: Pinger, key: str, dwell: float) -> float:
    """Presses the key, waits `dwell` seconds and then for the window to answer at once again; returns the longest
    hold since the press."""
    start = time.monotonic()
    session.xdotool("key", key)
    time.sleep(dwell)
    pinger.idle(quiet=0.5, limit=120)
    return pinger.longest_since(start)[1]


def edits(session: Session, window: int, pinger: Pinger) -> dict:
    """200 trims, splits and undos on the ordinary draft, made with the editor's keys over its timeline: a click on the
    ruler puts the play head, a click on the film picks its clip there, and Q, W (trims to the play head), Ctrl+B
    (split) and Ctrl+Z (undo) edit it."""
    session.xdotool("windowfocus", "--sync", window)
    click(session, window, *SKIP_TOUR)
    holds = {"trim": 0.0, "split": 0.0, "undo": 0.0}
    actions = [("trim", "q"), ("undo", "ctrl+z"), ("split", "ctrl+b"), ("undo", "ctrl+z"), ("trim", "w"),
               ("undo", "ctrl+z")]
    for turn in range(200):
        kind, key = actions[turn % len(actions)]
        across = 0.12 + 0.03 * (turn % 12)
        click(session, window, across, RULER)
        click(session, window, across, FILM_TRACK)
        holds[kind] = max(holds[kind], act(session, pinger, key, 0.05))
    return holds


def edits_while_playing(turns: int):
    """Trims, splits and undos each made while the draft plays: the play head is put and the film's clip picked as in
    `edits`, play starts, and the key is pressed half a second into play (the edit itself stops play)."""

    def drive(session: Session, window: int, pinger: Pinger) -> dict:
        session.xdotool("windowfocus", "--sync", window)
        click(session, window, *SKIP_TOUR)
        holds = {"play": 0.0, "trim": 0.0, "split": 0.0, "undo": 0.0}
        actions = [("trim", "q"), ("split", "ctrl+b"), ("trim", "w"), ("undo", "ctrl+z")]
        for turn in range(turns):
            kind, key = actions[turn % len(actions)]
            across = 0.12 + 0.03 * (turn % 12)
            click(session, window, across, RULER)
            click(session, window, across, FILM_TRACK)
            holds["play"] = max(holds["play"], act(session, pinger, "space", 0.5))
            holds[kind] = max(holds[kind], act(session, pinger, key, 0.05))
        return holds

    return drive


def play_and_menu_key(session: Session, window: int, pinger: Pinger) -> dict:
    """Play, Ctrl+E three seconds into play (the box it opens closed again), and a press of Space that stops play;
    three times. Each hold counts until the window answers at once again."""
    session.xdotool("windowfocus", "--sync", window)
    click(session, window, *SKIP_TOUR)
    holds = {"first play": 0.0, "play": 0.0, "Ctrl+E during play": 0.0, "stop": 0.0}
    for turn in range(3):
        which = "first play" if turn == 0 else "play"
        holds[which] = max(holds[which], act(session, pinger, "space", 3))
        holds["Ctrl+E during play"] = max(holds["Ctrl+E during play"], act(session, pinger, "ctrl+e", 1))
        act(session, pinger, "Escape", 0.5)
        holds["stop"] = max(holds["stop"], act(session, pinger, "space", 0.5))
    return holds


SCENARIOS = {
    "edits": (ordinary_draft, edits),
    "stack1000": (lambda media: stacked_draft(media, 1000), play_and_menu_key),
    "stack3000": (lambda media: stacked_draft(media, 3000), play_and_menu_key),
    "playing": (ordinary_draft, edits_while_playing(120)),
    "stack1000playing": (lambda media: stacked_draft(media, 1000), edits_while_playing(60)),
}


def measure(binaries: Path, display: str, names, shots: Path | None = None) -> dict:
    results = {}
    with tempfile.TemporaryDirectory(prefix="window-holds-") as scratch_name:
        scratch = Path(scratch_name)
        media = make_media(scratch)
        drafts = scratch / "drafts"
        for name in names:
            make, drive = SCENARIOS[name]
            write_draft(drafts, name, make(media))
            session = Session(display, scratch)
            try:
                opened = time.monotonic()
                window = session.start_editor(binaries, drafts, name)
                pinger = session.pinger
                pinger.window = window
                settled = pinger.idle(quiet=2.0, limit=300)
                figures = {"open": time.monotonic() - opened, "settled": settled}
                figures.update(drive(session, window, pinger))
                if shots:
                    shots.mkdir(parents=True, exist_ok=True)
                    subprocess.run(["import", "-window", "root", str(shots / f"{name}.png")], env=session.env,
                                   check=False, timeout=60)
                figures["longest"] = pinger.longest_since(0)[1]
                figures["round trips"] = len(pinger.trips)
                results[name] = figures
            finally:
                session.close()
            print(f"{name}: " + ", ".join(f"{key} {value:.3f}" if isinstance(value, float) else f"{key} {value}"
                                          for key, value in figures.items()), flush=True)
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", type=Path, default=ROOT / "build" / "bin")
    parser.add_argument("--display")
    parser.add_argument("--out", type=Path)
    parser.add_argument("--shots", type=Path)
    parser.add_argument("scenarios", nargs="*", metavar="SCENARIO")
    arguments = parser.parse_args()
    unknown = set(arguments.scenarios) - set(SCENARIOS)
    if unknown:
        sys.exit(f"unknown scenarios: {', '.join(sorted(unknown))}; known: {', '.join(SCENARIOS)}")
    for program in ("Xvfb", "xdotool", "pulseaudio", "ffmpeg"):
        if not shutil.which(program):
            sys.exit(f"{program} is needed")
    results = measure(arguments.bin.resolve(), arguments.display, arguments.scenarios or SCENARIOS, arguments.shots)
    if arguments.out:
        arguments.out.write_text(json.dumps(results, indent=2))


if __name__ == "__main__":
    main()
