"""A stand-in for every cloud service that Veldra talks to, on loopback. See README.md."""

import argparse
import signal
import sys
import tempfile
from pathlib import Path

import routes  # noqa: F401 (importing it registers the routes)
from faults import RandomFaults
from server import Server


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=int, default=0, help="any free port by default")
    parser.add_argument(
        "--random-faults",
        metavar="SEED:CHANCE",
        help="answers each request, with that chance, slowly, cut off, with HTTP 500, with 40301 or never;"
        " each fault is written to standard error, and the same seed plays the same faults again",
    )
    arguments = parser.parse_args()

    signal.signal(signal.SIGTERM, lambda *_: sys.exit())
    with tempfile.TemporaryDirectory(prefix="cloud-service-", ignore_cleanup_errors=True) as folder:
        with Server(arguments.port, Path(folder)) as server:
            if arguments.random_faults:
                seed, _, chance = arguments.random_faults.partition(":")
                server.state.faults.set_random(RandomFaults(int(seed), float(chance or 0.2)))
            print(server.state.base, flush=True)
            try:
                server.serve_forever()
            except KeyboardInterrupt:
                pass


main()
