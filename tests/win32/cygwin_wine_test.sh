#!/usr/bin/env bash
# mirvo.exe under Wine with the rsync its users run: the real Cygwin rsync and its DLLs (the
# folder MIRVO_CYGWIN_RSYNC) as bin\, in a program folder whose name Cygwin would expand.
#   1. the daemon starts, listens, is still Running after its start check, and 停止服务 ends it;
#   2. from a program folder with a space, pushes with authentication (a Chinese user name, a GBK
#      password) from folders named
#      "本地 目录", "备份{旧}[1]", "Tom's" and "资料(2024)" arrive byte for byte at a daemon of
#      the system's rsync and are logged with 0; a wrong password is logged with 5;
#   3. bin\ without cygxxhash-0.dll: the daemon's message, a transfer's log line and its balloon
#      name the missing file, and none shows the status as a negative number.
# Cygwin forks for every connection a daemon serves and for a pull, and its fork crashes under
# Wine: the daemon is checked by its listening socket only, and nothing is pulled.
# Usage: cygwin_wine_test.sh MIRVO_EXE WINDOW_PROBE_EXE
set -uo pipefail
mirvo_exe=$1
window_probe=$2
if [ ! -f "${MIRVO_CYGWIN_RSYNC:-}/rsync.exe" ]; then
  echo "SKIPPED: MIRVO_CYGWIN_RSYNC names no folder with Cygwin's rsync.exe and its DLLs"
  exit 77
fi
source "$(dirname "$0")/wine_session.sh" mirvo-wine-cygwin
start_wine_session

winpath() { local p="Z:$1"; echo "${p//\//\\}"; }
listening() { [ -n "$(ss -Hltn "sport = :$1")" ]; }
free_port() {
  local port
  port=$(shuf -i 20000-60000 -n 1)
  while listening "$port"; do port=$(shuf -i 20000-60000 -n 1); done
  echo "$port"
}
probe() { wine "$window_probe" "$@" 2>/dev/null | tr -d '\r'; }
# Waits up to $2 seconds until the command $1 succeeds.
wait_for() {
  local deadline=$((SECONDS + $2))
  until eval "$1"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.3
  done
}

