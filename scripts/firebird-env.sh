# Sourced by run.sh and test.sh. The embedded Firebird engine keeps its lock
# files in /tmp/firebird, which Debian's package opens only to root and the
# firebird group: any other user gets a lock folder of their own. (A database
# file is opened by one engine at a time, so the folders never need sharing.)
if [ -z "${FIREBIRD_LOCK:-}" ] && [ -d /tmp/firebird ] && ! [ -w /tmp/firebird ]; then
  export FIREBIRD_LOCK="${TMPDIR:-/tmp}/folva-firebird-$(id -u)"
  mkdir -p "$FIREBIRD_LOCK"
  chmod 700 "$FIREBIRD_LOCK"
fi
