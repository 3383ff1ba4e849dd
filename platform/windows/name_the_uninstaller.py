#!/usr/bin/python3
"""Gives NSIS's uninstaller version information of its own.

NSIS writes the installer's version information into the uninstaller too,
so that Explorer and Windows' file properties would call Uninstall.exe
"Zarkovane <version> Setup" and name the setup's file as its own. Run by
makensis on each uninstaller it makes (!uninstfinalize in
NSIS.template.in), this writes the same version information back with the
uninstaller's own description and file name, in place: the new block is
shorter than NSIS's, and the uninstaller's data that follows the program
stays as it is. NSIS checks its file when it starts, by a CRC-32 of all
but its first 512 bytes up to the data's end, kept after the data: that is
written anew.

    name_the_uninstaller.py <uninstaller.exe> <description> <file name>
"""
import struct
import sys
import zlib

import pefile

RT_VERSION = 16
# NSIS's first header, where its data begins: flags, then these 16 bytes,
# the length of its header and the length of all that follows, the CRC-32
# last; the CRC covers the file from this offset on.
NSIS_SIGNATURE = b"\xef\xbe\xad\xdeNullsoftInst"
NSIS_CRC_FROM = 512


def utf16z(text):
    return (text + "\0").encode("utf-16-le")


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def node(key, value, value_length, text, children=()):
    """One block of a VS_VERSIONINFO: its length, its value's length, its
    type (1 for text), its key, its value and its children, each on a
    32-bit boundary."""
    body = pad4(struct.pack("<HHH", 0, value_length, 1 if text else 0) + utf16z(key))
    body += value
    for child in children:
        body = pad4(body) + child
    return struct.pack("<H", len(body)) + body[2:]


def string(key, value):
    encoded = utf16z(value)
    return node(key, encoded, len(encoded) // 2, True)


def version_block(pe, replaced):
    fixed = pe.VS_FIXEDFILEINFO[0]
    fixed_bytes = fixed.__pack__()
    tables = []
    translations = []
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                strings = []
                for key, value in table.entries.items():
                    key = key.decode("utf-8")
                    value = replaced.get(key, value.decode("utf-8"))
                    strings.append(string(key, value))
                tables.append(node(table.LangID.decode("ascii"), b"", 0, True, strings))
        elif info.Key == b"VarFileInfo":
            for var in info.Var:
                for words in var.entry.values():
                    language, code_page = (int(word, 16) for word in words.split())
                    translations.append(struct.pack("<HH", language, code_page))
    children = [node("StringFileInfo", b"", 0, True, tables)]
    if translations:
        value = b"".join(translations)
        children.append(node("VarFileInfo", b"", 0, True, [node("Translation", value, len(value), False)]))
    return node("VS_VERSION_INFO", fixed_bytes, len(fixed_bytes), False, children)


def main(path, description, file_name):
    pe = pefile.PE(path)
    if not hasattr(pe, "VS_FIXEDFILEINFO") or not hasattr(pe, "FileInfo"):
        sys.exit(f"{path} has no version information")
    block = version_block(pe, {"FileDescription": description, "OriginalFilename": file_name})
    versions = [entry for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries if entry.id == RT_VERSION]
    if len(versions) != 1 or len(versions[0].directory.entries) != 1:
        sys.exit(f"{path} has not exactly one version resource")
    languages = versions[0].directory.entries[0].directory.entries
    if len(languages) != 1:
        sys.exit(f"{path} has its version resource in {len(languages)} languages")
    data = languages[0].data.struct
    if len(block) > data.Size:
        sys.exit(f"the uninstaller's version information ({len(block)} bytes) does not fit"
                 f" in NSIS's ({data.Size} bytes)")
    # The bytes themselves: pefile's own writer would put back the version
    # information it read.
    patched = bytearray(pe.__data__)
    offset = pe.get_offset_from_rva(data.OffsetToData)
    patched[offset:offset + data.Size] = block + b"\0" * (data.Size - len(block))
    struct.pack_into("<I", patched, data.get_field_absolute_offset("Size"), len(block))
    first_header = patched.find(NSIS_SIGNATURE) - 4
    if first_header < 0:
        sys.exit(f"{path} holds no NSIS data")
    (following,) = struct.unpack_from("<i", patched, first_header + 24)
    crc_at = first_header + following - 4
    struct.pack_into("<I", patched, crc_at, zlib.crc32(patched[NSIS_CRC_FROM:crc_at]))
    checksum_at = pe.OPTIONAL_HEADER.get_field_absolute_offset("CheckSum")
    had_checksum = pe.OPTIONAL_HEADER.CheckSum != 0
    pe.close()
    if had_checksum:
        struct.pack_into("<I", patched, checksum_at, pefile.PE(data=bytes(patched)).generate_checksum())
    with open(path, "wb") as out:
        out.write(patched)

if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
