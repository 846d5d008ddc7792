#!/usr/bin/env bash
# What users download, run under Wine: the zip with rsync (the real Cygwin rsync and its DLLs, from
# the folder MIRVO_CYGWIN_RSYNC), unpacked as a user unpacks it into a fresh folder on the Wine
# user's desktop whose name holds Chinese characters and a space, and mirvo.exe started from there.
#   1. unpacked into "MIRVO 工具{新}", the console opens; a writable share without a password is
#      asked about first, 否 starts nothing, and after 是 the bundled daemon listens, is still
#      Running after its start check, and 停止服务 ends it;
#   2. pushes with a Chinese user name and a GBK password from "本地 目录", "备份{旧}[1]", "Tom's"
#      and "资料(2024)" reach a daemon of the system's rsync whole and are logged with 0; a wrong
#      password is logged with 5;
#      a push from a folder that is not there is said by name; with 删除多余文件, a push of an
#      empty folder asks first, and 否 starts nothing;
#   3. without cygxxhash-0.dll and cygz.dll, the daemon's message, the log line and the balloon
#      name both, and none shows the status as a negative number.
# Cygwin's fork crashes under Wine, and its daemon forks for every connection: it is checked by
# its listening socket only, and nothing is pulled.
# Usage: cygwin_wine_test.sh RSYNC_ZIP WINDOW_PROBE_EXE
set -uo pipefail
rsync_zip=$1
window_probe=$2
if [ ! -f "$rsync_zip" ]; then
  echo "SKIPPED: no zip with rsync ($rsync_zip): the build was configured without MIRVO_RSYNC_BIN"
  exit 77
fi
source "$(dirname "$0")/wine_session.sh" mirvo-wine-cygwin
start_wine_session

winpath() { local p="Z:$1"; echo "${p//\//\\}"; }
listening() { [ -n "$(ss -Hltn "sport = :$1")" ]; }
free_port() {
  local port=$((20000 + RANDOM % 40000))
  while listening $port; do port=$((20000 + RANDOM % 40000)); done
  echo $port
}
probe() { wine "$window_probe" "$@" 2>/dev/null | tr -d '\r'; }
wait_for() {  # until the command $1 succeeds, at most $2 seconds
  local deadline=$((SECONDS + $2))
  until eval "$1"; do [ $SECONDS -lt $deadline ] || return 1; sleep 0.3; done
}
# The zip unpacked into a fresh folder $1 on the Wine user's desktop, without the files ${@:4} of its
# bin; mirvo.exe started from there, and the working window $3 opened by the console's button $2.
open_window() {
  local desktop=$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/Desktop
  # Wine may link the desktop to the Linux user's own: this prefix gets a folder of its own.
  [ ! -L "$desktop" ] || rm "$desktop"
  # The zip's names are UTF-8, whatever locale the test runs in.
  mkdir -p "$desktop/$1" && (cd "$desktop/$1" && LC_ALL=C.UTF-8 cmake -E tar xf "$rsync_zip") ||
    { fail "the zip did not unpack into $1"; finish_session; }
  program=$desktop/$1/MIRVO
  log=$program/mirvo-transfers.log
  for missing in "${@:4}"; do rm "$program/bin/$missing"; done
  wine "$program/mirvo.exe" >/dev/null 2>&1 &
  wait_window '^MIRVO主控制台0.1$' 30 >/dev/null || fail "the console did not appear"
  probe click MIRVO主控制台0.1 "$2"
  wait_window "^$3\$" 15 >/dev/null || fail "the window $3 did not appear"
  sleep 1
}
close_program() { wineserver -k 2>/dev/null; wineserver -w; wine cmd /c exit </dev/null >/dev/null 2>&1; }
start_daemon() {
  probe set MIRVO服务端 共享路径 "$(winpath "$work")"
  probe set MIRVO服务端 端口号 "$1"
  probe click MIRVO服务端 启动服务
}
# Clicks the button $2 of the window $1, which opens the box 注意： (its text holding $3), and
# answers it with the keys $4.
answer_box() {
  probe click "$1" "$2" &
  local clicking=$! box
  box=$(wait_window '^注意：$' 10) || fail "no box after $2"
  probe texts 注意： | grep -q -- "$3" || fail "the box after $2: $(probe texts 注意：)"
  xdotool windowactivate --sync "$box" key $4
  wait $clicking
}
push() {  # the folder $1 with the password $2; prints the status its log line gives
  local before=$(cat "$log" 2>/dev/null | wc -l)
  probe set MIRVO客户端 目的目录 "$(winpath "$1")"
  probe set MIRVO客户端 密码 "$2"
  probe click MIRVO客户端 开始同步
  wait_for "[ \$(cat '$log' 2>/dev/null | wc -l) -gt $before ]" 60 || { echo none; return; }
  tail -n 1 "$log" | cut -f 5
}

