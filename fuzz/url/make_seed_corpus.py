#!/usr/bin/env python3
"""Writes the inputs of the wpt URL data files as a libFuzzer seed corpus.

usage: make_seed_corpus.py WPT_DIR TARGET_DIR (WPT_DIR: the shared ../shared/wpt)"""
import hashlib
import json
import pathlib
import sys


def main():
    source, target = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    seeds = set()
    for entry in json.loads((source / "urltestdata.json").read_text()):
        if isinstance(entry, dict):
            seeds.add(entry["input"])
    for hosts in ("toascii.json", "IdnaTestV2.json"):
        for entry in json.loads((source / hosts).read_text()):
            if isinstance(entry, dict):
                seeds.add("https://" + entry["input"] + "/x")
    for entry in json.loads((source / "urlpatterntestdata.json").read_text()):
        pattern = entry.get("pattern") or [""]
        if isinstance(pattern[0], str):
            inputs = entry.get("inputs") or [""]
            subject = inputs[0] if isinstance(inputs[0], str) else ""
            seeds.add(pattern[0] + "\n" + subject)
    target.mkdir(parents=True, exist_ok=True)
    for seed in seeds:
        data = seed.encode("utf-8", "replace")
        (target / hashlib.sha1(data).hexdigest()).write_bytes(data)
    print(f"{len(seeds)} seeds in {target}")


if __name__ == "__main__":
    main()
