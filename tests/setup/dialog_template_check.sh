#!/bin/sh
# The resource-script converter on small scripts: the defaults and style rules
# a Windows resource compiler applies, and a stop with the line for anything
# it does not know.
#   dialog_template_check.sh CONVERTER FIXTURE_DIR
converter=$1
fixtures=$2
out=$(mktemp -d /tmp/ashfly-dialog-template.XXXXXX)
trap 'rm -rf "$out"' EXIT
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}
"$converter" "$fixtures/dialog_rules.rc" "$out/rules.cpp" || fail "the converter refused dialog_rules.rc"
for line in \
    '    {"Button", "Plain", 16, 0x50020000u, 0x00000000u, 1, 2, 30, 10},' \
    '    {"Button", "Radio", 11, 0x50010009u, 0x00000000u, 1, 14, 30, 10},' \
    '    {"Static", "Text", -1, 0x50020000u, 0x00000000u, 1, 26, 30, 8},' \
    '    {"Button", "Custom", 12, 0x50010009u, 0x00000020u, 1, 38, 30, 10},' \
    '    {7, 0x0000, 0x80C80000u, 0x00000000u, 5, 6, 100, 50, "Say \"hi\"", 0, "", 4, dialog_7_controls},'; do
    grep -qxF "$line" "$out/rules.cpp" || fail "missing: $line"
done
for bad in unknown_name:4:IDC_NOWHERE unknown_statement:3:SCROLLBAR; do
    name=${bad%%:*}
    rest=${bad#*:}
    line=${rest%%:*}
    word=${rest#*:}
    if "$converter" "$fixtures/$name.rc" "$out/$name.cpp" 2>"$out/$name.err"; then
        fail "$name.rc was converted"
    fi
    grep -q ":$line: .*$word" "$out/$name.err" || fail "$name.rc: no error at line $line naming $word: $(cat "$out/$name.err")"
done
exit $status
