#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo database and runs the real-time job on it.
source "$(dirname "$0")/scripts/common.sh"
gongsa_install_packages
gongsa_build
exec "$GONGSA_TOP/scripts/run-demo.sh" "$@"
