#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the tree is not as clang-format
# (.clang-format at the top) would write it. Run `clang-format -i FILE` to mend.
set -u
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed"; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null | grep -v '^cmake/platform-poison/')
if [ ${#files[@]} -eq 0 ]; then
    mapfile -t files < <(find src tests tools bench -name '*.cpp' -o -name '*.h')
fi
bad=()
for file in "${files[@]}"; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || bad+=("$file")
done
if [ ${#bad[@]} -ne 0 ]; then
    echo "not formatted (clang-format -i to mend):"
    printf '  %s\n' "${bad[@]}"
    exit 1
fi
