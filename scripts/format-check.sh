#!/usr/bin/env bash
# Fails when a C++ file differs from the committed .clang-format style, naming the files and the command that fixes them.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h' '*.c' 2>/dev/null || find engine src tools tests bench -name '*.[ch]pp')
bad=()
for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
        bad+=("$f")
    fi
done
if [ ${#bad[@]} -ne 0 ]; then
    echo "format: these files differ from .clang-format:"
    printf '  %s\n' "${bad[@]}"
    echo "format: fix them with: clang-format -i ${bad[*]}"
    exit 1
fi
