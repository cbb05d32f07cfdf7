#!/usr/bin/env bash
# Kills every writing run of wevo-cli with kill -9 at random moments and checks what it leaves:
# after the next run of the same command nothing of the killed run is left (no working copy in
# the private folder, no half-written file or lock beside the planning file), the planning file
# still opens, and no full copy of it lies anywhere but in the planning file.
#
# usage: scripts/kill-rounds.sh [--short] WEVO-CLI DEMO-FOLDER
#   --short   two rounds per command (what CTest runs); otherwise ROUNDS (default 40)
set -uo pipefail

rounds=${ROUNDS:-40}
if [ "${1:-}" = --short ]; then
  rounds=2
  shift
fi
cli=${1:?usage: kill-rounds.sh [--short] WEVO-CLI DEMO-FOLDER}
demo=${2:?usage: kill-rounds.sh [--short] WEVO-CLI DEMO-FOLDER}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The runs' private folder lies in the work folder, so only their own files are seen there.
export XDG_RUNTIME_DIR=$work/laufzeit
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Nothing goes to the shared temporary folder either.
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
# Every Jet file a run writes is checked structurally first; a fault stops the run (status 134).
export WEVO_JET_STRUCTURE_CHECK=1
plans=$work/plaene
failures=0

fail() {
  echo "FEHLER: $*" >&2
  failures=$((failures + 1))
}

# Fresh planning files for a round: a collective file, a student file, an SQLite file.
prepare() {
  rm -rf "$plans"
  mkdir "$plans"
  "$cli" new "$demo/gymnasium-sammeldatei.json" "$plans/jahrgang.wvo" >/dev/null 2>&1 || fail "new"
  "$cli" new "$demo/gymnasium.json" "$plans/schueler.wvo" >/dev/null 2>&1 || fail "new"
  "$cli" export "$plans/schueler.wvo" "$work/alt.sqlite" --force >/dev/null 2>&1 || fail "export"
  case "$1" in
    unpack*) "$cli" pack "$plans/schueler.wvo" >/dev/null 2>&1 || fail "pack" ;;
  esac
}

# The command lines of the writing runs; the files each may leave in the plan folder.
commands=(
  "check jahrgang.wvo --write"
  "edit jahrgang.wvo --student 1 --write D:EF.1=S E:EF.1=S"
  "collect jahrgang.wvo schueler.wvo"
  "pack schueler.wvo"
  "unpack schueler.wvo"
  "compact jahrgang.wvo"
  "import $work/alt.sqlite neu.wvo --force"
  "new $demo/gymnasium.json neu.wvo --force"
  "split jahrgang.wvo --out austeilen"
  "reduce jahrgang.wvo --student 1"
)

# Whether the folder holds nothing but planning files, the output folder and returned files.
check_leftovers() {
  local what=$1
  local extra
  extra=$(cd "$plans" && find . -mindepth 1 \( -name '.*' -o -name '*~*' -o -name '*.tmp' \
    -o -name '*.teil' -o -name '*.part' -o -name '*.wev' -o -name '*.sav' -o -name 'TMP*' \) -print)
  [ -z "$extra" ] || fail "$what: liegt noch neben der Datei: $extra"
  local private
  private=$(find "$XDG_RUNTIME_DIR" -mindepth 2 -print)
  [ -z "$private" ] || fail "$what: liegt noch im privaten Ordner: $private"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "$what: liegt im temporären Ordner: $(ls -A "$TMPDIR")"
}

for command in "${commands[@]}"; do
  for ((round = 1; round <= rounds; round++)); do
    prepare "$command"
    # shellcheck disable=SC2086 # the command line is split on purpose
    (cd "$plans" && exec "$cli" $command >/dev/null 2>&1) &
    pid=$!
    sleep "0.$(printf '%03d' $((RANDOM % 120)))"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    # The next run of the same command clears what the killed one left and must not be refused.
    # shellcheck disable=SC2086
    next=$(cd "$plans" && "$cli" $command 2>&1 >/dev/null)
    case "$next" in
      *"wird gerade von"*) fail "$command: die nächste Ausführung wird abgewiesen: $next" ;;
      *"fehlerhafte Datei"*) fail "$command: $next" ;;
    esac
    check_leftovers "$command (Runde $round)"
    for plan in "$plans"/*.wvo; do
      [ -e "$plan" ] || continue
      "$cli" check "$plan" >/dev/null 2>&1
      [ $? -ne 2 ] || fail "$command (Runde $round): $(basename "$plan") öffnet nicht mehr"
    done
  done
done

if [ "$failures" -gt 0 ]; then
  echo "$failures Fehler in den kill-9-Runden" >&2
  exit 1
fi
echo "kill-9-Runden: ${#commands[@]} Befehle zu je $rounds Runden ohne Befund"
