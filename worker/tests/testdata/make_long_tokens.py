#!/usr/bin/python3
"""Writes a copy of the fixture model's tokens.txt whose first word token is about 40,000 bytes of
alternating Kazakh words, so that two recognised parts hold more than 65,536 bytes together.

Usage: make_long_tokens.py <fixture tokens.txt> <output tokens.txt>
"""
import base64
import sys

LONG_WORD_BYTES = 40_000


def main():
    source, target = sys.argv[1], sys.argv[2]
    words = ("сөйлем бар " * (LONG_WORD_BYTES // len("сөйлем бар ".encode()) + 1)).strip()
    lines = []
    with open(source, encoding="utf-8") as tokens:
        for line in tokens:
            text, token = line.rstrip("\n").rsplit(" ", 1)
            if token == "0":
                text = base64.b64encode(words.encode()).decode()
            lines.append(f"{text} {token}\n")
    with open(target, "w", encoding="utf-8", newline="") as out:
        out.write("".join(lines))


if __name__ == "__main__":
    main()
