"""Holds the application's colours and style sheets in its theme (src/app/kit/Theme.h).

    theme_check.py

Outside src/app/kit a colour is named, as "@panel" in a style sheet or Theme::kPanel in a painter, and a style sheet is
set through Theme::SetStyle, which resolves those names. Prints each "#RRGGBB" (or "#AARRGGBB") literal and each direct
setStyleSheet call that it finds elsewhere in the product's sources, and fails when there is one that the list below
does not allow.
"""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
THEME = "src/app/kit/"

# Where a literal must stay: the file, the literals allowed there (None: all, and its style sheets too), and why.
ALLOWED = [
    (
        "src/app/properties/video/BackgroundFillSection.cpp",
        {"#000000", "#FFFFFF", "#808080", "#FF3B30", "#FF9500", "#FFCC00", "#34C759", "#007AFF", "#AF52DE"},
        "the preset fill colours are values that a click writes into the draft, not the look of the page",
    ),
]

COLOUR = re.compile(r"#(?:[0-9A-Fa-f]{8}|[0-9A-Fa-f]{6})\b")
STYLE_SHEET = re.compile(r"\bsetStyleSheet\s*\(")


def findings(path, text):
    rule = next((entry for entry in ALLOWED if entry[0] == path), None)
    if rule and rule[1] is None:
        return
    allowed = {literal.upper() for literal in rule[1]} if rule else set()
    for number, line in enumerate(text.splitlines(), 1):
        for colour in COLOUR.findall(line):
            if colour.upper() not in allowed:
                yield f"{path}:{number}: the colour {colour} has no name in the theme"
        if STYLE_SHEET.search(line):
            yield f"{path}:{number}: a style sheet set without Theme::SetStyle"


def main():
    found = []
    for file in sorted((ROOT / "src").rglob("*")):
        path = file.relative_to(ROOT).as_posix()
        if file.suffix in {".h", ".cpp"} and not path.startswith(THEME):
            found += findings(path, file.read_text(encoding="utf-8"))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
