#!/usr/bin/env bash
# scripts/demo as a user runs it, over the build the suite made: it must end
# with exit code 0 and show the calls and what came back, with no line of the
# test runner's own.
set -uo pipefail
root=$1
build=$2
out=$(ZENDRA_DEMO_BUILT=1 ZENDRA_BUILD_DIR="$build" "$root/scripts/demo" 2>&1)
status=$?
echo "$out"
[ "$status" -eq 0 ] || { echo "scripts/demo ended with $status" >&2; exit 1; }
for line in \
  'Connection = Api.CreateConnectionByLogin("maria@example.org", "secret")' \
  '    = ООО Ромашка, INN/KPP 6671000001/667101001' \
  '    Message(Department.Name)' \
  '    = Подписан контрагентом' \
  'Package = Task.Send()'; do
  grep -qxF -- "$line" <<<"$out" || { echo "missing line: $line" >&2; exit 1; }
done
if grep -qE '^\[ *(=+|-+|RUN|OK|PASSED) *\]' <<<"$out"; then
  echo "the test runner's lines show" >&2
  exit 1
fi
