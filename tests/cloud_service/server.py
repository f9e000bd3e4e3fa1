"""The HTTP/1.1 server: reads a request, logs it, plays any scripted fault, and sends the route's answer."""

import threading
import time
import traceback
from http.server import BaseHTTPRequestHandler
from pathlib import Path
from socketserver import ThreadingTCPServer
from urllib.parse import unquote

from faults import Fault
from multipart import read_form
from state import State
from web import Request, Response, dispatch, envelope


class Server(ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64

    def __init__(self, port, folder):
        super().__init__(("127.0.0.1", port), Handler)
        self.state = State(f"http://127.0.0.1:{self.server_address[1]}", folder)


SPLIT_PAUSE_S = 0.02


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True

    def _serve(self):
        state = self.server.state
        try:
            request = self._read()
            fault = Fault()
            if not request.path.startswith("/_control/"):
                fault = state.faults.take(request.path)
                state.log.append(request)
            self._wait(fault)
            self._send(self._answer(state, request, fault), fault)
        except ConnectionError:
            self.close_connection = True

    do_GET = do_POST = do_PUT = do_DELETE = _serve

    def log_message(self, *_):
        """Requests go to the state's log instead."""

    def _read(self):
        path, _, query = self.path.partition("?")
        headers = {name.lower(): value.encode("latin-1").decode() for name, value in self.headers.items()}
        request = Request(self.command, unquote(path), query, headers)
        length = int(headers.get("content-length", 0))
        content_type = headers.get("content-type", "")
        if content_type.startswith("multipart/form-data"):
            request.parts = read_form(self.rfile, length, content_type, self.server.state.folder)
        else:
            request.body = self.rfile.read(length)
        return request

    @staticmethod
    def _wait(fault):
        time.sleep(fault.delay_ms / 1000)
        if fault.hold:
            fault.released.wait()
        if fault.hang and not fault.cut:
            threading.Event().wait()

    @staticmethod
    def _answer(state, request, fault):
        if fault.body is not None or fault.status:
            body = b"<html>Error</html>" if fault.body is None else fault.body
            return Response(body, "text/html", fault.status or 200)
        if fault.code:
            return envelope(None, fault.code, fault.msg)
        if request.method == "GET" and request.path in state.served:
            return Response(state.served[request.path])
        try:
            return dispatch(state, request)
        except Exception:
            return Response(traceback.format_exc().encode(), "text/plain", 500)

    def _send(self, response, fault):
        body = response.body
        size = body.stat().st_size if isinstance(body, Path) else len(body)
        self.send_response(response.status)
        self.send_header("Content-Type", response.content_type)
        if fault.unannounced:
            # The body ends where the connection does, and nothing tells whether all of it came.
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(size))
        self.end_headers()
        count = size // 2 if fault.cut else size
        if not isinstance(body, Path):
            self._write_split(body[:count], fault.split_at)
        elif count:
            with body.open("rb") as file:
                self.connection.sendfile(file, count=count)
        if fault.cut:
            if fault.hang:
                threading.Event().wait()
            self.close_connection = True

    def _write_split(self, body, split_at):
        """Writes the body, and with split_at in two writes, the first of that many bytes, with a pause between."""
        if 0 < split_at < len(body):
            self.wfile.write(body[:split_at])
            self.wfile.flush()
            time.sleep(SPLIT_PAUSE_S)
            body = body[split_at:]
        self.wfile.write(body)
