#!/usr/bin/env python3
"""Writes the engine demo: its placeholder sprite frames (PNG) and manifest.json.

The output is checked in; run this again only to change the demo. Deterministic: the same
script always writes the same files. Needs nothing beyond the standard library.
"""
import json
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOM_W, ROOM_H = 1280, 720
FRAMES = 4


def write_png(path, width, height, rgba_rows):
    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def ball(size, frame, colour):
    """A disc whose bright rim turns a quarter per frame."""
    r = size / 2 - 0.5
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = x + 0.5 - size / 2, y + 0.5 - size / 2
            d = math.hypot(dx, dy)
            if d > r:
                row += [0, 0, 0, 0]
                continue
            angle = (math.atan2(dy, dx) / (2 * math.pi) + frame / FRAMES) % 1.0
            light = 0.55 + 0.45 * (1.0 if angle < 0.25 else 0.0) * (d / r)
            row += [min(255, int(c * light)) for c in colour] + [255]
        rows.append(row)
    return rows


def box(size, frame, colour):
    """A square with a stripe that steps down one quarter per frame."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            edge = x in (0, size - 1) or y in (0, size - 1)
            stripe = (y * FRAMES // size) == frame
            light = 1.0 if edge or stripe else 0.6
            row += [min(255, int(c * light)) for c in colour] + [255]
        rows.append(row)
    return rows


SPRITES = [
    ("sprBall", ball, 24, (240, 90, 70)),
    ("sprGem", ball, 16, (80, 200, 240)),
    ("sprBox", box, 20, (250, 210, 80)),
    ("sprTile", box, 32, (70, 150, 90)),
]


class Lcg:
    """A small fixed generator so the layout never changes between runs."""

    def __init__(self, seed):
        self.state = seed

    def next(self, n):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state % n


def main():
    images = os.path.join(HERE, "images")
    os.makedirs(images, exist_ok=True)
    sprites = []
    for name, draw, size, colour in SPRITES:
        frames = []
        for f in range(FRAMES):
            file = "images/%s_%d.png" % (name, f)
            write_png(os.path.join(HERE, file), size, size, draw(size, f, colour))
            frames.append(file)
        sprites.append({"name": name, "images": frames, "xOrigin": size // 2, "yOrigin": size // 2})

    rng = Lcg(20261217)
    # The three kinds share their parent's code (game/boot/Game.cpp): its Create gives each
    # instance a direction and speed, its Outside Room wraps it back into the room. The build
    # takes the event tables from that code, so the manifest lists none.
    objects = [
        {"name": "objBall", "sprite": "sprBall", "depth": 0, "parent": "objDemo"},
        {"name": "objGem", "sprite": "sprGem", "depth": 0, "parent": "objDemo"},
        {"name": "objBox", "sprite": "sprBox", "depth": 100, "parent": "objDemo"},
        {"name": "objDemo"},
    ]
    instances = []
    for i in range(300):
        obj = ["objBall", "objGem", "objBox"][i % 3]
        iid = 100001 + i
        instances.append({
            "object": obj, "id": iid,
            "x": 16 + rng.next(ROOM_W - 32), "y": 16 + rng.next(ROOM_H - 32),
            "imageIndex": rng.next(FRAMES), "imageSpeed": [0.1, 0.15, 0.2, 0.25][rng.next(4)],
        })
    tiles = []
    for i in range(40):
        tiles.append({
            "name": "tile%d" % i, "sprite": "sprTile",
            "x": 20 + (i % 10) * 128, "y": 60 + (i // 10) * 180,
            "imageSpeed": 4, "imageIndex": i % FRAMES, "colour": 0xFFFFFFFF,
        })
    manifest = {
        "header": {"version": 14, "projectName": "Wendlark", "displayName": "Wendlark",
                   "windowWidth": ROOM_W, "windowHeight": ROOM_H, "frameRate": 60},
        "options": {"showCursor": True},
        "sprites": sprites,
        "objects": objects,
        "rooms": [{
            "name": "rmDemo", "width": ROOM_W, "height": ROOM_H, "speed": 60,
            "colour": 0x402818, "showColour": True,
            "instances": instances,
            "layers": [
                {"name": "Sprites", "id": 1, "type": "instances", "depth": 0},
                {"name": "Floor", "id": 2, "type": "assets", "depth": 100, "hspeed": 0.5,
                 "sprites": tiles},
            ],
        }],
    }
    with open(os.path.join(HERE, "manifest.json"), "w") as f:
        json.dump(manifest, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
