#!/usr/bin/env python3
"""Writes the inputs of the wpt URL data files as libFuzzer seed corpora, one
folder a fuzz target: TARGET_DIR/url_parse/ (URLs) and TARGET_DIR/url_pattern/
(a pattern, a newline, a URL to test against it). Folders are written anew.

usage: make_seed_corpus.py WPT_DIR TARGET_DIR (WPT_DIR: the shared ../shared/wpt)"""
import hashlib
import json
import pathlib
import shutil
import sys


def url_seeds(source):
    seeds = set()
    for entry in json.loads((source / "urltestdata.json").read_text()):
        if isinstance(entry, dict):
            seeds.add(entry["input"])
            if isinstance(entry.get("base"), str):
                seeds.add(entry["base"])
    for hosts in ("toascii.json", "IdnaTestV2.json"):
        for entry in json.loads((source / hosts).read_text()):
            if isinstance(entry, dict):
                seeds.add("https://" + entry["input"] + "/x")
    return seeds


def pattern_seeds(source):
    seeds = set()
    for entry in json.loads((source / "urlpatterntestdata.json").read_text()):
        pattern = entry.get("pattern") or [""]
        if isinstance(pattern[0], str):
            inputs = entry.get("inputs") or [""]
            subject = inputs[0] if isinstance(inputs[0], str) else ""
            seeds.add(pattern[0] + "\n" + subject)
    return seeds


def write(folder, seeds):
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for seed in seeds:
        data = seed.encode("utf-8", "replace")
        (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)
    print(f"{len(seeds)} seeds in {folder}")


def main():
    source, target = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    write(target / "url_parse", url_seeds(source))
    write(target / "url_pattern", pattern_seeds(source))


if __name__ == "__main__":
    main()
