#!/usr/bin/env bash
# Runs a command with SOURCE_DATE_EPOCH set to the date of a Debian changelog's latest entry, so that a build
# stamps that date rather than today's (CMake's string(TIMESTAMP) honours it): the build is then the same
# whenever it is made.
# Usage: with-source-date.sh CHANGELOG COMMAND [ARGUMENT...]
set -euo pipefail
changelog=$1
shift
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$changelog" -S Timestamp)
export SOURCE_DATE_EPOCH
exec "$@"
