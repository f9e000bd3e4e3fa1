"""Scripted faults, and faults at random; tests/support/CloudService.h says what each field does."""

import random
import sys
import threading
from collections import Counter
from dataclasses import dataclass, field

ANY_PATH = "*"
NO_LOGIN = 40301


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
    unannounced: bool = False
    hold: bool = False
    split_at: int = 0
    times: int = 1  # negative: every time
    released: threading.Event = field(default_factory=threading.Event)


# What a random fault may be. "hang" never answers.
RANDOM_KINDS = ("slow", "cut", "500", "40301", "hang")


def _random_fault(kind, slow_ms):
    return {
        "slow": lambda: Fault(delay_ms=slow_ms),
        "cut": lambda: Fault(cut=True),
        "500": lambda: Fault(status=500),
        "40301": lambda: Fault(code=NO_LOGIN, msg="请先登录"),
        "hang": lambda: Fault(hang=True),
    }[kind]()


@dataclass
class RandomFaults:
    """Gives each request a fault with the given chance. The choice for the n-th request of a path depends only on the
    seed, the path and n, so that a run whose requests interleave differently meets the same faults again."""

    seed: int
    chance: float
    kinds: tuple = RANDOM_KINDS
    slow_ms: int = 1500

    def __post_init__(self):
        unknown = set(self.kinds) - set(RANDOM_KINDS)
        if unknown or not self.kinds:
            raise ValueError(f"unknown kinds of fault: {sorted(unknown)}")
        self._seen = Counter()

    def pick(self, path):
        """The kind of fault for this request, or None; counts the request."""
        number = self._seen[path]
        self._seen[path] += 1
        chooser = random.Random(f"{self.seed}/{path}/{number}")
        if chooser.random() >= self.chance:
            return None, number
        return chooser.choice(self.kinds), number


class Faults:
    def __init__(self):
        self._lock = threading.Lock()
        self._scripted = []
        self._random = None
        self.played = []  # the random faults played so far, oldest first

    def add(self, fault):
        with self._lock:
            self._scripted.append(fault)

    def set_random(self, faults):
        """Starts (or with None, ends) faults at random, where no scripted one applies."""
        with self._lock:
            self._random = faults
            self.played = []

    def take(self, path):
        """The oldest fault that is left for this path, else one at random, or else one that does nothing."""
        with self._lock:
            for fault in self._scripted:
                if fault.times and fault.path in (path, ANY_PATH):
                    fault.times -= 1
                    return fault
            if self._random is None:
                return Fault()
            kind, number = self._random.pick(path)
            if kind is None:
                return Fault()
            played = {"path": path, "request": number, "kind": kind}
            self.played.append(played)
            # Read under the lock: a test may end the random faults while this request is served.
            seed, slow_ms = self._random.seed, self._random.slow_ms
        # Written as it happens, so that a run that never ends still says what it met.
        print(f"random fault (seed {seed}): {played}", file=sys.stderr, flush=True)
        return _random_fault(kind, slow_ms)

    def release(self, path):
        """Ends the faults scripted for this path, and lets the requests go that they hold."""
        with self._lock:
            for fault in self._scripted:
                if path in (fault.path, ANY_PATH):
                    fault.times = 0
                    fault.released.set()
