"""Reads a multipart form onto disk, a chunk at a time, so that its size does not matter."""

import hashlib
import re
import tempfile
from pathlib import Path

from web import Part

CHUNK = 1 << 20


class _Scanner:
    def __init__(self, stream, length):
        self._stream = stream
        self._left = length
        self._buffer = b"\r\n"  # makes the first boundary look like the others

    def until(self, marker):
        """Yields the bytes before the next `marker`, and skips the marker."""
        while (at := self._buffer.find(marker)) < 0:
            yield self._buffer[: -len(marker)]
            chunk = self._stream.read(min(CHUNK, self._left))
            if not chunk:
                raise ConnectionError("the form ends early")
            self._left -= len(chunk)
            self._buffer = self._buffer[-len(marker) :] + chunk
        yield self._buffer[:at]
        self._buffer = self._buffer[at + len(marker) :]

    def line(self):
        return b"".join(self.until(b"\r\n")).decode()


def _read_part(scanner, delimiter, folder):
    headers = {}
    while line := scanner.line():
        name, _, value = line.partition(":")
        headers[name.lower()] = value.strip()
    names = dict(re.findall(r'(\w+)="([^"]*)"', headers["content-disposition"]))
    md5 = hashlib.md5()
    with tempfile.NamedTemporaryFile(dir=folder, delete=False) as file:
        for chunk in scanner.until(delimiter):
            md5.update(chunk)
            file.write(chunk)
        content_type = headers.get("content-type", "")
        return Part(names["name"], names.get("filename"), content_type, Path(file.name), file.tell(), md5.hexdigest())


def read_form(stream, length, content_type, folder):
    delimiter = b"\r\n--" + content_type.partition("boundary=")[2].strip('"').encode()
    scanner = _Scanner(stream, length)
    for _ in scanner.until(delimiter):
        pass
    parts = []
    while scanner.line() != "--":
        parts.append(_read_part(scanner, delimiter, folder))
    return parts
