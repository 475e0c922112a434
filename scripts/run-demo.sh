#!/usr/bin/env bash
# The demo set-up: gongsa.ini beside the executables (where the program looks
# first), the demo database and a local receiving share in build/bin/demo.
set -euo pipefail
GONGSA_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${GONGSA_BUILD_DIR:-$GONGSA_TOP/build}
BIN=$BUILD_DIR/bin
DEMO=$BIN/demo
INI=$BIN/gongsa.ini
mkdir -p "$DEMO/share/in" "$DEMO/export/정산" "$DEMO/export/정정" "$DEMO/log"
if [[ ! -f "$INI" ]]; then
  cat > "$INI" <<INI
[database]
backend=sqlite
file=demo/auction.sqlite
[realtime]
share=demo/share
[export]
root=demo/export
[log]
folder=demo/log
[auctioneers]
A=김경매
B=이경매
C=박경매
D=최경매
E=정경매
[menu]
exports=true
INI
fi
if [[ ! -f "$DEMO/auction.sqlite" ]]; then
  "$BIN/gongsactl" --config "$INI" demo init
fi
echo "Settings:             $INI"
echo "Demo database:        $DEMO/auction.sqlite"
echo "Real-time files into: $DEMO/share/in"
echo "Transmission log:     $DEMO/log"
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec "$BIN/gongsa"
else
  echo "No display: running the job in this terminal (Ctrl+C ends it)."
  exec "$BIN/gongsactl" --config "$INI" realtime
fi
