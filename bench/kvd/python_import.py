#!/usr/bin/env python3
# python_import.py CSV DATABASE: what `kvd import` is held against, the short script a
# person would otherwise write: Python's csv module and one executemany into a new SQLite
# table with one index (on the last name), in one transaction.
#
# The table has the data file's ten fields; values are stored as the CSV gives them (no
# character set, no dates, no key encoding).
import csv
import sqlite3
import sys

FIELDS = ["LNAME", "FNAME", "ADD1", "CITYFROM", "STATEFROM", "ZIPFROM", "COUNTRYFROM", "SEX", "LA_DATE", "ENTERED_DATE"]


def main(source, target):
    db = sqlite3.connect(target)
    db.execute("CREATE TABLE records(id INTEGER PRIMARY KEY, %s)" % ", ".join(FIELDS))
    db.execute("CREATE INDEX records_by_lname ON records(LNAME)")
    with open(source, newline="", encoding="utf-8") as f:
        rows = csv.reader(f)
        next(rows)  # the header: the columns are in the order of FIELDS
        with db:
            db.executemany("INSERT INTO records(%s) VALUES (%s)" % (", ".join(FIELDS), ", ".join("?" * len(FIELDS))),
                           rows)
    db.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
