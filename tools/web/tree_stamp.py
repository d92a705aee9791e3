#!/usr/bin/env python3
"""Touches STAMP when the files below FOLDER changed (names, sizes, times) since the last run,
so a build step that packs the folder runs again exactly when its content changed.

    tree_stamp.py FOLDER STAMP
"""
import hashlib
import os
import pathlib
import sys


def main():
    folder, stamp = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    digest = hashlib.sha1()
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            path = pathlib.Path(root) / name
            st = path.stat()
            digest.update(f"{path.relative_to(folder)}\0{st.st_size}\0{st.st_mtime_ns}\n".encode())
    value = digest.hexdigest()
    if not stamp.exists() or stamp.read_text() != value:
        stamp.parent.mkdir(parents=True, exist_ok=True)
        stamp.write_text(value)


if __name__ == "__main__":
    main()
