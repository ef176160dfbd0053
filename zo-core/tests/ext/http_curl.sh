#!/bin/bash
# Checks the HTTP client against outside tools on loopback: coreprobe http-get
# must fetch python3 http.server's files byte for byte, and curl must read the
# same bodies as coreprobe from the scripted peer.
# Usage: http_curl.sh COREPROBE HTTP_PEER PYTHON3
set -euo pipefail
probe=$1
peer_script=$2
python=$3

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits for a line matching a pattern in a log and prints the port it names.
port_from() {
  local log=$1 pattern=$2
  for _ in $(seq 100); do
    local port
    port=$(sed -n "s/$pattern/\1/p" "$log" 2>/dev/null | head -n 1)
    [[ -n $port ]] && { echo "$port"; return; }
    sleep 0.1
  done
  fail "no port in $log: $(cat "$log")"
}

mkdir "$work/www"
head -c 1048576 /dev/urandom >"$work/www/random.bin"
: >"$work/www/empty.bin"
timeout 30 "$python" -u -m http.server 0 --bind 127.0.0.1 --directory "$work/www" >"$work/server.log" 2>&1 &
pids+=($!)
port=$(port_from "$work/server.log" '.* port \([0-9]*\) .*')
for f in random.bin empty.bin; do
  "$probe" http-get -port "$port" "x://127.0.0.1/$f" >"$work/body" 2>"$work/err" || fail "$f: $(cat "$work/err")"
  cmp "$work/body" "$work/www/$f" || fail "$f: body differs"
  grep -qx "available $(stat -c %s "$work/www/$f")" "$work/err" || fail "$f: $(cat "$work/err")"
  grep -qx "status 200" "$work/err" || fail "$f: $(cat "$work/err")"
done

replies=(
  'HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello'
  'HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nabcde'
  'HTTP/1.1 200 OK\r\n\r\nbody until close'
  'HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n'
)
for reply in "${replies[@]}"; do
  hex=$(printf "$reply" | od -An -tx1 -v | tr -d ' \n')
  # A log of each peer's own: the last one's port stays in its log until this peer's shell, which
  # may start late, has made a new one.
  log=$work/peer-${#pids[@]}.log
  "$python" -u "$peer_script" reply "$hex" >"$log" &
  pids+=($!)
  port=$(port_from "$log" '^port \([0-9]*\)$')
  curl -s -o "$work/curl.body" "http://127.0.0.1:$port/x" || fail "curl: $reply"
  "$probe" http-get -port "$port" "x://127.0.0.1/x" >"$work/probe.body" 2>"$work/err" || fail "$(cat "$work/err")"
  cmp "$work/curl.body" "$work/probe.body" || fail "bodies differ: $reply"
  kill "${pids[-1]}"
done

# As a new user would: no server on the port.
port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
if "$probe" http-get -port "$port" "x://127.0.0.1/x" >/dev/null 2>"$work/err"; then
  fail "no listener: exit status 0"
fi
grep -qx "Could not connect to host 127.0.0.1" "$work/err" || fail "no listener: $(cat "$work/err")"
echo "all checks passed"
