#!/usr/bin/env python3
"""Writes a .docx of one page holding COUNT PNG pictures (four by default, at most four) of
SIDE x SIDE pixels each (11,500 by default), for the picture decoding benchmarks.

    /usr/bin/python3 bench/gen_docx_big_pictures.py OUT.docx [SIDE] [COUNT]

Each picture is one colour of a two-colour palette at one bit a pixel, which deflates to almost
nothing however large it is, and is shown 3 inches wide, two to a line. The file is under 40 KB, mostly the
template python-docx starts from.
"""
import io
import sys

import docx
from docx.shared import Inches
from PIL import Image

COLOURS = ((200, 60, 60), (60, 160, 80), (60, 90, 200), (220, 170, 40))


def picture(side, colour):
    img = Image.new("P", (side, side), 0)
    img.putpalette(list(colour) + [255, 255, 255])
    out = io.BytesIO()
    img.save(out, "PNG", bits=1, optimize=True)
    out.seek(0)
    return out


def main():
    out = sys.argv[1]
    side = int(sys.argv[2]) if len(sys.argv) > 2 else 11500
    count = min(int(sys.argv[3]), len(COLOURS)) if len(sys.argv) > 3 else len(COLOURS)
    d = docx.Document()
    d.add_paragraph("Four large pictures." if count == 4 else "Large pictures.")
    colours = COLOURS[:count]
    for first in range(0, count, 2):
        run = d.add_paragraph().add_run()
        for colour in colours[first:first + 2]:
            run.add_picture(picture(side, colour), width=Inches(3))
    d.save(out)


if __name__ == "__main__":
    main()
