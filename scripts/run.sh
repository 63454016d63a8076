#!/usr/bin/env bash
# Sets up a fresh machine, builds, creates the demo company (SQLite, in ./demo) with its demo
# master data and contracts when missing, and opens it in the desktop application (without a
# display it shows the company through vesk instead).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
DEMO=${ARV_DEMO_DIR:-demo}
VESK=./build/src/cli/vesk
if [ ! -f "$DEMO/company.ini" ]; then
    "$VESK" --company "$DEMO" init --code DEMO --name "Assistenza Tecnica Demo S.r.l."
    "$VESK" --company "$DEMO" user add "Giulia Conti" --email giulia.conti@example.it
    "$VESK" --company "$DEMO" user add "Luca Ferri" --email luca.ferri@example.it
    "$VESK" --company "$DEMO" demo --seed 1 --customers 60 --articles 20 | tail -n 1
fi
"$VESK" --company "$DEMO" info
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec ./build/src/app/arv --company "$DEMO"
fi
echo "Nessun display: la ditta dimostrativa si apre con ./build/src/app/arv --company $DEMO" >&2
"$VESK" --company "$DEMO" user list
"$VESK" --company "$DEMO" versions | tail -n 1
