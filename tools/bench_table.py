#!/usr/bin/env python3
"""Prints the benchmarks' results as one table: each goal, what it was measured against in the same run, the
ratio and whether the goal is met.

Usage: bench_table.py PROGRAM.json...  (what each benchmark program writes with --benchmark_out, named after it)
"""

import json
import os
import sys
from dataclasses import dataclass
from typing import Optional

UNIT_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


@dataclass
class Figure:
    text: str
    value: float


def number(value: float) -> str:
    return f"{value:.0f}" if abs(value) >= 100 else f"{value:.3g}"


def milliseconds(ms: float) -> str:
    if ms >= 1000:
        return f"{number(ms / 1000)} s"
    if ms < 1:
        return f"{number(ms * 1000)} us"
    return f"{number(ms)} ms"


def run(results: dict, name: str) -> Optional[dict]:
    found = results.get(name)
    if found is None or found.get("error_occurred"):
        return None
    return found


@dataclass
class Time:
    """The wall-clock time of one benchmark (or its manual time, where it keeps one)."""

    name: str

    def names(self) -> set[str]:
        return {self.name}

    def read(self, results: dict) -> Optional[Figure]:
        found = run(results, self.name)
        if found is None:
            return None
        ms = found["real_time"] * UNIT_TO_MS[found["time_unit"]]
        return Figure(milliseconds(ms), ms)


@dataclass
class Counter:
    """A counter that a benchmark reports, times `scale`; shown in `unit` (" ms" as a time)."""

    name: str
    key: str
    unit: str = ""
    scale: float = 1.0

    def names(self) -> set[str]:
        return {self.name}

    def read(self, results: dict) -> Optional[Figure]:
        found = run(results, self.name)
        if found is None or self.key not in found:
            return None
        value = found[self.key] * self.scale
        return Figure(milliseconds(value) if self.unit == " ms" else f"{number(value)}{self.unit}", value)


@dataclass
class Product:
    first: Counter
    second: Counter
    unit: str

    def names(self) -> set[str]:
        return self.first.names() | self.second.names()

    def read(self, results: dict) -> Optional[Figure]:
        a, b = self.first.read(results), self.second.read(results)
        if a is None or b is None:
            return None
        return Figure(f"{number(a.value * b.value)}{self.unit}", a.value * b.value)


@dataclass
class Goal:
    """One row: `measure` is compared with `reference` of the same run, or with `limit` alone when there is none. A goal
    without a limit is a figure to report: its row has no verdict."""

    title: str
    target: str
    limit: Optional[float]
    measure: Time | Counter | Product
    reference: Optional[Time | Counter] = None
    # Met below the limit, instead of at most at it.
    strict: bool = False
    # The ratio as the benchmark itself states it, where that is not measure over reference (medians, say).
    ratio: Optional[Counter] = None
    # Why `./dev bench` does not measure the goal; it is listed, unmeasured, with the other goals of its program.
    not_measured: Optional[str] = None

    def names(self) -> set[str]:
        return self.measure.names() | (self.reference.names() if self.reference else set())


def larger_against_smaller(title: str, larger: str, smaller: str, limit: float, target: str) -> Goal:
    return Goal(title, target, limit, Time(larger), Time(smaller))


