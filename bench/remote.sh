#!/usr/bin/env bash
# A comparison with directory 2 on "another machine": localhost, reached through an sshd this
# script starts itself (its own host key, a key made for the run, a free port; nothing of the
# system's ssh configuration is read or changed). Against the same comparison of the two local
# trees and against rsync's checksum comparison of the same trees over the same ssh; the bytes
# that crossed the connection (ssh's own count) against the bytes of the files.
#   bench/remote.sh [FILES] [DIRS] [MB_PER_SIDE] [RUNS]   (defaults 20000 1000 2048 3)
# Needs openssh-server, openssh-client and rsync (installed with apt-get when missing).
set -euo pipefail
source "$(dirname "$0")/common.sh"
FILES=${1:-20000}
DIRS=${2:-1000}
MB=${3:-2048}
RUNS=${4:-3}
TREES=${BENCH_TREES:-/tmp/dolvanik-bench-compare-$FILES-$DIRS-$MB}

for tool in /usr/sbin/sshd ssh ssh-keygen rsync; do
    if ! command -v "$tool" >/dev/null; then
        apt-get install -y openssh-server openssh-client rsync >/dev/null
        break
    fi
done

bench_build
if [[ ! -d $TREES/b ]]; then
    "$MAKE_TREE" compare "$TREES" "$FILES" "$DIRS" "$MB"
fi
A=$TREES/a
B=$TREES/b

# The sshd of this run.
SSHD_DIR=$(mktemp -d)
cleanup() {
    [[ -f $SSHD_DIR/sshd.pid ]] && kill "$(cat "$SSHD_DIR/sshd.pid")" 2>/dev/null || true
    rm -rf "$SSHD_DIR"
}
trap cleanup EXIT
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
ssh-keygen -q -t ed25519 -N '' -f "$SSHD_DIR/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$SSHD_DIR/client_key"
cp "$SSHD_DIR/client_key.pub" "$SSHD_DIR/authorized_keys"
mkdir -p /run/sshd
cat >"$SSHD_DIR/sshd_config" <<EOF
Port $PORT
ListenAddress 127.0.0.1
HostKey $SSHD_DIR/host_key
AuthorizedKeysFile $SSHD_DIR/authorized_keys
PidFile $SSHD_DIR/sshd.pid
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
PubkeyAuthentication yes
PermitRootLogin prohibit-password
LogLevel ERROR
EOF
# ssh checks the key under the name it connects to: HostName, with the port.
echo "[127.0.0.1]:$PORT $(cat "$SSHD_DIR/host_key.pub")" >"$SSHD_DIR/known_hosts"
cat >"$SSHD_DIR/ssh_config" <<EOF
Host localhost
    HostName 127.0.0.1
    Port $PORT
    User $(id -un)
    IdentityFile $SSHD_DIR/client_key
    IdentitiesOnly yes
    IdentityAgent none
    StrictHostKeyChecking yes
    UserKnownHostsFile $SSHD_DIR/known_hosts
    GlobalKnownHostsFile /dev/null
    BatchMode yes
EOF
/usr/sbin/sshd -f "$SSHD_DIR/sshd_config"
for ((i = 0; ; i++)); do
    ssh -F "$SSHD_DIR/ssh_config" localhost true 2>"$SSHD_DIR/first.err" && break
    if ((i == 100)); then
        echo "cannot reach the sshd of this run: $(cat "$SSHD_DIR/first.err")" >&2
        exit 1
    fi
    sleep 0.05
done
# ssh counts what it sent and received on the connection, in its log at level VERBOSE.
SSH="ssh -F $SSHD_DIR/ssh_config -o LogLevel=VERBOSE -E $SSHD_DIR/ssh.log"
wire_bytes() {
    { grep -o 'Transferred: sent [0-9]*, received [0-9]*' "$SSHD_DIR/ssh.log" || true; } |
        tail -n 1 | awk '{ gsub(",", ""); print $3 + $5 }'
}

# The far end's program measured by /usr/bin/time: the processor time of each end apart.
FAR="$SSHD_DIR/far-end"
printf '#!/bin/sh\nexec /usr/bin/time -f "%%U %%S" -a -o %q %q "$@"\n' "$SSHD_DIR/far.cpu" "$CLI" >"$FAR"
chmod +x "$FAR"

file_bytes=$(find "$B" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
echo "remote comparison: $TREES ($(du -sh "$A" | cut -f1) a side, $FILES files), b as localhost:"
bench_warm "$A" "$B"
# The verdicts first: the remote run must find what the local one finds.
"$CLI" --quiet "$A" "$B" >"$SSHD_DIR/local.out" 2>/dev/null || true
"$CLI" --quiet --rsh "$SSH" --remote-program "$CLI" "$A" "localhost:$B" >"$SSHD_DIR/remote.out" \
    2>"$SSHD_DIR/remote.err" || true
if cmp -s "$SSHD_DIR/local.out" "$SSHD_DIR/remote.out"; then
    echo "verdicts: identical ($(wc -l <"$SSHD_DIR/local.out") records not \"=\")"
else
    echo "verdicts: DIFFERENT"
    head -n 5 "$SSHD_DIR/remote.err"
fi
local_times=()
remote_times=()
near_cpus=()
far_cpus=()
rsync_times=()
connect_times=()
remote_wire=0
rsync_wire=0
for ((run = 0; run < RUNS; run++)); do
    local_times+=("$(bench_time "$CLI" --quiet "$A" "$B")")
    : >"$SSHD_DIR/ssh.log"
    : >"$SSHD_DIR/far.cpu"
    measured=$(bench_run "$CLI" --quiet --rsh "$SSH" --remote-program "$FAR" "$A" "localhost:$B")
    remote_times+=("${measured% *}")
    near_cpus+=("${measured#* }")
    far_cpus+=("$(awk '{ print $1 + $2 }' "$SSHD_DIR/far.cpu")")
    remote_wire=$(wire_bytes)
    : >"$SSHD_DIR/ssh.log"
    rsync_times+=("$(bench_time rsync -rcn --delete -e "$SSH" "$A/" "localhost:$B/")")
    rsync_wire=$(wire_bytes)
    connect_times+=("$(bench_time $SSH localhost true)")
done
local_median=$(printf '%s\n' "${local_times[@]}" | bench_median)
remote_median=$(printf '%s\n' "${remote_times[@]}" | bench_median)
rsync_median=$(printf '%s\n' "${rsync_times[@]}" | bench_median)
connect_median=$(printf '%s\n' "${connect_times[@]}" | bench_median)
echo "local comparison:          ${local_median} s"
echo "b on localhost: (ssh):     ${remote_median} s  ($(bench_calc "$remote_median / $local_median") x local, goal <= 1.3)"
echo "  processor: near end (with ssh) $(printf '%s\n' "${near_cpus[@]}" | bench_median) s, far end $(printf '%s\n' "${far_cpus[@]}" | bench_median) s"
echo "rsync -rcn --delete -e ssh: ${rsync_median} s  (remote / rsync: $(bench_calc "$remote_median / $rsync_median"), goal <= 1.0)"
echo "ssh localhost true:        ${connect_median} s  (the connection alone, in both times above)"
echo "on the connection: $remote_wire bytes, $(bench_calc "100 * $remote_wire / $file_bytes") % of the $file_bytes bytes of the files there (goal < 0.5 %); rsync: $rsync_wire bytes"
