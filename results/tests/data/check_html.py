#!/usr/bin/env python3
"""Parses pages the way a browser does and checks their tables and texts.

check_html.py [--expect TEXT]... FILE...
Every file must parse without a parse error beyond the tolerated ones; every row of a
table must span the same number of columns; every expected text must appear in the text
of some page. Exits 1 with a reason."""
import sys
import html5lib

NS = "{http://www.w3.org/1999/xhtml}"

# The pages carry no doctype (browsers then read them in quirks mode, as they always
# have), and the page end closes a paragraph it may not have opened; anything else the
# parser has to repair is a broken page.
TOLERATED = {
    ("expected-doctype-but-got-start-tag", None),
    ("expected-doctype-but-got-chars", None),
    ("unexpected-end-tag", "p"),
}


def tolerated(code, data):
    return (code, None) in TOLERATED or (code, (data or {}).get("name")) in TOLERATED


def text_of(element):
    return "".join(element.itertext())


def main(argv):
    expect, files = [], []
    args = iter(argv)
    for a in args:
        if a == "--expect":
            expect.append(next(args))
        else:
            files.append(a)
    texts = []
    for name in files:
        with open(name, "rb") as f:
            data = f.read()
        if not data.startswith(b"\xef\xbb\xbf"):
            print(f"{name}: no byte-order mark")
            return 1
        parser = html5lib.HTMLParser()
        doc = parser.parse(data, transport_encoding="utf-8")
        for (line, column), code, data_vars in parser.errors:
            if not tolerated(code, data_vars):
                print(f"{name}:{line}:{column}: {code} {data_vars or ''}")
                lines = data.decode("utf-8", "replace").splitlines()
                if 0 < line <= len(lines):
                    print(lines[line - 1][max(0, column - 120):column + 20])
                return 1
        texts.append(text_of(doc))
        for t, table in enumerate(doc.iter(NS + "table")):
            widths = set()
            for row in table.iter(NS + "tr"):
                cells = [c for c in row if c.tag in (NS + "td", NS + "th")]
                widths.add(sum(int(c.get("colspan", "1")) for c in cells))
            if len(widths) > 1:
                print(f"{name}: table {t} has rows of {sorted(widths)} columns")
                return 1
    whole = "\n".join(texts)
    for e in expect:
        if e not in whole:
            print(f"text {e!r} not found")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