def export_goals(program: str, where: str) -> list[Goal]:
    """The export's goals, of `program`'s report: our export against the ffmpeg program, the layer series and memory."""
    run_of = lambda name: f"{program}:{name}/iterations:1/manual_time"
    goals = [Goal(f"Export of {work} against the ffmpeg program{where}", f"<= {limit}x", limit, Time(run_of(name)),
                  Counter(run_of(name), "ffmpeg_s", " ms", 1000))
             for work, name, limit in [("one 1080p clip", "ExportOneClip", 1.1),
                                       ("two layers and a title", "ExportTwoLayersAndATitle", 1.1),
                                       ("two layers, the upper at 50 % opacity, and a title",
                                        "ExportTwoLayersAtHalfOpacityAndATitle", 1.1),
                                       ("two layers, the upper in the screen mode, and a title",
                                        "ExportTwoLayersInTheScreenModeAndATitle", 1.1),
                                       ("a fade of 1 s between two 1080p clips", "ExportAFadeBetweenTwoClips", 1.1),
                                       ("six cut clips and two titles", "ExportSixCutClipsAndTwoTitles", 1.3)]]
    # A script's export of a new draft, and the program given that export's encoder settings, as whole processes.
    goals += [Goal(f"Export of {work} by a script against the ffmpeg program, as whole processes{where}", "<= 1.05x",
                   1.05, Time(run_of(name)), Counter(run_of(name), "ffmpeg_s", " ms", 1000))
              for work, name in [("10 s of 1080p", "ExportOneClipAsWholeProcesses"),
                                 ("60 s of 1080p", "ExportSixtySecondsAsWholeProcesses")]]
    # What the export costs in processor time, every thread counted, against what the program's costs.
    goals += [Goal(f"Processor time of the export of {work} against the ffmpeg program's{where}", "reported", None,
                   Counter(run_of(name), "cpu_s", " ms", 1000), Counter(run_of(name), "ffmpeg_cpu_s", " ms", 1000))
              for work, name in [("one 1080p clip", "ExportOneClip"),
                                 ("two layers, the upper at 50 % opacity, and a title",
                                  "ExportTwoLayersAtHalfOpacityAndATitle"),
                                 ("two layers, the upper in the screen mode, and a title",
                                  "ExportTwoLayersInTheScreenModeAndATitle"),
                                 ("a fade of 1 s between two 1080p clips", "ExportAFadeBetweenTwoClips")]]
    # Stacked layers: time no faster than the layers, and memory bounded.
    for name, layers_of in [("ExportVideoLayers", lambda n: f"{n} video layer{'s' if n > 1 else ''}"),
                            ("ExportStillLayers", lambda n: f"{n} layer{'s' if n > 1 else ''} of one still"),
                            ("ExportLayersOfDifferentStills",
                             lambda n: f"{n} layers of different stills" if n > 1 else "1 layer of a still")]:
        goals += [Goal(f"Export of {layers_of(n)}{where}: time against 1 layer", f"<= {n}x", n,
                       Time(run_of(f"{name}/{n}")), Time(run_of(f"{name}/1"))) for n in (10, 50, 100)]
        goals += [Goal(f"Export of {layers_of(n)}{where}: peak memory", "< 2048 MB", 2048,
                       Counter(run_of(f"{name}/{n}"), "peak_MB", " MB"), strict=True) for n in (1, 10, 50, 100)]
    memory = f"{program}:ExportMemoryOfATenfoldDraft/iterations:1/real_time"
    goals += [
        Goal(f"Export of 10 s of 1080p{where}: peak memory", "< 1024 MB", 1024, Counter(memory, "peak_MB", " MB"),
             strict=True),
        Goal(f"Export memory of a tenfold draft against one clip{where}", "<= 1.2x", 1.2,
             Product(Counter(memory, "peak_MB"), Counter(memory, "ratio"), " MB"), Counter(memory, "peak_MB", " MB")),
    ]
    return goals


