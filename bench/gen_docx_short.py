#!/usr/bin/env python3
"""Writes a .docx of many short paragraphs and small tables with python-docx, for the reading
benchmark: the shape python-docx makes itself (one run a paragraph, default styles).

    /usr/bin/python3 bench/gen_docx_short.py PARAGRAPHS TABLES OUT.docx

The paragraphs are of three to eight words, every tenth a heading; the tables (4 x 3, a short
text in each cell) are spread evenly among them. 50,000 paragraphs and 125 tables take python-docx
about a minute to write.
"""
import sys

import docx

WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
         "incididunt ut labore et dolore magna aliqua").split()


def main():
    paragraphs, tables, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    d = docx.Document()
    every = max(1, paragraphs // max(1, tables))
    made = 0
    for i in range(paragraphs):
        start = (i * 7) % len(WORDS)
        text = " ".join((WORDS * 2)[start:start + 3 + i % 6])
        if i % 10 == 0:
            d.add_heading(text, level=1 + (i // 10) % 3)
        else:
            d.add_paragraph(text)
        if made < tables and (i + 1) % every == 0:
            t = d.add_table(rows=4, cols=3)
            for r in range(4):
                for c in range(3):
                    t.cell(r, c).text = f"cell {r}.{c}"
            made += 1
    d.save(out)


if __name__ == "__main__":
    main()
