#!/usr/bin/env python3
"""Runs the shell blocks of the README and docs/ that are marked runnable.

A block whose opening fence reads ```sh run is executed by bash (with -euo
pipefail) in a fresh temporary folder, with the build tree's `zorv` first on
PATH and the source tree's Python package importable, so that a renamed
option or a changed output breaks the build. ```sh run=NAME marks a block
that needs a stage of its own (a cluster, Windows): it runs only when NAME is
given with --stage, else it is listed as skipped. Blocks of one page share
their folder, in page order, so a later block may use what an earlier one
made. Exit status 1 when a block fails, 0 otherwise.
"""

from __future__ import annotations

import argparse
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path
from typing import List, NamedTuple, Optional

FENCE = re.compile(r"^```sh(?:\s+run(?:=(\S+))?)?\s*$")


class Block(NamedTuple):
    page: Path
    line: int
    stage: Optional[str]  # None for a plain runnable block
    text: str


def runnable_blocks(page: Path) -> List[Block]:
    blocks: List[Block] = []
    lines = page.read_text(encoding="utf-8").splitlines()
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if m and " run" in lines[i]:
            start = i + 1
            j = start
            while j < len(lines) and not lines[j].startswith("```"):
                j += 1
            blocks.append(Block(page, start, m.group(1), "\n".join(lines[start:j]) + "\n"))
            i = j
        i += 1
    return blocks


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", type=Path, required=True, help="the source tree")
    parser.add_argument("--build", type=Path, required=True, help="the build tree")
    parser.add_argument("--path", action="append", default=[], type=Path,
                        help="a folder to put first on PATH (the tool's)")
    parser.add_argument("--stage", action="append", default=[], help="also run run=STAGE blocks")
    parser.add_argument("pages", nargs="*", type=Path, help="pages (default: README.md, docs/*.md)")
    args = parser.parse_args()

    source = args.source.resolve()
    build = args.build.resolve()
    pages = args.pages or [source / "README.md", *sorted((source / "docs").glob("*.md"))]
    env = dict(os.environ)
    # The blocks' python3 is the one running this script (Debian's, which has
    # the python3-* packages the documents ask for).
    first = [*(str(p.resolve()) for p in args.path), os.path.dirname(sys.executable)]
    env["PATH"] = os.pathsep.join([*first, env.get("PATH", "")])
    env["PYTHONPATH"] = os.pathsep.join(
        p for p in [str(build / "python"), str(source / "python"), env.get("PYTHONPATH", "")] if p
    )
    env["ZORV_SOURCE"] = str(source)
    env["ZORV_BUILD"] = str(build)

    failed = ran = skipped = 0
    for page in pages:
        blocks = runnable_blocks(page)
        if not blocks:
            continue
        with tempfile.TemporaryDirectory(prefix="zorv-docs-") as work:
            for block in blocks:
                where = f"{page.relative_to(source)}:{block.line}"
                if block.stage and block.stage not in args.stage:
                    print(f"skipped {where} (needs the {block.stage} stage)")
                    skipped += 1
                    continue
                result = subprocess.run(
                    ["bash", "-euo", "pipefail", "-c", block.text],
                    cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                    text=True, errors="replace", timeout=600,
                )
                ran += 1
                if result.returncode != 0:
                    failed += 1
                    print(f"FAILED {where} (exit status {result.returncode}):\n{block.text}")
                    print(result.stdout[-4000:])
                else:
                    print(f"ok {where}")
    print(f"{ran} blocks run, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