GOALS = [
    # Text
    larger_against_smaller("200 subtitles open, until the first can be drawn, against 20",
                           "Subtitles:OpenSubtitles/UntilTheFirstCanBeDrawn/200/real_time",
                           "Subtitles:OpenSubtitles/UntilTheFirstCanBeDrawn/20/real_time", 3, "<= 3x"),
    larger_against_smaller("200 subtitles open, the load alone, against 20", "Subtitles:OpenSubtitles/LoadAlone/200/real_time",
                           "Subtitles:OpenSubtitles/LoadAlone/20/real_time", 3, "<= 3x"),
    # Timeline
    larger_against_smaller("Playhead move with 1,000 clips against 10", "AppTimeline:PlayheadMove/1000/iterations:2000",
                           "AppTimeline:PlayheadMove/10/iterations:2000", 2, "<= 2x"),
    larger_against_smaller("Clip move with 1,000 clips against 100", "AppTimeline:MoveClip/1000/iterations:200",
                           "AppTimeline:MoveClip/100/iterations:200", 12, "<= 12x"),
    # Playback, held to 8 cores by `./dev bench`
    Goal("1080p with a title in the monitor, on 8 cores: frames skipped", "<= 2 %", 2,
         Counter("AppPlayback:VideoWithTitleInTheMonitor/iterations:1/real_time", "skipped_percent", " %")),
    # Editing
    larger_against_smaller("Cut with 1,000 clips against 100", "editing:CutAndUndo/cut/1000/iterations:500/manual_time",
                           "editing:CutAndUndo/cut/100/iterations:500/manual_time", 12, "<= 12x"),
    larger_against_smaller("Undo of a cut with 1,000 clips against 100",
                           "editing:CutAndUndo/undo/1000/iterations:500/manual_time",
                           "editing:CutAndUndo/undo/100/iterations:500/manual_time", 12, "<= 12x"),
    # Drafts
    larger_against_smaller("Draft save with 1,000 clips against 100", "drafts:SaveDraft/1000/iterations:20",
                           "drafts:SaveDraft/100/iterations:20", 12, "<= 12x"),
    # Medians of a few rounds each: see benchmarks/drafts.cpp.
    larger_against_smaller("Draft open with 1,000 clips against 100",
                           "drafts:OpenDraft/1000/iterations:20/repeats:5_median",
                           "drafts:OpenDraft/100/iterations:20/repeats:5_median", 12, "<= 12x"),
    # Decoding
    Goal("Forward decoding of 10 s of 1080p against the ffmpeg program", "<= 1.3x", 1.3,
         Time("decoding:ForwardDecoding/iterations:5/manual_time"),
         Counter("decoding:ForwardDecoding/iterations:5/manual_time", "ffmpeg_ms", " ms")),
    Goal("1,000 clips show a frame each: decoders open at most", "<= 16", 16,
         Counter("decoding:ThousandClips/iterations:1/real_time", "most_decoders_open")),
    Goal("1,000 clips play: decoders open at most (idle ones close)", "<= 16", 16,
         Counter("many_clips:ThousandClips/iterations:1/real_time", "most_decoders")),
    # Compositor: a frame's median time in plain full-frame passes of the same run
    Goal("1080p frame of an untouched video, in plain passes", "<= 3x", 3,
         Time("Compositor:Frame/UntouchedVideo/iterations:60/manual_time"),
         Counter("Compositor:Frame/UntouchedVideo/iterations:60/manual_time", "pass_ms", " ms"),
         ratio=Counter("Compositor:Frame/UntouchedVideo/iterations:60/manual_time", "passes")),
    Goal("1080p frame with an overlay and a title, in plain passes", "<= 5x", 5,
         Time("Compositor:Frame/VideoOverlayAndTitle/iterations:60/manual_time"),
         Counter("Compositor:Frame/VideoOverlayAndTitle/iterations:60/manual_time", "pass_ms", " ms"),
         ratio=Counter("Compositor:Frame/VideoOverlayAndTitle/iterations:60/manual_time", "passes")),
    # Backends: Direct3D 11 over its layer against OpenGL, in turns; see benchmarks/Backends.cpp. The starts and the
    # exports take turns under a load of the program's own as well ("loaded_").
    *[Goal(f"Direct3D 11 against OpenGL: {work}{load}", "<= 1.15x", 1.15,
           Counter(f"Backends:{name}/iterations:1/manual_time", f"{prefix}d3d11_ms", " ms"),
           Counter(f"Backends:{name}/iterations:1/manual_time", f"{prefix}opengl_ms", " ms"))
      for work, name, loads in [
          ("start to the first 1080p frame", "StartToFirstFrame", True),
          ("start to the first 1080p frame in a fresh process", "StartInAFreshProcess", True),
          ("start to the first 1080p frame in a fresh process with an empty cache",
           "StartInAFreshProcessWithAnEmptyCache", True),
          ("a 1080p preview frame with a title", "PreviewFrameWithATitle", False),
          ("export of two layers and a title", "ExportTwoLayersAndATitle", True),
          ("export of two layers in the screen mode and a title", "ExportTwoLayersInTheScreenModeAndATitle", True),
          ("export of 10 s of one 1080p clip", "ExportOneClip", True)]
      for load, prefix in ([("", ""), (", under load", "loaded_")] if loads else [("", "")])],
    # Export: medians of turns with the ffmpeg program, see benchmarks/Export.cpp; `./dev bench` runs the program on
    # all the cores, then held to 8.
    *export_goals("Export", ""),
    *export_goals("Export_on_8_cores", ", on 8 cores"),
    # Local models: the figures are reported, the memory bounds are the goals.
    Goal("Beauty retouch of a 1080p preview frame against a plain frame", "reported", None,
         Time("Beauty:RetouchedFrame/iterations:60/manual_time"),
         Counter("Beauty:RetouchedFrame/iterations:60/manual_time", "plain_ms", " ms")),
    Goal("Beauty retouch of a 1080p preview frame: peak memory", "reported", None,
         Counter("Beauty:RetouchedFrame/iterations:60/manual_time", "peak_MB", " MB")),
    Goal("1080p frame enlarged four times by the network: time", "reported", None,
         Time("Enhance:WholeFrameEnlarged/iterations:1/real_time")),
    Goal("1080p frame enlarged four times by the network: peak memory", "< 2048 MB", 2048,
         Counter("Enhance:WholeFrameEnlarged/iterations:1/real_time", "peak_MB", " MB"), strict=True),
    Goal("One frame of a 1080p ultra HD video job: time", "reported", None,
         Time("Enhance:VideoJobFrame/iterations:10/real_time")),
    Goal("One frame of a 1080p ultra HD video job: peak memory", "reported", None,
         Counter("Enhance:VideoJobFrame/iterations:10/real_time", "peak_MB", " MB")),
    Goal("Face analysis of 60 s of 1080p: time per second of footage", "reported", None,
         Counter("FaceAnalysis:FaceAnalysisOfAMinuteOf1080p/iterations:1/manual_time", "per_second_ms", " ms")),
    Goal("Face analysis of 60 s of 1080p: peak memory", "reported", None,
         Product(Counter("FaceAnalysis:FaceAnalysisOfAMinuteOf1080p/iterations:1/manual_time", "peak_MB"),
                 Counter("FaceAnalysis:FaceAnalysisOfAMinuteOf1080p/iterations:1/manual_time", "ratio"), " MB")),
    Goal("Face analysis memory of 60 s of 1080p against 6 s", "<= 1.2x", 1.2,
         Product(Counter("FaceAnalysis:FaceAnalysisOfAMinuteOf1080p/iterations:1/manual_time", "peak_MB"),
                 Counter("FaceAnalysis:FaceAnalysisOfAMinuteOf1080p/iterations:1/manual_time", "ratio"), " MB"),
         Counter("FaceAnalysis:FaceAnalysisOfAMinuteOf1080p/iterations:1/manual_time", "peak_MB", " MB")),
    # The product-image history: the GUI thread's own time while a page of 70 pictures comes in and is shown
    Goal("History page of 70 pictures, downloaded: GUI thread busy", "< 100 ms", 100,
         Time("AppHistory:HistoryPageDownloaded/iterations:1/manual_time"), strict=True),
    Goal("History page of 70 pictures, from the cache: GUI thread busy", "< 100 ms", 100,
         Time("AppHistory:HistoryPageFromTheCache/iterations:1/manual_time"), strict=True),
    # Cloud transfers
    Goal("Upload of 1 GB: peak memory", "< 100 MB", 100, Counter("Transfer:Upload/iterations:1/real_time", "peak_MB", " MB"),
         strict=True),
    Goal("Download of 1 GB: peak memory", "< 100 MB", 100,
         Counter("Transfer:Download/iterations:1/real_time", "peak_MB", " MB"), strict=True),
    # Start-up, of whole processes: see benchmarks/AppStartup.cpp
    Goal("An empty script's own start-up (beyond the bare interpreter) against the ffmpeg program's empty run",
         "<= 1x", 1, Time("AppStartup:EmptyScript/iterations:1/manual_time"),
         Counter("AppStartup:EmptyScript/iterations:1/manual_time", "ffmpeg_ms", " ms")),
    Goal("The editor's start window shows", "<= 350 ms", 350, Time("AppStartup:EditorWindow/iterations:1/manual_time")),
    Goal("The editor started on a draft shows the draft's first frame", "<= 350 ms", 350,
         Time("AppStartup:EditorFirstFrame/iterations:1/manual_time")),
    Goal("The editor started on a draft again, where it ran before, shows the draft's first frame", "<= 350 ms", 350,
         Time("AppStartup:EditorFirstFrameLater/iterations:1/manual_time")),
    # The build, timed by `./dev bench rebuild`
    Goal("A one-file change: the editor built again", "seconds (< 60 s)", 60_000, Time("build:OneFileChange"),
         strict=True),
    Goal("A cold `./dev test` on 8 cores", "< 40 min", 40 * 60_000, Time("build:ColdTest"), strict=True,
         not_measured="it builds everything without the compiler cache and runs every test, which no benchmark run repeats"),
]


