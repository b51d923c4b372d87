#!/bin/sh
# Sets up, builds and runs every test. Tests that need a display run on a
# virtual X server (Xvfb) that the test run starts and stops itself.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
