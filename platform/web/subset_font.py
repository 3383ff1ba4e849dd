#!/usr/bin/python3
"""The game's font cut down to what its text can show, for the browser.

    subset_font.py <arial.ttf> <output.ttf>

Every text the game draws is printable ASCII, so the glyphs of U+0020 to
U+007E (and .notdef, outline kept) are all it needs of Liberation Sans.
fontTools keeps each kept glyph's outline and instructions, the font's
hinting programs and tables and its kerning, both the 'kern' table that
FreeType reads and GPOS, unchanged: what the game draws stays the same,
pixel for pixel.

A cut-down font is a modified version under the SIL Open Font License, and
"Liberation" is a Reserved Font Name, so the subset bears another name; its
copyright and licence notices stay in it. The output depends on the input
alone (the font's own time stamps are kept).
"""
import sys

from fontTools import subset

PRINTABLE_ASCII = range(0x20, 0x7F)
FAMILY = 'Zarkovane Text'
POSTSCRIPT_NAME = 'ZarkovaneText-Regular'


def rename(font):
    # Family, unique identifier, full name and PostScript name; the style
    # (Regular), version, copyright, trademark and licence entries stay.
    names = {1: FAMILY, 3: f'{FAMILY} Regular (subset of Liberation Sans)', 4: FAMILY, 6: POSTSCRIPT_NAME,
             16: FAMILY}
    for record in font['name'].names:
        if record.nameID in names:
            record.string = names[record.nameID]


def main(source, output):
    options = subset.Options()
    options.name_IDs = ['*']
    options.name_languages = ['*']
    options.notdef_outline = True
    options.legacy_kern = True
    options.hinting = True
    # FontForge's time stamps, which no renderer reads.
    options.drop_tables += ['FFTM']
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=PRINTABLE_ASCII)
    subsetter.subset(font)
    rename(font)
    subset.save_font(font, output, options)


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2].strip())
    main(sys.argv[1], sys.argv[2])
