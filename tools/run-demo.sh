#!/usr/bin/env bash
# Starts Kelvane on a fresh copy of the sample board in .demo/ (ignored by git),
# with the board's folder first on PATH so that its `go` stands in for the BBS.
# Nothing in the repository changes, whatever the demo's user does.
set -euo pipefail
binary=$(realpath "$1")
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
scratch=$repo/.demo

rm -rf "$scratch"
mkdir -p "$scratch"
cp -R "$repo/examples/board/." "$scratch/"
cd "$scratch"
PATH=$scratch:$PATH exec "$binary"
