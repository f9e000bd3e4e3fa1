"""What a route is written with: the request, the kinds of answer, and the table of routes."""

import json
import re
from dataclasses import dataclass, field
from functools import cached_property
from pathlib import Path
from urllib.parse import parse_qsl

BAD_REQUEST = 20001
NOT_FOUND = 20004
NO_LOGIN = 40301
LOGIN_EXPIRED = 40302


@dataclass
class Part:
    """One part of a multipart form. Its bytes are on disk."""

    name: str
    file_name: str | None
    content_type: str
    path: Path
    size: int
    md5: str

    @property
    def text(self):
        return self.path.read_text(errors="replace")


@dataclass
class Request:
    method: str
    path: str
    raw_query: str
    headers: dict  # by lower-case name
    body: bytes = b""
    parts: list = field(default_factory=list)

    @cached_property
    def json(self):
        return json.loads(self.body or b"{}")

    @cached_property
    def query(self):
        return dict(parse_qsl(self.raw_query, keep_blank_values=True))

    def __getitem__(self, key):
        """A member of the JSON body that the route cannot do without."""
        if key not in self.json:
            raise Refusal(BAD_REQUEST, f"缺少参数 {key}")
        return self.json[key]

    def part(self, name):
        for part in self.parts:
            if part.name == name:
                return part
        raise Refusal(BAD_REQUEST, f"缺少参数 {name}")


@dataclass
class Response:
    body: bytes | Path = b""
    content_type: str = "application/octet-stream"
    status: int = 200


class Refusal(Exception):
    """Raised by a route; answered in the envelope, with HTTP 200."""

    def __init__(self, code, msg):
        super().__init__(msg)
        self.code = code
        self.msg = msg


def document(value):
    return Response(json.dumps(value, ensure_ascii=False).encode(), "application/json")


def envelope(data=None, code=0, msg="success"):
    return document({"code": code, "msg": msg, "data": data})


def page(items, number, count):
    """Pages count from 1; a count of 0 asks for everything."""
    start = (max(number, 1) - 1) * count
    return items[start : start + count] if count > 0 else items


_routes = []


def route(method, pattern):
    """Registers `handler(state, request, *groups)`, where each <name> in the pattern is a group.

    The handler runs under the state's lock. It returns a Response, or else the "data" of a successful envelope.
    """

    def register(handler):
        _routes.append((method, re.compile(re.sub(r"<\w+>", "(.+)", pattern)), handler))
        return handler

    return register


def dispatch(state, request):
    for method, pattern, handler in _routes:
        match = pattern.fullmatch(request.path)
        if match and method == request.method:
            try:
                with state.lock:
                    answer = handler(state, request, *match.groups())
                    return answer if isinstance(answer, Response) else envelope(answer)
            except Refusal as refusal:
                return envelope(None, refusal.code, refusal.msg)
    return Response(b"<html>Not found</html>", "text/html", 404)
