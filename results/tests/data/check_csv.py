#!/usr/bin/env python3
"""check_csv.py DELIMITER FIELDS FILE [--expect TEXT]...: every row of the file has
FIELDS fields (a trailing empty field included) and every expected text is a field."""
import csv
import sys


def main(argv):
    delimiter, fields, name = argv[0], int(argv[1]), argv[2]
    expect = [argv[i + 1] for i in range(3, len(argv) - 1) if argv[i] == "--expect"]
    with open(name, newline="", encoding="cp1252") as f:
        rows = list(csv.reader(f, delimiter=delimiter))
    seen = set()
    for n, row in enumerate(rows):
        if len(row) != fields:
            print(f"row {n} has {len(row)} fields: {row}")
            return 1
        seen.update(row)
    for e in expect:
        if e not in seen:
            print(f"field {e!r} not found")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
