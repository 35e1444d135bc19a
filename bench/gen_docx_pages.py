#!/usr/bin/env python3
"""Writes a .docx of about PAGES pages with python-docx, for the reading and export benchmarks.

    /usr/bin/python3 bench/gen_docx_pages.py PAGES OUT.docx

Each page holds a heading (levels 1 and 2 alternating), eight paragraphs of twelve runs (some
bold, some italic), a bulleted and a numbered list item, and on every other page a 3 x 3 table.
Our layout gives PAGES pages within 5 %; python-docx takes about 30 s to write 1,000 pages.
"""
import sys

import docx

WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
         "incididunt ut labore et dolore magna aliqua").split()


def main():
    pages, out = int(sys.argv[1]), sys.argv[2]
    d = docx.Document()
    for p in range(pages):
        d.add_heading(f"Section {p + 1}", level=1 + p % 2)
        for i in range(8):
            para = d.add_paragraph()
            for k in range(12):
                start = (k * 3 + i + p) % len(WORDS)
                r = para.add_run(" ".join(WORDS[start:start + 5]) + " ")
                if k % 5 == 1:
                    r.bold = True
                if k % 7 == 2:
                    r.italic = True
        d.add_paragraph("one item of the list", style="List Bullet")
        d.add_paragraph("another item of the list", style="List Number")
        if p % 2 == 0:
            t = d.add_table(rows=3, cols=3)
            for r in range(3):
                for c in range(3):
                    t.cell(r, c).text = f"r{r}c{c}"
    d.save(out)


if __name__ == "__main__":
    main()
