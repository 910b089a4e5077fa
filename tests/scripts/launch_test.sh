#!/usr/bin/env bash
# Checks scripts/launch.sh, the first-start part of the run command, against a stand-in application
# that makes the first account exactly when it is given a valid password, as the real one does.
# Usage: launch_test.sh <path of launch.sh>
set -euo pipefail
launch=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 passes=0

cat >"$work/app" <<'APP'
#!/usr/bin/env bash
# The stand-in: records the password it was given; makes the schema, and the account when the
# password is valid; fails otherwise, like a seeding step without a usable password.
echo "${VIRAV_SEED_PASSWORD-<unset>}" >"$STAND_IN_RECORD"
mkdir -p "$XDG_DATA_HOME/ViRAV"
python3 - "$XDG_DATA_HOME/ViRAV/virav.db" "${VIRAV_SEED_PASSWORD-}" "${STAND_IN_FAIL-}" <<'PY'
import re, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY, username TEXT)")
if re.fullmatch("[a-z0-9]{8}", sys.argv[2]) and not sys.argv[3]:
    db.execute("INSERT INTO users (username) SELECT 'admin' WHERE NOT EXISTS (SELECT 1 FROM users)")
db.commit()
PY
python3 -c 'import sqlite3, sys; sys.exit(0 if sqlite3.connect(sys.argv[1]).execute("SELECT COUNT(*) FROM users").fetchone()[0] else 1)' \
  "$XDG_DATA_HOME/ViRAV/virav.db"
APP
chmod +x "$work/app"

# check NAME EXPECTED_STATUS OUTPUT_PATTERN [ABSENT_PATTERN]: runs launch.sh in the prepared folder.
check() {
  local name=$1 expected=$2 present=$3 absent=${4-} output status=0
  output=$(XDG_DATA_HOME="$work/data" STAND_IN_RECORD="$work/record" "$launch" "$work/app" 2>&1) || status=$?
  last_output=$output
  if [[ $status -ne $expected ]] || ! grep -Eq -- "$present" <<<"$output" ||
     { [[ -n $absent ]] && grep -Eq -- "$absent" <<<"$output"; }; then
    echo "FAIL: $name (status $status, expected $expected)"; echo "$output" | sed 's/^/    /'
    failures=$((failures + 1))
  else
    echo "PASS: $name"; passes=$((passes + 1))
  fi
}
fresh() { rm -rf "$work/data" "$work/record"; }
half_made() { fresh; mkdir -p "$work/data/ViRAV"; python3 -c 'import sqlite3, sys; sqlite3.connect(sys.argv[1]).execute("CREATE TABLE users (id INTEGER PRIMARY KEY, username TEXT)")' "$work/data/ViRAV/virav.db"; }

fresh; unset VIRAV_SEED_PASSWORD STAND_IN_FAIL
check "fresh, unset: a password is made and told once the account exists" 0 '^First start: sign in as "admin" with the password [a-z0-9]{8}$'
given=$(cat "$work/record")
if grep -q "with the password $given\$" <<<"$last_output"; then
  echo "PASS: the application got the password that was told"; passes=$((passes + 1))
else
  echo "FAIL: the application got \"$given\""; failures=$((failures + 1))
fi

check "second start: nothing told" 0 '^$' 'password'

half_made
check "half-made database counts as a first start" 0 'with the password [a-z0-9]{8}$'

fresh; export VIRAV_SEED_PASSWORD=abcd
check "malformed: refused before starting" 2 'has 4 characters instead of 8' 'sign in as'
[[ ! -e $work/record ]] && { echo "PASS: the application was not started"; passes=$((passes + 1)); } ||
  { echo "FAIL: the application was started"; failures=$((failures + 1)); }
export VIRAV_SEED_PASSWORD=ABCD1234
check "capitals: refused before starting" 2 'characters other than a to z and 0 to 9'

half_made; export VIRAV_SEED_PASSWORD=s3cret99
check "own password: not repeated" 0 'password in VIRAV_SEED_PASSWORD' 's3cret99'

fresh; unset VIRAV_SEED_PASSWORD; export STAND_IN_FAIL=1
check "failed first start: no password told" 1 'did not finish' 'sign in as'
unset STAND_IN_FAIL
check "the next run makes a new password" 0 'with the password [a-z0-9]{8}$'

echo "$passes passed, $failures failed"
((failures == 0))
