"""Turns resources/translations.tsv into Qt's two translation sources, or checks it against the code.

    translations.py write TABLE OUTPUT_FOLDER
    translations.py check TABLE SOURCE_FOLDER   (every text of the code has a row, and no text has two with the same
                                                 disambiguation)
"""

import re
import sys
from pathlib import Path
from xml.sax.saxutils import escape

LITERAL = r'"((?:\\.|[^"\\])*)"'
TRANSLATED = re.compile(
    rf'\b(?:(?:tr|Tr|QT_TR_NOOP)\(|(?:translate|QT_TRANSLATE_NOOP)\(\s*"\w*",)\s*(?P<text>(?:{LITERAL}\s*)+)'
)


def is_chinese(text):
    return re.search("[\u3000-\u9fff\uff00-\uffef]", text) is not None


def unescape(text):
    return re.sub(r"\\(.)", lambda match: {"n": "\n", "t": "\t"}.get(match[1], match[1]), text)


def read_rows(path):
    """(source, disambiguation, translation) of each row; the disambiguation is empty for most."""
    for line in Path(path).read_text(encoding="utf-8").split("\n"):
        if "\t" in line and not line.startswith("# "):
            source, translation, *disambiguation = line.split("\t", 2)
            yield unescape(source), "".join(disambiguation), unescape(translation)


def read_table(path):
    """The translations by source and disambiguation."""
    table = {}
    for source, disambiguation, translation in read_rows(path):
        table.setdefault((source, disambiguation), translation)
    return table


def repeats(path):
    """A text given twice: only the first row counts, so a later one is never seen and may say something else."""
    seen = set()
    for source, disambiguation, _ in read_rows(path):
        if (source, disambiguation) in seen:
            yield f"given twice: {source} {disambiguation}".rstrip()
        seen.add((source, disambiguation))


def message(source, disambiguation, translation):
    comment = f"<comment>{escape(disambiguation)}</comment>" if disambiguation else ""
    return f"<message><source>{escape(source)}</source>{comment}<translation>{escape(translation)}</translation></message>\n"


def write(table, folder):
    for name, language, from_chinese in (("en_EN", "en", True), ("zh_CN", "zh_CN", False)):
        messages = "".join(
            message(source, disambiguation, translation)
            for (source, disambiguation), translation in table.items()
            if is_chinese(source) == from_chinese
        )
        text = f'<TS version="2.1" language="{language}"><context><name>Veldra</name>\n{messages}</context></TS>\n'
        Path(folder, f"{name}.ts").write_text(text, encoding="utf-8")


def faults(table, folder):
    sources = {source for source, _ in table}
    for path in sorted(Path(folder).rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        for call in TRANSLATED.finditer(path.read_text(encoding="utf-8")):
            literal = "".join(re.findall(LITERAL, call["text"]))
            source = unescape(literal)
            if source not in sources and (is_chinese(source) or re.search("[A-Za-z]{2}", source)):
                yield f"{path.name}: not translated: {literal}"
    for (source, _), translation in table.items():
        if set(re.findall(r"%\d", source)) != set(re.findall(r"%\d", translation)):
            yield f"the placeholders differ: {source}"


if __name__ == "__main__":
    command, table_path, folder_path = sys.argv[1:]
    if command == "write":
        write(read_table(table_path), folder_path)
    else:
        found = [*repeats(table_path), *faults(read_table(table_path), folder_path)]
        sys.exit("\n".join(dict.fromkeys(found)) or 0)
