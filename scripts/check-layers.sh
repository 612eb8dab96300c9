#!/usr/bin/env bash
# Checks that every area of src/game includes only its own area and the areas
# below it, in the order written in the README (platform at the bottom, app at
# the top), and that no area names a higher area's component by its tag.
# Exits non-zero and names each upward include or tag.
set -euo pipefail
cd "$(dirname "$0")/.."

order="platform core fs object engine shape physics render swf fx ui ship weapons builder flow app"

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

# A lower area also never names a higher area's component by its tag: it
# reaches that component through an interface it owns. A component class's
# tag is its class name without the "Co", first letter lower-cased (see
# componentName), and its area is the folder that defines it. String literals
# in code are checked; comments are not, since they may name a tag in prose.
tags=$(grep -rHoE 'className = "Co[A-Za-z0-9_]+"' src/game)
find src/platform src/game -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z |
  xargs -0 awk -v order="$order" -v tags="$tags" '
    function areaOf(file,  a) { a = file; sub(/^src\/(game\/)?/, "", a); sub(/\/.*/, "", a); return a }
    BEGIN {
      n = split(order, names, " ")
      for (i = 1; i <= n; i++) rank[names[i]] = i
      m = split(tags, lines, "\n")
      for (i = 1; i <= m; i++) {
        file = lines[i]; sub(/:.*/, "", file)
        tag = lines[i]; sub(/^[^"]*"Co/, "", tag); sub(/"$/, "", tag)
        tag = tolower(substr(tag, 1, 1)) substr(tag, 2)
        r = rank[areaOf(file)]
        # A tag defined in two areas belongs to the lower one.
        if (!(tag in tagRank) || r < tagRank[tag]) { tagRank[tag] = r; tagArea[tag] = areaOf(file) }
      }
    }
    FNR == 1 { area = areaOf(FILENAME); inBlock = 0 }
    {
      code = $0
      if (inBlock) {
        if (!sub(/^.*\*\//, "", code)) next
        inBlock = 0
      }
      gsub(/\/\*([^*]|\*+[^*\/])*\*+\//, "", code)
      if (sub(/\/\*.*$/, "", code)) inBlock = 1
      sub(/\/\/.*$/, "", code)
      while (match(code, /"[A-Za-z_][A-Za-z0-9_]*"/)) {
        tag = substr(code, RSTART + 1, RLENGTH - 2)
        code = substr(code, RSTART + RLENGTH)
        if ((tag in tagRank) && rank[area] < tagRank[tag]) {
          print FILENAME ":" FNR ": " area " names \"" tag "\", a component of the higher area " tagArea[tag] > "/dev/stderr"
          bad = 1
        }
      }
    }
    END { if (bad) exit 1 }'
echo "layers: no area names a higher area's component by its tag"
