#!/usr/bin/env bash
# Checks that every area of src/game includes only its own area and the areas
# below it, in the order written in the README (platform at the bottom, app at
# the top). Exits non-zero and names each upward include.
set -euo pipefail
cd "$(dirname "$0")/.."

order="platform core fs object engine shape physics render swf fx ship weapons builder ui flow app"

find src/platform src/game -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
  xargs -0 grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' /dev/null |
  awk -v order="$order" '
    BEGIN {
      n = split(order, names, " ")
      for (i = 1; i <= n; i++) rank[names[i]] = i
    }
    {
      split($0, parts, ":")
      file = parts[1]; line = parts[2]
      path = file
      sub(/^src\/(game\/)?/, "", path)
      area = path; sub(/\/.*/, "", area)
      if (!(area in rank)) {
        if (!(file in unknown)) print file ": area \"" area "\" is not in the layer order" > "/dev/stderr"
        unknown[file] = 1; bad = 1; next
      }
      inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*/, "", inc)
      if (index(inc, "/") == 0) next
      target = inc; sub(/\/.*/, "", target)
      if (!(target in rank)) next
      if (rank[target] > rank[area]) {
        print file ":" line ": " area " includes \"" inc "\" from the higher area " target > "/dev/stderr"
        bad = 1
      }
    }
    END {
      if (bad) exit 1
      print "layers: every include points down"
    }'
