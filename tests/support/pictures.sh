# What a screenshot shows; sourced by the end-to-end scripts, which define
# fail MESSAGE and case_name.

# Lit pixels of a picture (or the part CROP, WxH+X+Y, of it) by kind: RED,
# GREEN, BLUE (the host's own colour, or a red/blue swap), OTHER.
count_colours() { # count_colours PICTURE [CROP]
    convert "$1" ${2:+-crop "$2" +repage} -alpha off -format %c histogram:info:- |
        awk '{ n = $1 + 0; line = $0; sub(/^[^(]*\(/, "", line); sub(/\).*$/, "", line); gsub(/ /, "", line);
               split(line, c, ","); r = c[1] + 0; g = c[2] + 0; b = c[3] + 0;
               if (r > 100 && g < 60 && b < 60) red += n; else if (g > 100 && r < 60 && b < 60) green += n;
               else if (b > 100 && r < 60 && g < 60) blue += n; else if (r + g + b > 0) other += n; }
             END { printf "RED=%d GREEN=%d BLUE=%d OTHER=%d\n", red, green, blue, other }'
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
