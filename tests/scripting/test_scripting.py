"""The Python module and the console program, as their users run them: in a process of their own, with no display."""

import http.server
import json
import os
import resource
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import unittest
from pathlib import Path

BIN = Path(os.environ["VELDRA_BIN_DIR"])
EXAMPLES = Path(__file__).resolve().parents[2] / "examples"
PRELUDE = "import _VeldraAPI\nfrom VeldraAPI import VeldraAPI\napi = VeldraAPI()\n"


def ffmpeg(*arguments):
    return subprocess.run(["ffmpeg", "-v", "error", "-y", *arguments], check=True, capture_output=True).stdout


def probe(path):
    command = ["ffprobe", "-v", "error", "-of", "json", "-show_streams", path]
    return json.loads(subprocess.run(command, check=True, capture_output=True).stdout)["streams"]


def empty_samples(path):
    """Empties every sample of an MP4 in place: its index stays whole, so it opens and states its length."""
    data = bytearray(path.read_bytes())

    def walk(start, end):
        while start + 8 <= end:
            size, kind = struct.unpack(">I4s", data[start : start + 8])
            if kind in (b"moov", b"trak", b"mdia", b"minf", b"stbl"):
                walk(start + 8, start + size)
            elif kind == b"stsz":
                uniform, count = struct.unpack(">II", data[start + 12 : start + 20])
                assert uniform == 0, "the samples of a track are all of one size"
                data[start + 20 : start + 20 + 4 * count] = bytes(4 * count)
            start += size

    walk(0, len(data))
    path.write_bytes(data)


def grey_frame(path, index, area="iw:ih:0:0"):
    return ffmpeg("-i", path, "-vf", f"select=eq(n\\,{index}),crop={area}", "-pix_fmt", "gray", "-f", "rawvideo", "-")