port=$(free_port)
open_window 'MIRVO 工具{新}' 启动服务端 MIRVO服务端
# Writable without a password, 启动服务 asks first: Return answers 否, and 是 starts the daemon.
probe click MIRVO服务端 只读模式
probe set MIRVO服务端 共享路径 "$(winpath "$work")"
probe set MIRVO服务端 端口号 $port
for keys in Return 'shift+Tab space'; do
  answer_box MIRVO服务端 启动服务 '都没有勾选' "$keys"
  [ "$keys" = Return ] && sleep 2 && listening $port && fail "否 started the daemon"
done
wait_for "listening $port" 20 || fail "the Cygwin daemon does not listen on $port"
sleep 3
listening $port || fail "the Cygwin daemon stopped listening"
probe texts 注意： | grep . && fail "the server window showed a message"
probe click MIRVO服务端 停止服务
wait_for "! listening $port" 10 || fail "停止服务 left the daemon listening on $port"
close_program

# The user name travels in UTF-8, the password as the GBK bytes of MIRVO's password file.
user=张三 password=密码Ω9 port=$(free_port)
{ printf '%s:' $user && printf '%s\r\n' $password | iconv -f UTF-8 -t GBK; } >"$work/daemon.secrets"
chmod 600 "$work/daemon.secrets"
mkdir "$work/received"
cat >"$work/rsyncd.conf" <<EOF
$([ "$(id -u)" = 0 ] && printf 'uid = 0\ngid = 0')
use chroot = no
[收件]
path = $work/received
read only = false
auth users = $user
secrets file = $work/daemon.secrets
EOF
rsync --daemon --no-detach --address=127.0.0.1 --port=$port --config="$work/rsyncd.conf" &
pids+=($!)
wait_for "listening $port" 10 || fail "the system's rsync daemon did not start"
open_window 'MIRVO 程序' 启动客户端 MIRVO客户端
for field in 服务端IP=127.0.0.1 端口号=$port 源共享名=收件 用户名=$user; do
  probe set MIRVO客户端 "${field%%=*}" "${field#*=}"
done
probe click MIRVO客户端 推送到服务端
probe click MIRVO客户端 用户认证
for name in '本地 目录' '备份{旧}[1]' "Tom's" '资料(2024)'; do
  mkdir -p "$work/$name/子目录"
  head -c 200000 /dev/urandom >"$work/$name/子目录/数据.bin"
  printf '第一行\r\n' >"$work/$name/说明 1.txt"
  status=$(push "$work/$name" $password)
  [ "$status" = 0 ] || fail "the push from $name was logged with $status"
  diff -r "$work/$name" "$work/received/$name" >/dev/null || fail "$name did not arrive whole"
done
status=$(push "$work/本地 目录" 密码Ω8)
[ "$status" = 5 ] || fail "a wrong password was logged with $status, not 5"
# A push from a folder that is not there is said by name, and nothing starts.
lines=$(wc -l <"$log")
probe set MIRVO客户端 目的目录 "$(winpath "$work/没有这个")"
answer_box MIRVO客户端 开始同步 '没有这个 不存在' Return
[ "$(wc -l <"$log")" = "$lines" ] || fail "a push from a missing folder was started"
# With 删除多余文件 a push of an empty folder asks first; Return answers 否 and nothing starts.
mkdir "$work/空"
probe click MIRVO客户端 删除多余文件
probe set MIRVO客户端 目的目录 "$(winpath "$work/空")\\"
lines=$(wc -l <"$log")
answer_box MIRVO客户端 开始同步 '是空的。已勾选“删除多余文件”' Return
sleep 3
[ "$(wc -l <"$log")" = "$lines" ] && [ -f "$work/received/本地 目录/说明 1.txt" ] ||
  fail "否 did not leave the module whole"
close_program

named() {  # $1 what, $2 its text
  grep -q 'cygz\.dll、cygxxhash-0\.dll' <<<"$2" || fail "$1 does not name both missing DLLs: $2"
  grep -q -- '-1073741515' <<<"$2" && fail "$1 shows the status as a negative number: $2"
}
open_window 'MIRVO 缺少 1' 启动服务端 MIRVO服务端 cygxxhash-0.dll cygz.dll
start_daemon "$(free_port)"
wait_window '^注意：$' 10 >/dev/null || fail "no message after a daemon start without its DLL"
named "the daemon's message" "$(probe texts 注意：)"
close_program
open_window 'MIRVO 缺少 2' 启动客户端 MIRVO客户端 cygxxhash-0.dll cygz.dll
probe set MIRVO客户端 服务端IP 127.0.0.1
status=$(push "$work/本地 目录" $password)
[ "$status" = 0xC0000135 ] || fail "a transfer without its DLL was logged with $status"
named "the log line" "$(tail -n 1 "$log")"
wait_for "probe balloons | grep -q ." 10 || fail "no balloon for a transfer without its DLL"
named "the balloon" "$(probe balloons)"
close_program
finish_session
