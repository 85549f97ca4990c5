#!/usr/bin/env bash
# Installs what is missing, builds Tallomir and starts it on the demo voices.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" run
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLOMIR_TESTS=OFF >/dev/null
cmake --build "$root/build-release" --target tallomir
# Templates are the sub-folders of the working directory.
cd "$root/demo"
exec "$root/build-release/app/tallomir"
