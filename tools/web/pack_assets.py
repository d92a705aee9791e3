#!/usr/bin/env python3
"""Makes the web page's copy of the built assets in OUT: every file of ASSETS as it is (the build
system's own files left out), the PNG pictures recompressed losslessly with optipng (the same
pixels, 8 bits a sample kept so the game's quick PNG reader takes them; about a sixth smaller),
so the page downloads less. Only what changed since the last run is made again; files no longer
in ASSETS are removed. Without optipng the pictures are copied as they are.

    pack_assets.py ASSETS OUT
"""
import concurrent.futures
import os
import pathlib
import shutil
import subprocess
import sys


def wanted(folder):
    for root, dirs, files in os.walk(folder):
        dirs[:] = sorted(d for d in dirs if d != "CMakeFiles")
        for name in sorted(files):
            if not name.endswith(".cmake"):
                yield (pathlib.Path(root) / name).relative_to(folder)


def make(source, target, optipng):
    target.parent.mkdir(parents=True, exist_ok=True)
    partial = target.with_name(target.name + ".part")
    partial.unlink(missing_ok=True)
    if optipng and source.suffix == ".png":
        subprocess.run([optipng, "-quiet", "-o2", "-nb", "-out", str(partial), str(source)],
                       check=True)
        if partial.stat().st_size >= source.stat().st_size:
            shutil.copyfile(source, partial)
    else:
        shutil.copyfile(source, partial)
    st = source.stat()
    os.utime(partial, ns=(st.st_atime_ns, st.st_mtime_ns))
    partial.replace(target)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    assets, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    optipng = shutil.which("optipng")
    if not optipng:
        print("pack_assets: optipng is not installed; the pictures go as they are")
    names = set(wanted(assets))
    if out.exists():
        for old in list(wanted(out)):
            if old not in names and not old.name.endswith(".part"):
                (out / old).unlink()
    todo = []
    for name in sorted(names):
        source, target = assets / name, out / name
        if not target.exists() or target.stat().st_mtime_ns != source.stat().st_mtime_ns:
            todo.append((source, target))
    jobs = int(os.environ.get("JOBS", "0")) or min(8, os.cpu_count() or 1)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for done in [pool.submit(make, s, t, optipng) for s, t in todo]:
            done.result()
    if todo:
        print(f"pack_assets: {len(todo)} files made for the page")


if __name__ == "__main__":
    main()
