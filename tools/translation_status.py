#!/usr/bin/env python3
"""Lists what each language's translation tables lack against English.

For every folder under assets/ that holds an English table ("en.json" in a "Translation"
folder), each language named in assets/ValidLanguages.txt is compared with it: keys missing
or extra, and texts whose placeholders ("{0}", "{1:N0}"), rich-text tags or line breaks differ.
With --todo, prints the English texts still to translate as one JSON object per language, ready
to fill in. Exit status 1 when anything differs. Run from the repository root.
"""
import json
import pathlib
import re
import sys

ASSETS = pathlib.Path("assets")
PLACEHOLDER = re.compile(r"\{[^{}]*\}")
TAG = re.compile(r"</?(?:b|i|color|size|material)(?:=[^<>]*)?>")


def shape(text):
    return sorted(PLACEHOLDER.findall(text)), sorted(TAG.findall(text)), text.count("\n")


def main():
    todo_mode = "--todo" in sys.argv[1:]
    codes = (ASSETS / "ValidLanguages.txt").read_text(encoding="utf-8").rstrip("\n").split(",")
    problems = 0
    todo = {}
    for english_file in sorted(p for p in ASSETS.rglob("en.json") if "Translation" in p.parts):
        folder = english_file.parent
        english = json.loads(english_file.read_text(encoding="utf-8"))
        for code in codes:
            if code == "en":
                continue
            path = folder / f"{code}.json"
            table = json.loads(path.read_text(encoding="utf-8")) if path.exists() else {}
            for key, text in english.items():
                if key not in table:
                    todo.setdefault(code, {})[key] = text
                    problems += 1
                    if not todo_mode:
                        print(f"{path}: lacks {key}")
                elif not isinstance(table[key], str) or shape(table[key]) != shape(text):
                    problems += 1
                    print(f"{path}: {key} does not keep the placeholders, tags and line breaks of English")
            for key in table:
                if key not in english:
                    problems += 1
                    print(f"{path}: {key} is not an English key")
    if todo_mode:
        print(json.dumps(todo, ensure_ascii=False, indent=2))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