class Scripting(unittest.TestCase):
    def setUp(self):
        self.folder = Path(self.enterContext(tempfile.TemporaryDirectory()))
        for name in ("home", "tmp"):
            (self.folder / name).mkdir()
        self.environment = {
            "PATH": os.environ["PATH"],
            "HOME": str(self.folder / "home"),
            "TMPDIR": str(self.folder / "tmp"),
            "XDG_RUNTIME_DIR": str(self.folder),
            "PYTHONPATH": str(BIN),
            "PYTHONDONTWRITEBYTECODE": "1",
            "LC_ALL": "C.UTF-8",
        }

    def footage(self, name, seconds, colour="gray"):
        ffmpeg("-f", "lavfi", "-i", f"color={colour}:320x180:30", "-t", str(seconds), self.folder / name)

    def run_program(self, *command, **options):
        options.setdefault("timeout", 120)
        done = subprocess.run(command, cwd=self.folder, env=self.environment, capture_output=True, text=True, **options)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(list((self.folder / "tmp").iterdir()), [])
        return done.stdout

    def script(self, text, **options):
        code = PRELUDE + "\n".join(line[12:] for line in text.split("\n"))
        return self.run_program(sys.executable, "-c", code, **options)

    def serve(self, answer):
        """Answers each GET on loopback with the status and the body that `answer` gives for its path, and the length it
        announces if it gives one, until the test ends; returns the server's address."""

        class Answering(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                status, body, *announced = answer(self.path)
                self.send_response(status)
                self.send_header("Content-Length", str(announced[0] if announced else len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *arguments):
                pass

        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Answering)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return f"http://127.0.0.1:{server.server_address[1]}"

    def test_the_example_makes_a_film_with_a_subtitle(self):
        self.run_program(sys.executable, EXAMPLES / "first_cut.py")
        video, sound = probe(self.folder / "first_cut.mp4")
        self.assertEqual((video["width"], video["height"], video["nb_frames"]), (1920, 1080, "90"))
        self.assertEqual(sound["codec_name"], "aac")

    def test_edits_reach_the_film(self):
        self.footage("灰.mp4", 2)
        self.footage("black.mp4", 1, "black")
        printed = self.script("""
            clip = api.AddClip("灰.mp4", 7, 500)
            assert clip and api.GetMediaDuration(0, 0) == 2000 and api.GetMediaDuration(0, 1) == 0
            api.CutClip(clip, 200)
            assert api.DeleteClip(0, 1000) and not api.DeleteClip(0, 1000)
            assert api.ReplaceClip(0, 0, "black.mp4", "") and not api.ReplaceClip(0, 0, "missing.mp4", "")
            assert api.AddSubtitle("字幕 Text", "", 20, -1, 100, 1000)
            assert api.ExportAll("film.mp4")
            """)
        self.assertEqual(printed, "")
        film = self.folder / "film.mp4"
        self.assertEqual(probe(film)[0]["nb_frames"], "33")
        self.assertLess(max(grey_frame(film, 0)), 30)
        self.assertGreater(max(grey_frame(film, 4, "iw:ih/3:0:ih*2/3")), 200)
        self.assertLess(max(grey_frame(film, 4, "iw:ih/2:0:0")), 30)

    def test_a_script_draws_through_opengl_without_trying_direct3d_first(self):
        self.footage("a.mp4", 1)
        # The choice is the script's own: a program that it starts, such as the editor, is left to choose its own.
        child = 'import subprocess\nsubprocess.run(["sh", "-c", "echo child: ${U7_RENDER_BACKEND-unset}"])\n'
        code = PRELUDE + 'assert api.AddClip("a.mp4") and api.ExportAll("film.mp4")\n' + child
        done = subprocess.run(
            [sys.executable, "-c", code], cwd=self.folder, env=self.environment, capture_output=True, text=True, timeout=120
        )
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertNotIn("D3D11", done.stderr)
        self.assertEqual(probe(self.folder / "film.mp4")[0]["nb_frames"], "30")
        self.assertIn("child: unset", done.stdout)

    def test_an_empty_script_and_a_plain_film_map_no_library_that_only_other_work_needs(self):
        self.footage("a.mp4", 1)
        mapped = """
            print(*{line.split()[-1].rsplit("/", 1)[-1] for line in open("/proc/self/maps") if ".so" in line})
            """
        empty = self.script(mapped).split()
        exported = self.script("""
            assert api.AddClip("a.mp4") and api.AddSubtitle("字幕", "", 20, -1, 100, 500)
            assert api.ExportAll("film.mp4")
            """ + mapped).split()
        self.assertEqual(probe(self.folder / "film.mp4")[0]["nb_frames"], "30")
        # Nor does it make the pictures of a timeline that nobody sees.
        self.assertEqual(list((self.folder / "home").glob("**/thumbnails/**/*.jpg")), [])
        for libraries in (empty, exported):
            self.assertIn("libU7videoAPI.so", libraries)
            # The image plug-ins that Qt tries one by one when it is left to find a reader or a writer among them.
            pictures = ("libqgif", "libqsvg", "libqtiff", "libqwebp", "libQt6Svg", "libtiff", "libmng")
            unused = ("libopencv_", "libonnxruntime", "libU7videoAI", "libQt6Widgets", "libavfilter", *pictures)
            self.assertEqual([name for name in libraries if name.startswith(unused)], [])
        # The graphics driver starts with the first frame that is drawn, and only then.
        driver = ("libEGL_mesa", "swrast_dri", "libLLVM")
        self.assertEqual([name for name in empty if name.startswith(driver)], [])
        self.assertIn("libEGL_mesa.so.0.0.0", exported)

    def test_without_a_graphics_driver_what_needs_no_drawing_exports_and_the_rest_says_why_it_fails(self):
        # At the size of the film, so that nothing has to be scaled, and with a sound.
        sources = ("-f", "lavfi", "-i", "color=gray:1920x1080:30", "-f", "lavfi", "-i", "sine=440")
        ffmpeg(*sources, "-t", "1", self.folder / "a.mp4")
        ffmpeg("-f", "lavfi", "-i", "sine=660", "-t", "1", self.folder / "tone.wav")
        # The driver's loader finds no driver at all.
        self.environment["__EGL_VENDOR_LIBRARY_FILENAMES"] = str(self.folder / "none.json")
        printed = self.script("""
            assert api.AddClip("a.mp4") and api.ExportAll("plain.mp4")
            title = api.AddSubtitle("字幕", "", 20, -1, 100, 500)
            assert title and not api.ExportAll("titled.mp4") and not api.ExportAll("titled.mp4")
            # A driver found missing does not hold up a film that needs none, and two sounds are mixed without it.
            assert api.DeleteClip(title) and api.AddClip("tone.wav") and api.ExportAll("again.mp4")
            """)
        self.assertEqual(printed, "导出失败: OpenGL初始化错误，需要3.3以上版本，请更新显卡驱动\n" * 2)
        # Every frame of a film of one untouched video goes to the encoder as it was decoded.
        for name in ("plain.mp4", "again.mp4"):
            video, sound = probe(self.folder / name)
            self.assertEqual((video["nb_frames"], sound["codec_name"]), ("30", "aac"))
        self.assertFalse((self.folder / "titled.mp4").exists())

    def test_failures_are_results_and_a_deleted_clip_is_harmless(self):
        self.footage("a.mp4", 1)
        # A scene file that holds no draft at all.
        (self.folder / "void").mkdir()
        (self.folder / "void" / "void.json").write_text("null\n")
        printed = self.script("""
            assert not api.OpenProject("void") and api.GetProjectPath() is None
            assert not api.ExportAll("empty.mp4")
            assert api.AddClip("missing.mp4") is None and api.AddClip(None) is None
            assert api.OpenTemplate(None) is None and api.OpenTemplate("a.mp4") is None
            assert not api.OpenProject("nowhere") and api.GetProjectPath() is None
            clip = api.AddClip("a.mp4")
            assert not api.ExportAll("nowhere/film.mp4")
            assert api.DeleteClip(clip) and api.DeleteClip(clip) and api.CutClip(clip, 500)
            """)
        self.assertIn("打开模板失败: 模板文件加载失败，请检查模板文件是否已损坏\n", printed)
        self.assertEqual(printed.count("Open project failed\n"), 2)
        self.assertFalse((self.folder / "empty.mp4").exists())

    def test_arguments_that_cannot_be_met_are_refused_and_change_nothing(self):
        self.footage("a.mp4", 1)
        os.mkfifo(self.folder / "pipe.mp4")
        os.mkfifo(self.folder / "pipe.tpl")
        printed = self.script("""
            assert api.OpenTemplate("pipe.tpl") is None
            clip = api.AddClip("a.mp4")
            assert api.AddClip("pipe.mp4") is None and api.GetMediaInfo("pipe.mp4") == (0, 0)
            assert api.GetFrameData("pipe.mp4", 0, 0, 0) is None
            for call in (lambda: api.AddClip("a.mp4\\0.png"), lambda: api.GetMediaInfo("a.mp4\\0")):
                try:
                    call()
                    raise AssertionError("a path with a NUL was taken")
                except ValueError as error:
                    assert "NUL" in str(error), error
            for width, height in ((2**31 - 1, 0), (0, 2**31 - 1), (2**31 - 1, 2**31 - 1), (8193, 10)):
                assert api.GetFrameData("a.mp4", 0, width, height) is None, (width, height)
            assert api.AddSubtitle("字", "", 20, -1, 0, 0) is None
            assert api.AddSubtitle("字", "", 20, -1, 0, -5000) is None
            assert api.AddSubtitle("字", "", 20, -1, 0, 20) is None
            assert not api.CutClip(clip, -100) and not api.CutClip(clip, 2**31 - 1) and not api.CutClip(clip, 0)
            assert api.GetMediaDuration(1, 0) == 0 and api.GetMediaDuration(0, 1) == 0
            assert api.ExportAll("film.mp4")
            """)
        self.assertEqual(printed.count("字幕时长不足一帧，未添加\n"), 3)
        self.assertIn("打开模板失败: 模板文件加载失败，请检查模板文件是否已损坏\n", printed)
        self.assertEqual(list((self.folder / "home").rglob("py_*")), [], "a refused template leaves no draft")
        film = self.folder / "film.mp4"
        self.assertEqual(probe(film)[0]["nb_frames"], "30")
        # No subtitle reached the film: the grey of the footage is all there is.
        self.assertLess(max(grey_frame(film, 5)) - min(grey_frame(film, 5)), 10)

    def test_a_failed_export_says_why(self):
        self.footage("a.mp4", 1)
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30", "-t", "4", self.folder / "moving.mp4")
        printed = self.script("""
            assert api.AddClip("a.mp4")
            assert not api.ExportAll("nowhere/film.mp4")
            """)
        self.assertEqual(printed, f"导出失败: 文件夹“{self.folder / 'nowhere'}”不存在\n")

        def fill_the_disk_early():
            # A disk that is full after a few hundred kilobytes: writes past that fail, as on a full disk.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (256 * 1024, 256 * 1024))

        printed = self.script(
            """
            assert api.AddClip("moving.mp4")
            assert not api.ExportAll("film.mp4")
            """,
            preexec_fn=fill_the_disk_early,
        )
        self.assertIn(f"导出失败: 无法写入“{self.folder / 'film.mp4'}”，请检查文件夹是否可写、磁盘空间是否充足\n", printed)
        self.assertFalse((self.folder / "film.mp4").exists())

        # Media that open and state their length but cannot be read for it: one cut in half, its index first, and one
        # whose samples hold nothing.
        sound = ("-f", "lavfi", "-i", "sine=440", "-t", "4", "-c:a", "aac", "-movflags", "+faststart")
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30", *sound, self.folder / "half.mp4")
        whole = (self.folder / "half.mp4").read_bytes()
        (self.folder / "half.mp4").write_bytes(whole[: len(whole) // 2])
        printed = self.script("""
            assert api.AddClip("half.mp4")
            assert not api.ExportAll("film.mp4")
            """)
        self.assertEqual(printed, f"导出失败: 无法读取“{self.folder / 'half.mp4'}”，文件可能已损坏或不完整\n")
        self.assertFalse((self.folder / "film.mp4").exists())

    def test_a_draft_with_clips_of_a_kind_this_build_cannot_read_says_so_when_it_opens(self):
        self.footage("a.mp4", 1)
        video = {"duration": 1000, "trackPos": 0, "type": 1, "subType": 1, "resource_id": -1,
                 "media_path": str(self.folder / "a.mp4")}
        unknown = {"duration": 1000, "trackPos": 1000, "type": 99, "resource_id": -1}
        for name, clips in (("known", [video]), ("newer", [video, unknown])):
            draft = self.folder / name
            draft.mkdir()
            scene = {"doc": {"tracks": [{"type": 1, "clips": clips}]}}
            (draft / f"{name}.json").write_text(json.dumps(scene), encoding="utf-8")
            printed = self.script(f"""
            assert api.OpenProject("{name}")
            """)
            said = "草稿中有此版本无法读取的片段或轨道，未显示，保存时原样保留\n" if name == "newer" else ""
            self.assertEqual(printed, "Open project success\n" + said, name)

    def test_media_whose_samples_hold_nothing_are_refused_and_a_draft_naming_them_fails_its_export(self):
        # Their index stays whole: they open and state their length, and only reading them shows the damage.
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30", "-t", "2", self.folder / "empty.mp4")
        ffmpeg("-f", "lavfi", "-i", "sine=440", "-t", "2", "-c:a", "aac", self.folder / "empty.m4a")
        for name, track, kind in (("empty.mp4", 1, 1), ("empty.m4a", 2, 2)):
            empty_samples(self.folder / name)
            printed = self.script(f"""
            assert api.AddClip("{name}") is None and api.GetMediaDuration(0, 0) == 0
            assert not api.ExportAll("film.mp4")
            """)
            self.assertFalse((self.folder / "film.mp4").exists(), name)
            draft = self.folder / f"draft of {name}"
            draft.mkdir()
            clip = {"duration": 2000, "trackPos": 0, "type": kind, "subType": 1, "resource_id": -1}
            scene = {"doc": {"tracks": [{"type": track, "clips": [dict(clip, media_path=str(self.folder / name))]}]}}
            (draft / f"{draft.name}.json").write_text(json.dumps(scene), encoding="utf-8")
            printed = self.script(f"""
            assert api.OpenProject("{draft.name}")
            assert not api.ExportAll("film.mp4")
            """)
            failure = f"导出失败: 无法读取“{self.folder / name}”，文件可能已损坏或不完整\n"
            self.assertEqual(printed, f"Open project success\n{failure}", name)
            self.assertFalse((self.folder / "film.mp4").exists(), name)

    def test_a_draft_whose_media_no_longer_open_fails_its_export_and_one_whose_media_are_gone_does_not(self):
        # Cut in half, with their index at the end: they no longer open at all.
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30", "-t", "4", self.folder / "cut.mp4")
        ffmpeg("-f", "lavfi", "-i", "sine=440", "-t", "4", "-c:a", "aac", self.folder / "cut.m4a")
        for name in ("cut.mp4", "cut.m4a"):
            whole = (self.folder / name).read_bytes()
            (self.folder / name).write_bytes(whole[: len(whole) // 2])
        for name, track, kind in (("cut.mp4", 1, 1), ("cut.m4a", 2, 2), ("gone.mp4", 1, 1)):
            draft = self.folder / f"draft of {name}"
            draft.mkdir()
            clip = {"duration": 3000, "trackPos": 0, "type": kind, "subType": 1, "resource_id": -1}
            scene = {"doc": {"tracks": [{"type": track, "clips": [dict(clip, media_path=str(self.folder / name))]}]}}
            (draft / f"{draft.name}.json").write_text(json.dumps(scene), encoding="utf-8")
            printed = self.script(f"""
            assert api.OpenProject("{draft.name}")
            print(api.ExportAll("film.mp4"))
            """)
            film = self.folder / "film.mp4"
            if name == "gone.mp4":
                self.assertEqual(printed, "Open project success\nTrue\n")
                self.assertEqual(probe(film)[0]["nb_frames"], "90")
                film.unlink()
                continue
            failure = f"导出失败: 无法读取“{self.folder / name}”，文件可能已损坏或不完整\n"
            self.assertEqual(printed, f"Open project success\n{failure}False\n", name)
            self.assertFalse(film.exists(), name)

    def test_a_draft_whose_media_name_a_pipe_a_device_or_a_socket_opens_at_once_and_fails_its_export(self):
        os.mkfifo(self.folder / "pipe.mp4")
        os.mkfifo(self.folder / "pipe.m4a")
        os.mkfifo(self.folder / "pipe.png")
        listening = socket.socket(socket.AF_UNIX)
        self.addCleanup(listening.close)
        listening.bind(str(self.folder / "socket.mp4"))
        for media, track, kind, sub_kind in (
            (self.folder / "pipe.mp4", 1, 1, 1),
            (self.folder / "pipe.m4a", 2, 2, 1),
            (self.folder / "pipe.png", 1, 1, 2),
            (self.folder / "socket.mp4", 1, 1, 1),
            (Path("/dev/zero"), 1, 1, 1),
        ):
            draft = self.folder / "draft"
            draft.mkdir(exist_ok=True)
            clip = {"duration": 3000, "trackPos": 0, "type": kind, "subType": sub_kind, "resource_id": -1}
            scene = {"doc": {"tracks": [{"type": track, "clips": [dict(clip, media_path=str(media))]}]}}
            (draft / "draft.json").write_text(json.dumps(scene), encoding="utf-8")
            # Nobody ever writes into the pipe: an open that waited for a writer would wait for good.
            printed = self.script("""
            assert api.OpenProject("draft")
            print(api.ExportAll("film.mp4"))
            """, timeout=60)
            failure = f"导出失败: 无法读取“{media}”，文件可能已损坏或不完整\n"
            self.assertEqual(printed, f"Open project success\n{failure}False\n", media)
            self.assertFalse((self.folder / "film.mp4").exists(), media)

    def test_a_refused_file_made_whole_again_in_place_is_taken(self):
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30", "-t", "1", self.folder / "a.mp4")
        whole = (self.folder / "a.mp4").read_bytes()
        empty_samples(self.folder / "a.mp4")
        (self.folder / "whole.bin").write_bytes(whole)
        # The same size and name: only its stamp's times and contents tell the versions apart.
        printed = self.script("""
            from pathlib import Path
            assert api.AddClip("a.mp4") is None
            Path("a.mp4").write_bytes(Path("whole.bin").read_bytes())
            assert api.AddClip("a.mp4")
            assert api.ExportAll("film.mp4")
            """)
        self.assertEqual(printed, "")
        self.assertEqual(probe(self.folder / "film.mp4")[0]["nb_frames"], "30")

    def test_media_cut_after_they_were_added_fail_the_export_and_media_taken_away_do_not(self):
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30", "-f", "lavfi", "-i", "sine=440", "-t", "4",
               self.folder / "cut.mp4")
        ffmpeg("-f", "lavfi", "-i", "sine=440", "-t", "4", "-c:a", "aac", self.folder / "cut.m4a")
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30", "-t", "4", self.folder / "gone.mp4")
        for name in ("cut.mp4", "cut.m4a", "gone.mp4"):
            # Cut in half, their index at the end and lost with it, or removed, once the clip has been made.
            printed = self.script(f"""
            from pathlib import Path
            assert api.AddClip("{name}")
            media = Path("{name}")
            if media.stem == "gone":
                media.unlink()
            else:
                media.write_bytes(media.read_bytes()[: media.stat().st_size // 2])
            print(api.ExportAll("film.mp4"))
            """)
            film = self.folder / "film.mp4"
            if name == "gone.mp4":
                self.assertEqual(printed, "True\n")
                self.assertEqual(probe(film)[0]["nb_frames"], "120")
                continue
            failure = f"导出失败: 无法读取“{self.folder / name}”，文件可能已损坏或不完整\n"
            self.assertEqual(printed, f"{failure}False\n", name)
            self.assertFalse(film.exists(), name)

    def test_a_clip_whose_file_was_swapped_for_a_shorter_one_fails_the_export(self):
        def film(name, *length, pattern="testsrc2"):
            ffmpeg("-f", "lavfi", "-i", f"{pattern}=size=320x180:rate=30", "-f", "lavfi", "-i", "sine=440", *length,
                   "-f", "mp4", self.folder / name)

        def sound(name, *length, frequency=440):
            ffmpeg("-f", "lavfi", "-i", f"sine={frequency}", *length, "-c:a", "aac", "-f", "mp4", self.folder / name)

        film("clip.mp4", "-t", "2")
        sound("clip.m4a", "-t", "2")
        # Shorter by a second, or by its last frame only, which the clip may go on holding, or as long but another.
        film("short.bin", "-t", "1")
        film("nearly.bin", "-t", "1.967")
        film("other.bin", "-t", "2", pattern="smptebars")
        sound("short-sound.bin", "-t", "1")
        sound("nearly-sound.bin", "-t", "1.967")
        sound("other-sound.bin", "-t", "2", frequency=660)
        for media, swapped, fails in (("clip.mp4", "short.bin", True), ("clip.mp4", "nearly.bin", False),
                                      ("clip.mp4", "other.bin", False), ("clip.m4a", "short-sound.bin", True),
                                      ("clip.m4a", "nearly-sound.bin", False), ("clip.m4a", "other-sound.bin", False)):
            original = (self.folder / media).read_bytes()
            (self.folder / "film.mp4").unlink(missing_ok=True)
            printed = self.script(f"""
            from pathlib import Path
            assert api.AddClip("{media}")
            Path("{media}").write_bytes(Path("{swapped}").read_bytes())
            print(api.ExportAll("film.mp4"))
            """)
            (self.folder / media).write_bytes(original)
            made = self.folder / "film.mp4"
            if fails:
                failure = f"导出失败: 无法读取“{self.folder / media}”，文件可能已损坏或不完整\n"
                self.assertEqual(printed, f"{failure}False\n", swapped)
                self.assertFalse(made.exists(), swapped)
            else:
                self.assertEqual(printed, "True\n", swapped)
                self.assertAlmostEqual(float(probe(made)[0]["duration"]), 2, delta=0.05, msg=swapped)

    def test_a_draft_whose_file_was_swapped_for_a_shorter_one_while_it_was_closed_fails_the_export(self):
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30", "-t", "1", self.folder / "clip.mp4")
        ffmpeg("-f", "lavfi", "-i", "sine=440", "-t", "1", "-c:a", "aac", self.folder / "clip.m4a")
        # As the editor saved them, each clip keeping the length of its file then: two seconds.
        for media, track, kind, recorded, fails in (("clip.mp4", 1, 1, 2000, True), ("clip.m4a", 2, 2, 2000, True),
                                                    ("clip.mp4", 1, 1, 1000, False), ("clip.m4a", 2, 2, 1000, False)):
            draft = self.folder / "draft"
            draft.mkdir(exist_ok=True)
            properties = {"media_duration": str(recorded)}
            if kind == 1:
                properties.update(media_width="320", media_height="180")
            clip = {"duration": recorded, "trackPos": 0, "type": kind, "subType": 1, "resource_id": -1,
                    "media_path": str(self.folder / media), "properties": properties}
            scene = {"doc": {"tracks": [{"type": track, "clips": [clip]}]}}
            (draft / "draft.json").write_text(json.dumps(scene), encoding="utf-8")
            (self.folder / "film.mp4").unlink(missing_ok=True)
            printed = self.script("""
            assert api.OpenProject("draft")
            print(api.ExportAll("film.mp4"))
            """)
            if fails:
                failure = f"导出失败: 无法读取“{self.folder / media}”，文件可能已损坏或不完整\n"
                self.assertEqual(printed, f"Open project success\n{failure}False\n", media)
                self.assertFalse((self.folder / "film.mp4").exists(), media)
            else:
                self.assertEqual(printed, "Open project success\nTrue\n", media)

    def test_a_retouch_that_cannot_run_is_told_once_a_clip_and_the_film_is_made_without_it(self):
        # No beauty model is installed under this home.
        self.footage("a.mp4", 1)
        self.footage("b.mp4", 1)
        retouch = {"beauty_enabled": "1", "beauty_whiten": "60"}
        clip = {"duration": 1000, "type": 1, "subType": 1, "resource_id": -1}
        clips = [dict(clip, trackPos=0, media_path=str(self.folder / "a.mp4"), properties=retouch),
                 dict(clip, trackPos=1000, media_path=str(self.folder / "b.mp4")),
                 dict(clip, trackPos=2000, media_path=str(self.folder / "a.mp4"), properties=retouch)]
        (self.folder / "draft").mkdir()
        scene = {"doc": {"tracks": [{"type": 1, "clips": clips}]}}
        (self.folder / "draft" / "draft.json").write_text(json.dumps(scene), encoding="utf-8")
        printed = self.script("""
            assert api.OpenProject("draft")
            print(api.ExportAll("film.mp4"))
            """).splitlines()
        self.assertEqual(printed[0], "Open project success")
        self.assertEqual(printed[-1], "True")
        told = printed[1:-1]
        self.assertEqual(len(told), 2, told)
        for line in told:
            self.assertTrue(line.startswith(f"导出提示: 未能为“{self.folder / 'a.mp4'}”应用美颜："), line)
            self.assertIn("face_", line)
        self.assertEqual(probe(self.folder / "film.mp4")[0]["nb_frames"], "90")

    def test_a_handle_of_a_clip_that_is_gone_touches_no_other_clip(self):
        self.footage("a.mp4", 1)
        self.script("""
            first = api.AddClip("a.mp4")
            assert api.DeleteClip(first)
            second = api.AddClip("a.mp4")
            assert api.DeleteClip(first) and api.CutClip(first, 500)
            assert api.GetMediaDuration(0, 0) == 1000 and api.GetMediaDuration(0, 1) == 0
            assert api.CutClip(second, 500) and api.GetMediaDuration(0, 1) == 1000
            assert api.DeleteClip(second) and api.DeleteClip(0, 600) and not api.DeleteClip(0, 0)
            """)

    def test_a_picture_that_cannot_be_read_is_refused_like_a_video(self):
        self.footage("a.mp4", 1)
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=96x54", "-frames:v", "1", self.folder / "whole.png")
        whole = (self.folder / "whole.png").read_bytes()
        (self.folder / "empty.png").write_bytes(b"")
        (self.folder / "cut.png").write_bytes(whole[: len(whole) // 2])
        (self.folder / "noise.png").write_bytes(whole[:16] + bytes(len(whole) - 16))
        (self.folder / "cut.mp4").write_bytes((self.folder / "a.mp4").read_bytes()[:100])
        # An animation of 1000 frames of a second each.
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=32x18:rate=1", "-t", "1000", self.folder / "long.gif")
        self.script("""
            for name in ("empty.png", "cut.png", "noise.png", "cut.mp4"):
                assert api.AddClip(name) is None, name
                assert api.GetMediaInfo(name) == (0, 0), name
            assert not api.ExportAll("film.mp4")
            assert api.GetMediaInfo("whole.png") == (96, 54)
            assert api.AddClip("whole.png") and api.GetMediaDuration(0, 0) == 0
            assert api.AddClip("long.gif", 0) and api.GetMediaDuration(0, 0) == 1000000, api.GetMediaDuration(0, 0)
            """)

    def test_a_draft_with_a_cloud_picture_exports_it_as_if_it_were_at_hand(self):
        ffmpeg("-f", "lavfi", "-i", "testsrc=size=96x54", "-frames:v", "1", self.folder / "sticker.png")
        picture = (self.folder / "sticker.png").read_bytes()
        asked = []

        def answer(path):
            asked.append(path)
            return 200, picture

        address = self.serve(answer) + "/files/sticker.png"
        for name, path, sub_type in (("cloud", address, 2), ("local", str(self.folder / "sticker.png"), 1)):
            draft = self.folder / name
            draft.mkdir()
            clip = {"duration": 1000, "trackPos": 0, "type": 3, "subType": sub_type, "resource_id": -1}
            scene = {"doc": {"tracks": [{"type": 1, "clips": [dict(clip, media_path=path)]}]}}
            (draft / f"{name}.json").write_text(json.dumps(scene), encoding="utf-8")
            self.script(f"""
            assert api.OpenProject("{name}")
            assert api.ExportAll("{name}.mp4")
            """)
        self.assertEqual(grey_frame(self.folder / "cloud.mp4", 0), grey_frame(self.folder / "local.mp4", 0))
        self.assertEqual(asked, ["/files/sticker.png"], "the picture is downloaded once")

    def test_a_draft_with_a_cloud_video_exports_it_once_it_came_and_fails_naming_one_that_could_not_be_had(self):
        self.footage("film.mp4", 1, "white")
        film = (self.folder / "film.mp4").read_bytes()

        base = self.serve(lambda path: (200, film) if path == "/files/film.mp4" else (500, b"")) + "/files"
        for name in ("film", "gone"):
            draft = self.folder / name
            draft.mkdir()
            clip = {"duration": 1000, "trackPos": 0, "type": 1, "subType": 2, "resource_id": -1}
            # A signed field, which no message shows.
            address = f"{base}/{name}.mp4" + ("?Signature=signed-field" if name == "gone" else "")
            scene = {"doc": {"tracks": [{"type": 1, "clips": [dict(clip, media_path=address)]}]}}
            (draft / f"{name}.json").write_text(json.dumps(scene), encoding="utf-8")
        self.script("""
            assert api.OpenProject("film")
            assert api.ExportAll("out.mp4")
            """)
        self.assertGreater(min(grey_frame(self.folder / "out.mp4", 0)), 200)
        printed = self.script("""
            assert api.OpenProject("gone")
            assert not api.ExportAll("gone.mp4")
            """)
        self.assertIn(f"无法读取“{base}/gone.mp4”", printed)
        self.assertNotIn("signed-field", printed)
        self.assertFalse((self.folder / "gone.mp4").exists())

    def test_an_export_says_why_a_cloud_video_could_not_be_had(self):
        ffmpeg("-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30", "-t", "2", self.folder / "film.mp4")
        film = (self.folder / "film.mp4").read_bytes()

        def full_disk():
            # A disk that is full after a few kilobytes: the download cannot be written.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (16 * 1024, 16 * 1024))

        cases = (
            ("refused", lambda: (500, b""), {}, "服务器出错"),
            ("cut", lambda: (200, film[: len(film) // 2], len(film)), {}, "连接在文件传完之前断开"),
            ("huge", lambda: (200, film, 3 << 30), {}, "文件大于 2048 MB"),
            ("full", lambda: (200, film), {"preexec_fn": full_disk}, "无法写入文件"),
        )
        for name, answer, options, cause in cases:
            with self.subTest(name):
                base = self.serve(lambda path, answer=answer: answer()) + "/files"
                draft = self.folder / name
                draft.mkdir()
                clip = {"duration": 1000, "trackPos": 0, "type": 1, "subType": 2, "resource_id": -1}
                scene = {"doc": {"tracks": [{"type": 1, "clips": [dict(clip, media_path=f"{base}/{name}.mp4")]}]}}
                (draft / f"{name}.json").write_text(json.dumps(scene), encoding="utf-8")
                printed = self.script(
                    f"""
            assert api.OpenProject("{name}")
            assert not api.ExportAll("{name}.mp4")
            """,
                    **options,
                )
                self.assertIn(f"导出失败: 无法读取“{base}/{name}.mp4”，", printed)
                self.assertIn(cause, printed)
                self.assertNotIn("文件可能已损坏或不完整", printed)

    def test_nothing_is_added_that_runs_the_draft_past_what_a_draft_can_hold(self):
        # Two stills of 50.5 hours each.
        still = "color=gray:320x180:r=1/181800"
        ffmpeg("-f", "lavfi", "-i", still, "-frames:v", "2", "-video_track_timescale", "1", self.folder / "101h.mp4")
        printed = self.script("""
            assert api.AddClip("101h.mp4") is None
            assert api.AddSubtitle("字", "", 40, -1, 0, 360000001) is None
            assert api.AddSubtitle("字", "", 40, -1, -1000, 360000500) is None
            assert api.AddSubtitle("字", "", 40, -1, 359999000, 1000)
            """)
        self.assertEqual(printed, "草稿最长 100 小时，此操作会超出，未执行\n" * 3)

    def test_a_subtitle_size_is_held_to_its_range(self):
        # The module cannot save a draft, so the size shows in the film.
        frames = {}
        for size in (10**6, 500, -5, 1):
            self.script(f"""
            assert api.AddSubtitle("字", "", {size}, -1, 0, 100)
            assert api.ExportAll("{size}.mp4")
            """)
            frames[size] = grey_frame(self.folder / f"{size}.mp4", 1)
        self.assertEqual(frames[10**6], frames[500])
        self.assertEqual(frames[-5], frames[1])
        self.assertNotEqual(frames[500], frames[1])

    def test_media_can_be_inspected_by_one_object_after_another(self):
        self.footage("a.mp4", 1)
        self.script("""
            import shutil
            for name in ("first.png", "second.png"):
                assert api.GetMediaInfo("a.mp4") == (320, 180) and api.GetMediaInfo("missing.mp4") == (0, 0)
                assert api.GetFrameData("missing.mp4", 0, 0, 0) is None
                shutil.copy(api.GetFrameData("a.mp4", 500, 64, 0), name)
                assert api.AddClip("a.mp4") and api.ExportAll(name + ".mp4")
                del api
                api = VeldraAPI()
            """)
        self.assertEqual([probe(self.folder / "second.png")[0][side] for side in ("width", "height")], [64, 36])
        self.assertEqual(probe(self.folder / "second.png.mp4")[0]["nb_frames"], "30")

    def test_wrong_arguments_raise_and_call_nothing(self):
        cases = {
            "api.CutClip(None, 0)": "TypeError: in method 'VeldraAPI_CutClip', argument 2 of type 'U7TrackClip *'",
            "api.DeleteClip(None)": "TypeError: Wrong number or type of arguments for overloaded function",
            "api.AddClip('a', 'b')": "TypeError: Wrong number or type of arguments for overloaded function",
            "api.ReplaceClip(2**40, 0, '', '')": "OverflowError: in method 'VeldraAPI_ReplaceClip', argument 2",
            "_VeldraAPI.VeldraAPI_CloseProject(None)": "TypeError: in method 'VeldraAPI_CloseProject', argument 1",
            "_VeldraAPI.VeldraAPI_GetMediaInfo(api, '', 0, 0)": "TypeError: in method 'VeldraAPI_GetMediaInfo', argument 3",
            "_VeldraAPI.VeldraAPI_GetMediaInfo(api, '', None, None)": "TypeError: invalid null reference in method",
        }
        printed = self.script(f"""
            _VeldraAPI.delete_VeldraAPI(None)
            for call in {list(cases)!r}:
                try:
                    eval(call)
                except Exception as error:
                    print(type(error).__name__ + ":", str(error).splitlines()[0])
            """)
        for expected, line in zip(cases.values(), printed.splitlines(), strict=True):
            self.assertTrue(line.startswith(expected), line)

    def test_the_console_program_exports_five_seconds(self):
        self.run_program(BIN / "VeldraAPITest")
        self.assertFalse((self.folder / "test.mp4").exists())
        self.footage("b.mp4", 6)
        self.run_program(BIN / "VeldraAPITest")
        self.assertEqual(probe(self.folder / "test.mp4")[0]["nb_frames"], "150")


if __name__ == "__main__":
    unittest.main()
