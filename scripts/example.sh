#!/usr/bin/env bash
# Builds the tools and runs the pipeline on the bundled example into out/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh
scripts/build.sh build
rm -rf out && mkdir -p out
for sheet in examples/*.csv; do
  base=$(basename "$sheet" .csv)
  build/mapbake/mapbake "$sheet" "out/$base.map" "out/$base.ini"
done
ls -l out
