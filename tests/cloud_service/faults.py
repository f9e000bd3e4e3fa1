"""Scripted faults; tests/support/CloudService.h says what each field does."""

import threading
from dataclasses import dataclass, field

ANY_PATH = "*"


@dataclass
class Fault:
    path: str = ANY_PATH
    code: int = 0
    msg: str = ""
    status: int = 0
    body: bytes | None = None
    delay_ms: int = 0
    hang: bool = False
    cut: bool = False
    hold: bool = False
    split_at: int = 0
    times: int = 1  # negative: every time
    released: threading.Event = field(default_factory=threading.Event)


class Faults:
    def __init__(self):
        self._lock = threading.Lock()
        self._scripted = []

    def add(self, fault):
        with self._lock:
            self._scripted.append(fault)

    def take(self, path):
        """The oldest fault that is left for this path, or one that does nothing."""
        with self._lock:
            for fault in self._scripted:
                if fault.times and fault.path in (path, ANY_PATH):
                    fault.times -= 1
                    return fault
        return Fault()

    def release(self, path):
        """Ends the faults scripted for this path, and lets the requests go that they hold."""
        with self._lock:
            for fault in self._scripted:
                if path in (fault.path, ANY_PATH):
                    fault.times = 0
                    fault.released.set()
