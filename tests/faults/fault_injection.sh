#!/usr/bin/env bash
# Breaks every system call that a save of a real scene makes on its files, one at a time,
# and checks what the user is left with. For each target (trivert-cli's --include and --zeb,
# and a switches file) a clean save is traced first; then, for each write, close, rename
# and fsync it made on the target's folder, the save runs again under
# `strace --inject=SYSCALL:error=CODE:when=N` with ENOSPC (write only), EIO and EINTR.
# After each: EINTR is retried (exit 0, the new file); any other fault ends with exit 1 and
# "Can't write this File" on standard error, the earlier file byte-identical (only a failed
# flush of the folder comes after the rename: the new file then stands, still reported),
# no temporary file in the folder, and the next save succeeds. A clean save of an output
# must make no fsync; the switches file's must flush the file, rename, then flush the folder.
# Usage: fault_injection.sh TRIVERT_CLI SWITCHES_WRITER SCENE.3ds
set -uo pipefail

# LeakSanitizer cannot work in a traced process: in the sanitizer build every run under
# strace would end with its fatal error. Leaks are looked for by the other tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

cli=$1 writer=$2 scene=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/trivert-faults.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
summary=""

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Saves `target` (include, zeb or switches) into $work/out.*, under the given command prefix.
save() {
  local target=$1
  shift
  case $target in
    include) "$@" "$cli" --include "$work/out.h" "$scene" ;;
    zeb) "$@" "$cli" --zeb "$work/out.zeb" "$scene" ;;
    switches) "$@" "$writer" "$scene" "$work/out.trivert" ;;
  esac
}

output_of() {
  case $1 in
    include) echo "$work/out.h" ;;
    zeb) echo "$work/out.zeb" ;;
    switches) echo "$work/out.trivert" ;;
  esac
}

# The folder holds the target and nothing else.
check_listing() {
  local listing
  listing=$(ls -A "$work")
  [ "$listing" = "$(basename "$1")" ] || fail "$2: the folder holds: $(echo "$listing" | tr '\n' ' ')"
}

# The calls of `syscall` that the traced save made on the folder, as "N KIND" lines: N counts
# every call of `syscall` by the thread that saved, KIND is "folder" for the folder itself.
calls_on_folder() {
  local log=$1 syscall=$2
  awk -v sc="$syscall" -v dir="$work" '
    {
      pid = $1; call = $2
      sub(/\(.*/, "", call)
      if (call != sc) next
      n[pid]++
      if (index($0, dir) == 0) next
      kind = index($0, "<" dir ">") ? "folder" : "file"
      print n[pid], kind
    }' "$log"
}

for target in include zeb switches; do
  out=$(output_of "$target")
  rm -rf "${work:?}"/* "$work"/.[!.]* 2>/dev/null
  save "$target" >/dev/null 2>&1 || { fail "$target: a clean save failed"; continue; }
  new=$(mktemp) earlier=$(mktemp)
  cp "$out" "$new"
  printf 'the earlier file, which a failed save leaves as it is\n' >"$earlier"
  cp "$earlier" "$out"
  log="$work/../$(basename "$work").log"
  save "$target" strace -f -qq -y -o "$log" -e trace=write,close,rename,fsync,fdatasync >/dev/null 2>&1
  syncs=$(grep -E ' (fsync|fdatasync|rename)\(' "$log" | grep -F "$work" | sed -E 's/^[0-9]+ +//; s/<[^>]*>//g; s/\(.*//')
  if [ "$target" = switches ]; then
    [ "$(echo $syncs)" = "fsync rename fsync" ] || fail "switches: flushes and rename in the order: $(echo $syncs)"
    echo "switches file save, strace -e trace=fsync,fdatasync,rename:"
    grep -E ' (fsync|fdatasync|rename)\(' "$log" | sed 's/^/  /'
  else
    [ "$(echo $syncs)" = "rename" ] || fail "$target: a save of an output made: $(echo $syncs)"
  fi
  for syscall in write close rename fsync; do
    while read -r n kind; do
      [ -n "$n" ] || continue
      codes="EIO EINTR"
      [ "$syscall" = write ] && codes="ENOSPC EIO EINTR"
      for code in $codes; do
        what="$target: $syscall #$n ($kind) $code"
        cp "$earlier" "$out"
        err=$(save "$target" strace -f -qq -o /dev/null -e trace="$syscall" \
          -e inject="$syscall:error=$code:when=$n" 2>&1 >/dev/null)
        status=$?
        expected=$earlier
        if [ "$code" = EINTR ] || { [ "$kind" = folder ] && [ "$syscall" = close ]; }; then
          [ $status -eq 0 ] || fail "$what: exit $status: $err"
          expected=$new
        else
          [ $status -eq 1 ] || fail "$what: exit $status"
          case $err in *"Can't write this File"*) ;; *) fail "$what: said: $err" ;; esac
          [ "$kind" = folder ] && expected=$new
        fi
        cmp -s "$out" "$expected" || fail "$what: the file is not the $( [ "$expected" = "$new" ] && echo new || echo earlier ) one"
        check_listing "$out" "$what"
        save "$target" >/dev/null 2>&1 || fail "$what: the next save failed"
        cmp -s "$out" "$new" || fail "$what: the next save wrote other bytes"
        check_listing "$out" "$what, then a clean save"
        summary+="$target $syscall $code"$'\n'
      done
    done < <(calls_on_folder "$log" "$syscall")
  done
  rm -f "$log" "$new" "$earlier"
done

echo "faults injected and survived (target, call, code: count):"
printf '%s' "$summary" | sort | uniq -c | sed 's/^/  /'
[ "$failures" -eq 0 ] || { echo "$failures checks failed" >&2; exit 1; }
echo "all survived"
