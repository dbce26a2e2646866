#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what the tree's .clang-format makes of it, or a
# script trips shellcheck. Fix with: clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.hpp' '*.cc')
status=0
if ! clang-format --dry-run --Werror "${sources[@]}"; then
  echo "check-format: the files above are not formatted (clang-format -i FILE)"
  status=1
fi
mapfile -t scripts < <(git ls-files 'scripts/*.sh' '.ci/run' '*.sh')
if ! shellcheck "${scripts[@]}"; then
  echo "check-format: shellcheck found problems in the scripts above"
  status=1
fi
exit $status
