#!/usr/bin/env bash
# Sets up a fresh machine, builds, starts a throwaway PostgreSQL server and runs every test on
# SQLite and PostgreSQL. Ends with ctest's summary line.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [ -z "${ARV_TEST_PG:-}" ]; then
    ARV_TEST_PG=$(./scripts/pg.sh start)
    export ARV_TEST_PG
fi
echo "PostgreSQL for the tests: $ARV_TEST_PG"
cd "${ARV_BUILD_DIR:-build}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
