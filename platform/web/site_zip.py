#!/usr/bin/env python3
"""Packs the built site into one zip for static hosts, as one folder to
unpack and upload:

    site_zip.py <site folder> <zip> <folder name in the zip>

The same files always give the same bytes: the entries in the order of
their paths, each a plain file readable by all (rw-r--r--), dated
SOURCE_DATE_EPOCH (1980-01-01, the earliest a zip can hold, when it is not
set), with no owner and no extra fields.
"""
import os
import sys
import time
import zipfile

EARLIEST = (1980, 1, 1, 0, 0, 0)


def entry_time():
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch:
        return EARLIEST
    stamp = time.gmtime(int(epoch))[:6]
    return max(stamp, EARLIEST)


def site_files(site):
    files = []
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.join(folder, name)
            if not os.path.isfile(path) or os.path.islink(path):
                raise SystemExit(f"{path}: not a plain file, which a static host may not serve alike")
            files.append(os.path.relpath(path, site).replace(os.sep, "/"))
    return sorted(files)


def main():
    if len(sys.argv) != 4:
        raise SystemExit("usage: site_zip.py <site folder> <zip> <folder name in the zip>")
    site, target, folder = sys.argv[1:]
    files = site_files(site)
    if "index.html" not in files:
        raise SystemExit(f"{site} holds no index.html")
    stamp = entry_time()
    partial = target + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for name in files:
            entry = zipfile.ZipInfo(f"{folder}/{name}", date_time=stamp)
            entry.create_system = 3  # Unix, so that unzip applies the mode below
            entry.external_attr = 0o100644 << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(site, name), "rb") as source:
                archive.writestr(entry, source.read(), compresslevel=9)
    os.replace(partial, target)


if __name__ == "__main__":
    main()
