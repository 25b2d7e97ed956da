#!/usr/bin/env python3
"""Runs clang-tidy (the checks in .clang-tidy) over the program's own sources (app/, host/, tools/)
with the compile commands of a configured and built tree. Every finding fails the run.

A source that came out clean is remembered under a key made of everything its result depends on:
clang-tidy's version, .clang-tidy, the compile command, and every file the compiler read for it
(taken from the build's dependency records: our own files by content, installed headers by path,
size and time). A later run, in this tree or a fresh clone of it, checks only the sources whose
key changed. Usage: scripts/tidy.py <build folder>
"""

import concurrent.futures
import hashlib
import json
import os
import subprocess
import sys
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
# The compile commands are GCC's: what clang does not know, or would make an error of, is left to
# the compilers' own runs.
EXTRA_ARGS = ["-extra-arg=-Wno-unknown-warning-option", "-extra-arg=-Wno-error"]


def cache_folder():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return Path(base) / "quilvo" / "tidy"


def dependencies(build):
    """Object file (relative to the build folder) -> the files its compile read, from ninja's log."""
    out = subprocess.run(["ninja", "-C", str(build), "-t", "deps"], capture_output=True, text=True,
                         check=False).stdout
    deps, current = {}, None
    for line in out.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            # "path/to/object.o: #deps 123, deps mtime 456 (VALID)"; a stale record is not used.
            name, _, state = line.partition(": #deps")
            current = name if "(VALID)" in state else None
            if current:
                deps[current] = []
        elif current:
            deps[current].append(line.strip())
    return deps


class FileDigests:
    def __init__(self, build):
        self.build = build
        self.known = {}

    def __call__(self, path):
        if path in self.known:
            return self.known[path]
        full = Path(path) if os.path.isabs(path) else self.build / path
        try:
            full = full.resolve()
            if full.is_relative_to(SOURCE):
                # Ours (sources, and what the build generates): by content, named relative to the
                # source folder so that a clone elsewhere has the same key.
                digest = str(full.relative_to(SOURCE)) + ":" + hashlib.sha256(full.read_bytes()).hexdigest()
            else:
                stat = full.stat()
                digest = f"{full}:{stat.st_size}:{stat.st_mtime_ns}"
        except OSError:
            digest = f"{path}:missing"
        self.known[path] = digest
        return digest


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: scripts/tidy.py <build folder>")
    build = Path(sys.argv[1]).resolve()
    files = subprocess.run(["git", "ls-files", "app/*.cpp", "host/*.cpp", "tools/*.cpp"], cwd=SOURCE,
                           capture_output=True, text=True, check=True).stdout.split()
    # Each source is checked as it is written: without the precompiled headers the build puts
    # before it (GCC's, which clang cannot read either).
    entries = json.loads((build / "compile_commands.json").read_text())
    commands = {}
    for entry in entries:
        words = entry.pop("arguments", None) or entry["command"].split()
        kept = []
        for word in words:
            if word.endswith("cmake_pch.hxx") and kept and kept[-1] == "-include":
                kept.pop()
            elif word != "-Winvalid-pch":
                kept.append(word)
        entry["command"] = " ".join(kept)
        source = Path(entry["directory"], entry["file"]).resolve()
        commands[str(source.relative_to(SOURCE)) if source.is_relative_to(SOURCE) else str(source)] = entry
    database = build / "tidy"
    database.mkdir(exist_ok=True)
    (database / "compile_commands.json").write_text(json.dumps(entries, indent=1))

    version = subprocess.run(["clang-tidy", "--version"], capture_output=True, text=True, check=True).stdout
    common = hashlib.sha256()
    for part in (version, (SOURCE / ".clang-tidy").read_text(), " ".join(EXTRA_ARGS)):
        common.update(part.encode() + b"\0")

    deps = dependencies(build)
    digest = FileDigests(build)
    cache = cache_folder()
    cache.mkdir(parents=True, exist_ok=True)

    def key(file):
        entry = commands[file]
        command = entry["command"]
        words = command.split()
        if "-o" not in words:
            return None
        output = os.path.relpath(Path(entry["directory"], words[words.index("-o") + 1]), build)
        if output not in deps:
            return None  # not compiled yet, or compiled since the record: check it every time
        h = common.copy()
        h.update(command.replace(str(build), "<build>").replace(str(SOURCE), "<source>").encode() + b"\0")
        read = set(deps[output])
        # A precompiled header stands for the headers it was made from (its bytes differ from one
        # build to the next).
        for pch in [dep for dep in read if dep.endswith(".gch")]:
            read.discard(pch)
            read.update(deps.get(os.path.relpath(Path(build, pch), build), []))
        for dep in sorted(read):
            h.update(digest(dep).encode() + b"\0")
        return h.hexdigest()

    # What this platform does not compile (host/win32 on Linux) is not checked here either.
    files = [file for file in files if file in commands]
    keys = {file: key(file) for file in files}
    todo = [file for file in files if keys[file] is None or not (cache / keys[file]).exists()]
    print(f"clang-tidy: {len(files)} sources, {len(files) - len(todo)} unchanged since a clean check")

    def check(file):
        result = subprocess.run(["clang-tidy", "-quiet", "-p", str(database), *EXTRA_ARGS, file], cwd=SOURCE,
                                capture_output=True, text=True, check=False)
        text = result.stdout + result.stderr
        clean = result.returncode == 0 and "warning:" not in text and "error:" not in text
        if clean and keys[file]:
            (cache / keys[file]).touch()
        return file, clean, text

    # The processors this process may run on (a machine may give the build fewer than it has).
    workers = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else (os.cpu_count() or 2)
    failed = []
    done = 0
    with open(build / "tidy.log", "w") as log, \
            concurrent.futures.ThreadPoolExecutor(max_workers=max(workers, 1)) as pool:
        for file, clean, text in pool.map(check, todo):
            log.write(f"== {file}\n{text}\n")
            done += 1
            # A cold check takes minutes: say how far it is, now and then.
            if done % 20 == 0 or done == len(todo):
                print(f"clang-tidy: {done} of {len(todo)} checked", flush=True)
            if not clean:
                failed.append(file)
                findings = [line for line in text.splitlines() if "warning:" in line or "error:" in line]
                print("\n".join(findings) or text, file=sys.stderr)
    if failed:
        sys.exit(f"clang-tidy found the above in {len(failed)} sources (the full output is in {build}/tidy.log)")
    print("clang-tidy: no findings")


if __name__ == "__main__":
    main()
