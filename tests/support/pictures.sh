# What a screenshot shows; sourced by the end-to-end scripts, which define
# fail MESSAGE and case_name.

# Lit pixels of a picture (or the part CROP, WxH+X+Y, of it) by kind: RED,
# GREEN, BLUE (the host's own colour, or a red/blue swap), OTHER, and
# ANY_BLUE (pixels with any blue at all, which no mix of red, green and black
# makes).
count_colours() { # count_colours PICTURE [CROP]
    convert "$1" ${2:+-crop "$2" +repage} -alpha off -format %c histogram:info:- |
        awk '{ n = $1 + 0; line = $0; sub(/^[^(]*\(/, "", line); sub(/\).*$/, "", line); gsub(/ /, "", line);
               split(line, c, ","); r = c[1] + 0; g = c[2] + 0; b = c[3] + 0;
               if (b > 0) any_blue += n;
               if (r > 100 && g < 60 && b < 60) red += n; else if (g > 100 && r < 60 && b < 60) green += n;
               else if (b > 100 && r < 60 && g < 60) blue += n; else if (r + g + b > 0) other += n; }
             END { printf "RED=%d GREEN=%d BLUE=%d OTHER=%d ANY_BLUE=%d\n", red, green, blue, other, any_blue }'
}

# Both systems' colours in the picture, at least $3 pixels of each.
expect_both_colours() { # expect_both_colours PICTURE CROP MINIMUM
    local counts
    counts=$(count_colours "$1" "$2") || fail "no colours counted"
    eval "$counts"
    echo "$case_name: $counts${2:+ in $2}"
    [ "$RED" -ge "$3" ] || fail "too few pixels in system 1's red ($counts)"
    [ "$GREEN" -ge "$3" ] || fail "too few pixels in system 2's green ($counts)"
}

# The black bar left of (or above) the frame's 4:3 area on an output, as an
# X geometry: first_bar WxH+X+Y
first_bar() {
    local width height x y
    IFS='x+' read -r width height x y <<<"$1"
    if [ $((width * 3)) -gt $((height * 4)) ]; then
        echo "$(((width - height * 4 / 3) / 2))x$height+$x+$y"
    else
        echo "${width}x$(((height - width * 3 / 4) / 2))+$x+$y"
    fi
}

# The bar on the other side, right of (or below) the 4:3 area, as wide as
# the first: last_bar WxH+X+Y
last_bar() {
    local width height x y bar
    IFS='x+' read -r width height x y <<<"$1"
    if [ $((width * 3)) -gt $((height * 4)) ]; then
        bar=$(((width - height * 4 / 3) / 2))
        echo "${bar}x$height+$((x + width - bar))+$y"
    else
        bar=$(((height - width * 3 / 4) / 2))
        echo "${width}x$bar+$x+$((y + height - bar))"
    fi
}

# The frame on exactly one of the outputs (X geometries in the layout, which
# the picture shows side by side at its own scale), all the others black (no
# desktop in the session's blue, no window), and the bars on both sides of
# the frame's 4:3 area black: where a panel would show, and where a frame
# drawn off its output's centre, across the boundary to the next, would
# reach. framed_output: the frame's.
expect_frame_on_one_of() { # expect_frame_on_one_of PICTURE OUTPUT...
    local picture=$1 output right widest=0 factor place framed=0 counts bar
    shift
    for output in "$@"; do
        right=$(echo "$output" | awk -F'[x+]' '{ print $1 + $3 }')
        [ "$right" -gt "$widest" ] && widest=$right
    done
    factor=$(identify -format '%w' "$picture" | awk -v layout="$widest" '{ printf "%g", $1 / layout }')
    framed_output=""
    for output in "$@"; do
        place=$(echo "$output" | awk -F'[x+]' -v f="$factor" '{ printf "%dx%d+%d+%d", $1 * f, $2 * f, $3 * f, $4 * f }')
        counts=$(count_colours "$picture" "$place")
        eval "$counts"
        echo "$case_name: $output: $counts"
        if [ "$RED" -ge 300 ] && [ "$GREEN" -ge 300 ]; then
            framed=$((framed + 1))
            framed_output=$output
            [ "$BLUE" = 0 ] || fail "the desktop shows beside the frame on $output ($counts)"
            for bar in "$(first_bar "$place")" "$(last_bar "$place")"; do
                counts=$(count_colours "$picture" "$bar")
                eval "$counts"
                [ "$((RED + GREEN + BLUE + OTHER))" = 0 ] || fail "the bar $bar beside the frame on $output is not black ($counts)"
            done
        else
            [ "$((RED + GREEN + BLUE + OTHER))" = 0 ] || fail "$output is neither the frame's nor black ($counts)"
        fi
    done
    [ "$framed" = 1 ] || fail "the frame is on $framed outputs"
}
