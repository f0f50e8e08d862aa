#!/usr/bin/python3
"""Writes a copy of the fixture model's tokens.txt whose two word tokens split "ә" between them,
as a real Whisper vocabulary does: "с\\xD3" and "\\x99лем әлем". Joined, they read "сәлем әлем";
cleaned token by token, "слем әлем".

Usage: make_split_tokens.py <fixture tokens.txt> <output tokens.txt>
"""
import base64
import sys


def main():
    source, target = sys.argv[1], sys.argv[2]
    whole = "сәлем әлем".encode()
    cut = len("с".encode()) + 1  # inside the two bytes of "ә"
    split = {"0": whole[:cut], "1": whole[cut:]}
    lines = []
    with open(source, encoding="utf-8") as tokens:
        for line in tokens:
            text, token = line.rstrip("\n").rsplit(" ", 1)
            if token in split:
                text = base64.b64encode(split[token]).decode()
            lines.append(f"{text} {token}\n")
    with open(target, "w", encoding="utf-8", newline="") as out:
        out.write("".join(lines))


if __name__ == "__main__":
    main()
