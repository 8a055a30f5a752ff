"""Writes a picture as a plain PNG file: 8 bits per channel, RGB or RGBA.

Shared by the scripts that draw the program's pictures (res/icons, res/pictures).
"""
import struct
import zlib


def write_png(path, rows):
    """rows: a list of pixel rows, each pixel a tuple of 3 (RGB) or 4 (RGBA) values 0-255."""
    h, w = len(rows), len(rows[0])
    colour_type = 6 if len(rows[0][0]) == 4 else 2
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    png = (b"\x89PNG\r\n\x1a\n" +
           chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)
