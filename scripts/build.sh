#!/usr/bin/env bash
# Installs the packages (when missing), configures and builds everything into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)"
