#!/bin/sh
printf '%s\n' "$@" > "$(dirname "$0")/spusteno.txt"
