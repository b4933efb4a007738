#!/bin/bash
# scripts/deps.sh, run from a copy in a scratch tree with stand-ins for
# dpkg-query (every package missing), apt-get and sudo that only record what
# they were asked: every apt-get waits for apt's lock instead of failing when
# automatic updates hold it.
#   deps_check.sh SOURCE_DIR
set -u
source_dir=$1
work=$(mktemp -d /tmp/ashfly-deps.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$source_dir/scripts/deps.sh" "$work/tree/scripts/"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\necho "$*" >>"%s/apt-calls"\n' "$work" >"$work/bin/apt-get"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*
PATH=$work/bin:$PATH bash "$work/tree/scripts/deps.sh" test >"$work/said" 2>&1 ||
    { echo "FAIL: deps.sh test failed: $(cat "$work/said")"; exit 1; }
calls=$(wc -l <"$work/apt-calls")
[ "$calls" -ge 2 ] || { echo "FAIL: apt-get ran $calls times: $(cat "$work/apt-calls")"; exit 1; }
if grep -v -- '-o DPkg::Lock::Timeout=[1-9]' "$work/apt-calls"; then
    echo "FAIL: the apt-get calls above do not wait for the lock"
    exit 1
fi
echo "every apt-get waits for the lock"
