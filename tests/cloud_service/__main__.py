"""A stand-in for every cloud service that Veldra talks to, on loopback. See README.md."""

import argparse
import signal
import sys
import tempfile
from pathlib import Path

import routes  # noqa: F401 (importing it registers the routes)
from server import Server


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--port", type=int, default=0, help="any free port by default")
    arguments = parser.parse_args()

    signal.signal(signal.SIGTERM, lambda *_: sys.exit())
    with tempfile.TemporaryDirectory(prefix="cloud-service-", ignore_cleanup_errors=True) as folder:
        with Server(arguments.port, Path(folder)) as server:
            print(server.state.base, flush=True)
            try:
                server.serve_forever()
            except KeyboardInterrupt:
                pass


main()
