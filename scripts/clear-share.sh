#!/usr/bin/env bash
# Prints the share of a screenshot's pixels (in per cent) that show the
# frame's clear colour, grey 0.3 (76 or 77 in eight bits): the picture the
# game shows where no art covers the screen. Needs ImageMagick.
#   bash scripts/clear-share.sh shot.png [more.png ...]
set -euo pipefail
for shot in "$@"; do
    convert "$shot" -format %c histogram:info:- | awk -v name="$shot" '
        { n = $1; sub(":", "", n); total += n }
        /\( *7[67], *7[67], *7[67][,)]/ && /#4[CD]4[CD]4[CD]/ { clear += n }
        END { printf "%s %.2f%%\n", name, total ? 100 * clear / total : 0 }'
done
