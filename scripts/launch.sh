#!/usr/bin/env bash
# Starts the application given as the first argument (the rest are its arguments).
#
# Until the database holds a user account, a start is a first start: the first administrator account
# "admin" is then made with the password in VIRAV_SEED_PASSWORD (8 lower-case letters and digits),
# whose form is checked here first. When that is not set, one is made up here, handed to the
# application, and printed once the account exists: write it down, it is not shown again. A first
# start that fails prints no password, and the next run makes a new one.
set -euo pipefail
binary=$1
shift

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
[[ $data_home == /* ]] || data_home=$HOME/.local/share  # a relative XDG_DATA_HOME is ignored, as Qt does
database=$data_home/ViRAV/virav.db

# "some" when the database holds a user account, "none" when there is no database or no account yet,
# "unknown" when it cannot be read (the application then says what is wrong with it). Read-only: the
# file is never created or changed here.
accounts() {
  [[ -e $database ]] || { echo none; return; }
  python3 - "$database" <<'PY'
import sqlite3, sys, urllib.parse
try:
    db = sqlite3.connect("file:" + urllib.parse.quote(sys.argv[1]) + "?mode=ro", uri=True)
    try:
        count = db.execute("SELECT COUNT(*) FROM users").fetchone()[0]
    except sqlite3.OperationalError as error:
        count = 0 if "no such table" in str(error) else None
    print("unknown" if count is None else "some" if count else "none")
except sqlite3.Error:
    print("unknown")
PY
}

if [[ $(accounts) != none ]]; then
  exec "$binary" "$@"
fi

if [[ -n ${VIRAV_SEED_PASSWORD+set} ]]; then
  if ((${#VIRAV_SEED_PASSWORD} != 8)); then
    problem="it has ${#VIRAV_SEED_PASSWORD} characters instead of 8"
  elif [[ ! $VIRAV_SEED_PASSWORD =~ ^[a-z0-9]{8}$ ]]; then
    problem="it holds characters other than a to z and 0 to 9"
  fi
  if [[ -n ${problem-} ]]; then
    echo "launch.sh: VIRAV_SEED_PASSWORD, the first password of the administrator account, is not valid ($problem)." >&2
    echo "launch.sh: set it to 8 lower-case letters and digits, or unset it to have one made up, and run again." >&2
    exit 2
  fi
  made_up=
else
  VIRAV_SEED_PASSWORD=$(python3 -c 'import secrets, string
alphabet = string.ascii_lowercase + string.digits
print("".join(secrets.choice(alphabet) for _ in range(8)))')
  export VIRAV_SEED_PASSWORD
  made_up=1
fi

# The password is told only once the account exists, so a start that fails never shows one that
# does not work.
"$binary" "$@" &
app=$!
trap 'kill -TERM "$app" 2>/dev/null || true' INT TERM
while kill -0 "$app" 2>/dev/null && [[ $(accounts) != some ]]; do
  sleep 0.3
done
if [[ $(accounts) == some ]]; then
  if [[ -n $made_up ]]; then
    printf 'First start: sign in as "admin" with the password %s\n' "$VIRAV_SEED_PASSWORD"
  else
    echo 'First start: sign in as "admin" with the password in VIRAV_SEED_PASSWORD.'
  fi
else
  echo "launch.sh: the first start did not finish, so no administrator account and no password were made." >&2
  echo "launch.sh: the application showed what went wrong; mend it and start it again." >&2
fi
status=0
wait "$app" || status=$?
exit "$status"
