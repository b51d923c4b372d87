#!/bin/sh
# Sets up, builds and starts the game from build/, the folder that holds Images/.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
cd build
exec ./zentrova