def load(paths: list[str]) -> tuple[dict, list[str]]:
    """The results of every program, and a note on the machine and its load as each program began."""
    results, loads, cores = {}, [], set()
    for path in paths:
        program = os.path.basename(path).removesuffix(".json")
        try:
            with open(path, encoding="utf-8") as file:
                report = json.load(file)
        except (OSError, json.JSONDecodeError):
            # A program that ended before writing its report: its goals stay out of the table.
            loads.append(f"{program} left no complete result")
            continue
        context = report.get("context", {})
        cores.add(str(context.get("num_cpus", "?")))
        load_average = context.get("load_avg")
        if load_average:
            loads.append(f"{program} {'/'.join(f'{x:.0f}' for x in load_average)}")
        # Two programs may name a benchmark alike: each is known by its program's name and its own.
        for entry in report.get("benchmarks", []):
            results[f"{program}:{entry['name']}"] = entry
    notes = [f"{' or '.join(sorted(cores))} cores", "load average (1/5/15 min) as each program began: " + ", ".join(loads)]
    return results, notes


# A benchmark that cannot run here (the shared models absent, say) ends with a message that begins so.
SKIPPED = "skipped: "


def row(goal: Goal, results: dict) -> Optional[tuple[list[str], Optional[str]]]:
    """The goal's cells and, where it was skipped or failed, a note saying why; None when it was not run this time."""
    if goal.not_measured:
        program = next(iter(goal.names())).split(":")[0]
        if not any(name.startswith(program + ":") for name in results):
            return None
        return [goal.title, "-", "-", "-", goal.target, "skipped"], f"{goal.title}: {goal.not_measured}"
    if not goal.names() & results.keys():
        return None  # not run this time
    measured = goal.measure.read(results)
    reference = goal.reference.read(results) if goal.reference else None
    if measured is None or (goal.reference is not None and reference is None):
        messages = [results[name].get("error_message", "") for name in sorted(goal.names() & results.keys())
                    if results[name].get("error_occurred")]
        skipped = any(message.startswith(SKIPPED) for message in messages)
        why = "; ".join(message.removeprefix(SKIPPED) for message in messages if message) or "no figure"
        return [goal.title, "-", "-", "-", goal.target, "skipped" if skipped else "failed"], f"{goal.title}: {why}"
    stated = goal.ratio.read(results) if goal.ratio else None
    value = stated.value if stated else measured.value / reference.value if reference else measured.value
    shown = f"{value:.2f}x" if reference else measured.text
    if goal.limit is None:
        met = "-"
    else:
        met = "yes" if (value < goal.limit if goal.strict else value <= goal.limit) else "no"
    return [goal.title, measured.text, reference.text if reference else "-", shown, goal.target, met], None


def main() -> int:
    results, machines = load(sys.argv[1:])
    found = [r for r in (row(goal, results) for goal in GOALS) if r]
    rows = [cells for cells, _ in found]
    header = ["Goal", "Measured", "Reference (same run)", "Ratio or value", "Target", "Met"]
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    print()
    # A Markdown table, as docs/performance.md holds it.
    for cells in [header, ["-" * w for w in widths]] + rows:
        print("| " + " | ".join(c.ljust(w) for c, w in zip(cells, widths)) + " |")
    print()
    for cells, note in found:
        if note:
            print(f"{cells[-1].capitalize()}, {note}.")
    print("Machine: " + "; ".join(machines) + ".")
    return 0


if __name__ == "__main__":
    sys.exit(main())
