"""The rules of tools/lint.py over a small tree of sources planted for each case."""

import contextlib
import io
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import lint  # noqa: E402

DECLARATION = 'inline constexpr const char* kPlaySpeedKey = "play_speed";\n'


class Tree:
    def __init__(self, folder, files, listing):
        self.root = Path(folder)
        for name, text in files.items():
            (self.root / "src" / name).parent.mkdir(parents=True, exist_ok=True)
            (self.root / "src" / name).write_text(text)
        self.listing = self.root / "listing.txt"
        self.listing.write_text(listing)

    def run(self, check):
        output = io.StringIO()
        with contextlib.redirect_stdout(output):
            passed = check(self.root, self.listing)
        return passed, output.getvalue()


class Rules(unittest.TestCase):
    def check(self, check, files, listing, passes, said=""):
        with tempfile.TemporaryDirectory() as folder:
            passed, output = Tree(folder, files, listing).run(check)
        self.assertEqual(passed, passes, output)
        self.assertIn(said, output)

    def test_a_declared_key_is_spelled_only_where_it_is_declared(self):
        engine = {"U7videoAPI/clipmodel/Track.h": DECLARATION}
        cases = [
            ("the declaration alone", {}, "", True, ""),
            (
                "a page spells it",
                {"app/Page.cpp": 'slider->SetProperty("play_speed");\n'},
                "",
                False,
                'app/Page.cpp: spells the stored key "play_speed"',
            ),
            (
                "another engine file spells it",
                {"U7videoAPI/editing/Retime.cpp": 'params.erase("play_speed");\n'},
                "",
                False,
                "U7videoAPI/editing/Retime.cpp",
            ),
            ("a comment names it", {"app/Page.cpp": 'f(1); // stores "play_speed"\n/// "play_speed"\n'}, "", True, ""),
            (
                "a listed word of another format",
                {"app/Page.cpp": 'json["play_speed"] = 1;\n'},
                "# The field of another file.\napp/Page.cpp play_speed\n",
                True,
                "",
            ),
            (
                "an entry without a reason",
                {"app/Page.cpp": 'json["play_speed"] = 1;\n'},
                "app/Page.cpp play_speed\n",
                False,
                "no reason above",
            ),
            ("an entry no longer needed", {}, "# Gone.\napp/Page.cpp play_speed\n", False, "no longer needed"),
            ("a word without an underscore", {"app/Page.cpp": 'setObjectName("volume");\n'}, "", True, ""),
        ]
        engine_volume = {"U7videoAPI/Audio/Audio.cpp": 'Param("volume", &Clip::m_volume, 1.0f),\n'}
        for name, files, listing, passes, said in cases:
            with self.subTest(name):
                self.check(lint.check_keys, {**engine, **engine_volume, **files}, listing, passes, said)

    def test_a_key_that_a_comment_shows_is_not_declared(self):
        files = {
            "U7videoAPI/clipmodel/Table.h": '//     Param("fade_in", &Clip::m_fade, 0),\n',
            "app/Page.cpp": 'f("fade_in");\n',
        }
        self.check(lint.check_keys, files, "", True)

    def test_a_key_of_each_kind_of_declaration_is_found(self):
        declarations = [
            'inline constexpr ParamSpec kBlur{.key = "cut_out_blur", .range = {0, 20}};\n',
            'Param("cut_out_blur", &Cutout::blur, 0),\n',
            'Row("cut_out_blur", &Style::m_blur).Range(0, 100),\n',
            'inline constexpr const char* kCurveKeys[] = {"adjust_curve_r", "cut_out_blur"};\n',
        ]
        for declaration in declarations:
            with self.subTest(declaration):
                files = {"U7videoAPI/clips/Params.h": declaration, "app/Page.cpp": 'Row("cut_out_blur");\n'}
                self.check(lint.check_keys, files, "", False, '"cut_out_blur"')

    def test_only_the_services_and_what_is_above_them_include_the_cloud_library(self):
        libraries = {
            "U7videoAPI/CMakeLists.txt": "veldra_add_library(U7videoAPI LAYER engine\n"
            "    FOLDERS foundation clipmodel services session\n    LINK U7videoHttpCall)\n",
            "cloud/CMakeLists.txt": "veldra_add_library(U7videoHttpCall LAYER cloud\n    FOLDERS transport api\n"
            "    LINK U7platform)\n",
        }
        cases = [
            ("the services", "U7videoAPI/services/Upload.cpp", '#include "api/UploadTaskManager.h"\n', True),
            ("a folder above them", "U7videoAPI/session/Start.cpp", '#include "transport/HttpClient.h"\n', True),
            ("the application", "app/Page.cpp", '#include "api/U7VideoHttpCall.h"\n', True),
            ("a comment", "U7videoAPI/foundation/Log.cpp", '// #include "api/U7VideoHttpCall.h"\n', True),
            ("the foundation", "U7videoAPI/foundation/Log.cpp", '#include "api/U7VideoHttpCall.h"\n', False),
            ("a header of the clip model", "U7videoAPI/clipmodel/Fetch.h", '#  include "transport/HttpKit.h"\n', False),
            ("between angle brackets", "U7videoAPI/foundation/Log.cpp", "#include <api/U7VideoHttpCall.h>\n", False),
            ("from the file's folder", "U7videoAPI/foundation/Log.cpp", '#include "../../cloud/api/Calls.h"\n', False),
            ("through another folder", "U7videoAPI/foundation/Log.cpp", '#include "api/../transport/Kit.h"\n', False),
        ]
        for name, file, text, passes in cases:
            with self.subTest(name):
                said = "" if passes else f"{file}: includes"
                self.check(lambda root, _: lint.check_cloud(root), {**libraries, file: text}, "", passes, said)
        with self.subTest("a cloud library whose folders are not found"):
            engine = {"U7videoAPI/CMakeLists.txt": libraries["U7videoAPI/CMakeLists.txt"]}
            files = {**engine, "U7videoAPI/foundation/Log.cpp": '#include "api/U7VideoHttpCall.h"\n'}
            self.check(lambda root, _: lint.check_cloud(root), files, "", False, "cannot be checked")

    def test_a_folder_includes_only_the_folders_before_it_in_its_library(self):
        library = {"U7videoAPI/CMakeLists.txt": "veldra_add_library(U7videoAPI LAYER engine\n"
                   "    FOLDERS foundation clipmodel services\n    LINK U7videoHttpCall)\n"}
        cases = [
            ("a folder before it", "U7videoAPI/clipmodel/Clip.cpp", '#include "foundation/Log.h"\n', True),
            ("its own folder", "U7videoAPI/clipmodel/Clip.cpp", '#include "../clipmodel/Clip.h"\n', True),
            ("a folder after it", "U7videoAPI/foundation/Log.cpp", '#include "clipmodel/Clip.h"\n', False),
            ("from the file's folder", "U7videoAPI/foundation/Log.cpp", '#include "../services/Up.h"\n', False),
            ("through another folder", "U7videoAPI/foundation/Log.cpp", '#include "foundation/../clipmodel/C.h"\n',
             False),
            ("a listed include", "U7videoAPI/foundation/Log.cpp", '#include "clipmodel/Clip.h"\n', True),
        ]
        for name, file, text, passes in cases:
            with self.subTest(name):
                listing = "# Why.\nU7videoAPI/foundation/Log.cpp clipmodel/Clip.h\n" if "listed" in name else ""
                said = "" if passes else f"{file}: includes"
                self.check(lint.check_layers, {**library, file: text}, listing, passes, said)

    def test_the_engine_includes_no_widgets(self):
        cases = [
            ("a picture of the engine", "U7videoAPI/media/Thumbs.cpp", "#include <QImage>\n", True),
            ("a widget of the application", "app/kit/Box.cpp", "#include <QtWidgets/QMessageBox>\n", True),
            ("a widget by its folder", "U7videoAPI/foundation/Ask.cpp", "#include <QtWidgets/QMessageBox>\n", False),
            ("the whole module", "U7videoAPI/render/Window.h", "# include <QtWidgets>\n", False),
        ]
        for name, file, text, passes in cases:
            with self.subTest(name):
                said = "" if passes else f"{file}: includes QtWidgets"
                self.check(lambda root, _: lint.check_widgets(root), {file: text}, "", passes, said)

    def test_no_folder_of_src_runs_a_new_nested_event_loop(self):
        cases = [
            ("a wait by a signal", {"app/Wait.cpp": "connect(reply, &QNetworkReply::finished, done);\n"}, "", True),
            ("processEvents", {"app/Wait.cpp": "QCoreApplication::processEvents();\n"}, "", False),
            ("a QEventLoop", {"app/Wait.cpp": "QEventLoop loop;\nloop.exec();\n"}, "", False),
            ("a comment names it", {"app/Wait.cpp": "// Not QEventLoop: a signal.\nf();\n"}, "", True),
            ("a block comment names it", {"app/Wait.cpp": "/* Not QEventLoop. */\n/* Nor\n * processEvents. */\n"}, "",
             True),
            ("after a comment", {"app/Wait.cpp": "/* Until the reply. */ QEventLoop loop;\n"}, "", False),
            ("after a comment's end", {"app/Wait.cpp": "/* The reply\n * ends it. */ QEventLoop loop;\n"}, "", False),
            ("before a comment", {"app/Wait.cpp": "QEventLoop loop; /* the reply ends it */\n"}, "", False),
            ("in the engine", {"U7videoAPI/clips/Wait.cpp": "QCoreApplication::processEvents();\n"}, "", False),
            ("in the cloud library", {"cloud/api/Wait.h": "QEventLoop loop;\n"}, "", False),
            ("in the platform", {"platform/Wait.cpp": "QEventLoop loop;\n"}, "", False),
            ("in the launcher", {"launcher/Main.cpp": "QApplication::processEvents();\n"}, "", False),
            ("a listed engine file", {"cloud/Wait.cpp": "QEventLoop loop;\n"}, "# Why.\ncloud/Wait.cpp\n", True),
            ("a listed file", {"app/Wait.cpp": "QCoreApplication::processEvents();\n"}, "# Why.\napp/Wait.cpp\n", True),
            ("an entry no longer needed", {"app/Wait.cpp": "f();\n"}, "# Why.\napp/Wait.cpp\n", False),
        ]
        for name, files, listing, passes in cases:
            with self.subTest(name):
                self.check(lint.check_event_loops, files, listing, passes)

    def test_the_application_includes_nothing_of_the_cloud_transport(self):
        cases = [
            ("a typed client", {"app/Page.cpp": '#include "api/MediaProcessClient.h"\n'}, "", True),
            ("the transport", {"app/Page.cpp": '#include "transport/ReplyEnvelope.h"\n'}, "", False),
            ("between angle brackets", {"app/Page.h": "#  include <transport/HttpKit.h>\n"}, "", False),
            ("from the file's folder", {"app/ai/Page.cpp": '#include "../../cloud/transport/HttpKit.h"\n'}, "", False),
            ("through another folder", {"app/Page.cpp": '#include "api/../transport/HttpKit.h"\n'}, "", False),
            ("a header beside it", {"app/ai/Page.cpp": '#include "../kit/CloudJob.h"\n'}, "", True),
            ("after a comment", {"app/Page.cpp": '/* The stream. */ #include "transport/HttpKit.h"\n'}, "", False),
            ("a comment names it", {"app/Page.cpp": '// #include "transport/HttpKit.h"\n'}, "", True),
            ("the engine's services", {"U7videoAPI/services/Up.cpp": '#include "transport/HttpKit.h"\n'}, "", True),
            ("a listed file", {"app/Page.cpp": '#include "transport/HttpKit.h"\n'}, "# Why.\napp/Page.cpp\n", True),
            ("an entry without a reason", {"app/Page.cpp": '#include "transport/HttpKit.h"\n'}, "app/Page.cpp\n", False),
            ("an entry no longer needed", {"app/Page.cpp": "f();\n"}, "# Why.\napp/Page.cpp\n", False),
        ]
        for name, files, listing, passes in cases:
            with self.subTest(name):
                said = "" if passes or "entry" in name else "includes a header of the cloud library's transport/"
                self.check(lint.check_transport_includes, files, listing, passes, said)

    def test_only_the_cloud_transport_makes_network_managers_and_reads_replies(self):
        made = "makes a QNetworkAccessManager"
        read = "reads a QNetworkReply"
        cases = [
            ("the transport makes one", {"cloud/transport/Kit.cpp": "auto* m = new QNetworkAccessManager(p);\n"}, ""),
            ("one made through it", {"cloud/api/Up.cpp": "m_network = cloud::NewDirectManager(this);\n"}, ""),
            ("on the heap", {"cloud/api/Up.cpp": "m_network = new QNetworkAccessManager(this);\n"}, made),
            ("on the stack", {"cloud/api/Up.cpp": "void f() {\n    QNetworkAccessManager manager;\n}\n"}, made),
            ("with a parent", {"app/Page.cpp": "QNetworkAccessManager network(this);\n"}, made),
            ("in an owner", {"U7videoAPI/services/W.cpp": "auto m = std::make_unique<QNetworkAccessManager>();\n"}, made),
            ("a pointer to one", {"cloud/api/Up.h": "QNetworkAccessManager* m_network = nullptr;\n"}, ""),
            ("a reference to one", {"cloud/api/Up.cpp": "void Send(QNetworkAccessManager& network);\n"}, ""),
            ("a comment names one", {"cloud/api/Up.cpp": "f(); // a QNetworkAccessManager m;\n"}, ""),
            ("its signal of data", {"U7videoAPI/services/W.cpp": "connect(r, &QNetworkReply::readyRead, this, f);\n"}, read),
            (
                "a read of a reply",
                {"cloud/api/Up.cpp": "QNetworkReply* reply = m->get(q);\nconst QByteArray b = reply->readAll();\n"},
                read,
            ),
            (
                "a member that holds one",
                {"cloud/api/Up.h": "QPointer<QNetworkReply> m_reply;\n", "cloud/api/Up.cpp": "m_reply->peek(8);\n"},
                read,
            ),
            ("a file read", {"cloud/api/Up.cpp": "QNetworkReply* reply;\nQByteArray b = file.readAll();\n"}, ""),
            ("its error named", {"cloud/api/Up.cpp": "fail(QNetworkReply::TimeoutError);\n"}, ""),
        ]
        for name, files, said in cases:
            with self.subTest(name):
                self.check(lambda root, listing: lint.check_network(root), files, "", not said, said)

    def test_the_application_sees_nothing_of_the_cloud_transport_through_other_headers(self):
        leaky = {"cloud/api/Outcome.h": '#include "api/Codes.h"\n#include "transport/ReplyEnvelope.h"\n'}
        road = "app/Page.cpp: includes a header of the cloud library's transport/: api/Outcome.h > transport/ReplyEnvelope.h"
        cases = [
            ("an api header that includes it", {**leaky, "app/Page.cpp": '#include "api/Outcome.h"\n'}, False, road),
            (
                "through a second api header",
                {**leaky, "cloud/api/Client.h": '#include "api/Outcome.h"\n', "app/Page.h": '#include "api/Client.h"\n'},
                False,
                "app/Page.h: includes a header of the cloud library's transport/: api/Client.h > api/Outcome.h > ",
            ),
            (
                "from the file's folder",
                {**leaky, "app/ai/Page.cpp": '#include "../../cloud/api/Outcome.h"\n'},
                False,
                "api/Outcome.h > transport/ReplyEnvelope.h",
            ),
            (
                "through a header of the engine",
                {
                    "U7videoAPI/services/Worker.h": '#include "transport/FileDownload.h"\n',
                    "app/Page.cpp": '#include "services/Worker.h"\n',
                },
                False,
                "app/Page.cpp: includes a header of the cloud library's transport/: services/Worker.h > transport/FileDownload.h",
            ),
            (
                "an engine source that includes it",
                {
                    "U7videoAPI/services/Worker.h": "class Worker;\n",
                    "U7videoAPI/services/Worker.cpp": '#include "transport/FileDownload.h"\n',
                    "app/Page.cpp": '#include "services/Worker.h"\n',
                },
                True,
                "",
            ),
            (
                "headers that include each other, one of them the transport",
                {
                    "cloud/api/A.h": '#include "api/B.h"\n#include "transport/X.h"\n',
                    "cloud/api/B.h": '#include "api/A.h"\n',
                    "app/One.cpp": '#include "api/A.h"\n',
                    "app/Two.cpp": '#include "api/B.h"\n',
                },
                False,
                "app/Two.cpp: includes a header of the cloud library's transport/: api/B.h > api/A.h > transport/X.h",
            ),
            (
                "an api header that declares what it needs",
                {"cloud/api/Outcome.h": "struct ReplyEnvelope;\n", "app/Page.cpp": '#include "api/Outcome.h"\n'},
                True,
                "",
            ),
            (
                "the transport in an api source",
                {
                    "cloud/api/Outcome.h": "struct ReplyEnvelope;\n",
                    "cloud/api/Outcome.cpp": '#include "api/Outcome.h"\n#include "transport/ReplyEnvelope.h"\n',
                    "app/Page.cpp": '#include "api/Outcome.h"\n',
                },
                True,
                "",
            ),
            (
                "api headers that include each other",
                {
                    "cloud/api/A.h": '#include "api/B.h"\n',
                    "cloud/api/B.h": '#include "api/A.h"\n',
                    "app/Page.cpp": '#include "api/A.h"\n',
                },
                True,
                "",
            ),
        ]
        for name, files, passes, said in cases:
            with self.subTest(name):
                self.check(lint.check_transport_includes, files, "", passes, said)


if __name__ == "__main__":
    unittest.main()