# A program folder with mirvo.exe and the given bin; prints its path.
program_folder() {
  local folder=$work/$1
  mkdir -p "$folder/bin"
  cp "$mirvo_exe" "$folder/mirvo.exe"
  cp "$MIRVO_CYGWIN_RSYNC"/* "$folder/bin/"
  chmod -R u+w "$folder"
  echo "$folder"
}

# Starts mirvo.exe in the folder and opens the working window $2 (启动服务端 or 启动客户端).
open_window() {
  wine "$1/mirvo.exe" >/dev/null 2>&1 &
  pids+=($!)
  wait_window '^MIRVO主控制台0.1$' 30 >/dev/null || fail "the console did not appear"
  probe click MIRVO主控制台0.1 "$2"
  wait_window "^$3\$" 15 >/dev/null || fail "the window $3 did not appear"
  sleep 1
}

close_program() {
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  wine cmd /c exit </dev/null >/dev/null 2>&1
}

# --- 1. the Cygwin daemon, started from a folder Cygwin would expand
program=$(program_folder '工具{新}')
share=$work/共享
mkdir -p "$share"
port=$(free_port)
open_window "$program" 启动服务端 MIRVO服务端
probe set MIRVO服务端 共享路径 "$(winpath "$share")"
probe set MIRVO服务端 端口号 "$port"
probe click MIRVO服务端 启动服务
wait_for "listening $port" 20 || fail "the Cygwin daemon does not listen on $port"
sleep 3  # past the 2 s start check
listening "$port" || fail "the Cygwin daemon stopped listening"
probe texts 注意： | grep . && fail "the server window showed a message"
probe click MIRVO服务端 停止服务
wait_for "! listening $port" 10 || fail "停止服务 left the daemon listening on $port"
close_program

# --- 2. pushes to the system's rsync, from folders named as users name them
receive=$work/received
mkdir -p "$receive"
user=张三
password=密码Ω9
# The user name travels in UTF-8, the password as the GBK bytes of MIRVO's password file.
{ printf '%s:' "$user" && printf '%s\r\n' "$password" | iconv -f UTF-8 -t GBK; } >"$work/daemon.secrets"
chmod 600 "$work/daemon.secrets"
daemon_port=$(free_port)
cat >"$work/rsyncd.conf" <<EOF
use chroot = no
[收件]
path = $receive
read only = false
auth users = $user
secrets file = $work/daemon.secrets
EOF
[ "$(id -u)" -eq 0 ] && printf 'uid = 0\ngid = 0\n' | cat - "$work/rsyncd.conf" >"$work/c" &&
  mv "$work/c" "$work/rsyncd.conf"
rsync --daemon --no-detach --address=127.0.0.1 --port="$daemon_port" \
  --config="$work/rsyncd.conf" &
pids+=($!)
wait_for "listening $daemon_port" 10 || fail "the system's rsync daemon did not start"

program=$(program_folder 'MIRVO 程序')
log=$program/mirvo-transfers.log
# Pushes the folder $1 with the password $2; prints the status field of the log line it adds.
push() {
  local before
  before=$(cat "$log" 2>/dev/null | wc -l)
  probe set MIRVO客户端 目的目录 "$(winpath "$1")"
  probe set MIRVO客户端 密码 "$2"
  probe click MIRVO客户端 开始同步
  wait_for "[ \$(cat '$log' 2>/dev/null | wc -l) -gt $before ]" 60 || { echo none; return; }
  tail -n 1 "$log" | cut -f 5
}

open_window "$program" 启动客户端 MIRVO客户端
probe set MIRVO客户端 服务端IP 127.0.0.1
probe set MIRVO客户端 端口号 "$daemon_port"
probe set MIRVO客户端 源共享名 收件
probe click MIRVO客户端 推送到服务端
probe click MIRVO客户端 用户认证
probe set MIRVO客户端 用户名 "$user"
for name in '本地 目录' '备份{旧}[1]' "Tom's" '资料(2024)'; do
  local_folder=$work/$name
  mkdir -p "$local_folder/子目录"
  head -c 200000 /dev/urandom >"$local_folder/子目录/数据.bin"
  printf '第一行\r\n' >"$local_folder/说明 1.txt"
  status=$(push "$local_folder" "$password")
  [ "$status" = 0 ] || fail "the push from $name was logged with $status"
  diff -r "$local_folder" "$receive/$name" >/dev/null || fail "the push from $name did not arrive whole"
done
status=$(push "$work/本地 目录" 密码Ω8)
[ "$status" = 5 ] || fail "a wrong password was logged with $status, not 5"
close_program

# --- 3. a bin without cygxxhash-0.dll, the DLL people most often forget to copy
program=$(program_folder 'MIRVO 缺少')
rm "$program/bin/cygxxhash-0.dll"
log=$program/mirvo-transfers.log
named() {  # $1 what, $2 the text
  grep -q 'cygxxhash-0\.dll' <<<"$2" || fail "$1 names no missing DLL: $2"
  grep -q -- '-1073741515' <<<"$2" && fail "$1 shows the status as a negative number: $2"
}
open_window "$program" 启动服务端 MIRVO服务端
probe set MIRVO服务端 共享路径 "$(winpath "$share")"
probe set MIRVO服务端 端口号 "$(free_port)"
probe click MIRVO服务端 启动服务
wait_window '^注意：$' 10 >/dev/null || fail "no message after a daemon start without its DLL"
named "the daemon's message" "$(probe texts 注意：)"
close_program
open_window "$program" 启动客户端 MIRVO客户端
probe set MIRVO客户端 服务端IP 127.0.0.1
status=$(push "$work/本地 目录" "$password")
[ "$status" = 0xC0000135 ] || fail "a transfer without its DLL was logged with $status"
named "the log line" "$(tail -n 1 "$log")"
wait_for "probe balloons | grep -q ." 10 || fail "no balloon for a transfer without its DLL"
named "the balloon" "$(probe balloons)"
close_program

finish_session
