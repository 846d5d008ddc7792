#!/usr/bin/env bash
# The zip with rsync holds MIRVO\ with mirvo.exe, 使用说明.txt and bin\: rsync.exe and exactly the
# DLLs it loads, each byte-identical to its source, their licence texts and 第三方组件.txt naming
# each; the bundle tool fails naming a DLL the folder lacks or the licence table does not know.
# Usage: rsync_zip_test.sh ZIP BUNDLE_TOOL RSYNC_BIN THIRD_PARTY
set -uo pipefail
zip=$1 tool=$2 source=$3 third_party=$4
work=$(mktemp -d) && trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

(cd "$work" && LC_ALL=C.UTF-8 cmake -E tar xf "$zip") || fail "the zip does not unpack"
dlls="cygwin1.dll cygcrypto-1.1.dll cygiconv-2.dll cyglz4-1.dll cygzstd-1.dll cygxxhash-0.dll cygz.dll"
texts="GPL-3.txt LGPL-3.txt LGPL-2.1.txt OpenSSL-1.1.txt lz4-BSD-2-Clause.txt zstd-BSD-3-Clause.txt
       xxhash-BSD-2-Clause.txt zlib.txt"
expected=$(printf '%s\n' MIRVO/mirvo.exe MIRVO/使用说明.txt MIRVO/bin/rsync.exe MIRVO/bin/第三方组件.txt \
           $(printf 'MIRVO/bin/%s\n' $dlls $texts) | sort)
actual=$(cd "$work" && find . -type f | sed 's|^\./||' | sort)
[ "$actual" = "$expected" ] || fail "the zip holds: $actual"
for file in rsync.exe $dlls; do
  cmp -s "$source/$file" "$work/MIRVO/bin/$file" || fail "bin/$file differs from its source"
  grep -q "^  $file	" "$work/MIRVO/bin/第三方组件.txt" || fail "the notice does not name $file"
done
for text in $texts; do
  cmp -s "$third_party/licences/$text" "$work/MIRVO/bin/$text" || fail "bin/$text is not the kept text"
done

# Without cygz.dll, or with a table that does not know it, the tool names it and writes nothing.
mkdir "$work/src" "$work/third" && cp "$source"/* "$work/src/" && cp -r "$third_party"/* "$work/third/"
chmod -R u+w "$work/src" "$work/third"
sed -i '/^cygz\.dll/d' "$work/third/licences.tsv"
"$tool" "$work/src" "$work/third" "$work/out" 2>"$work/said" && fail "a table without cygz.dll passed"
grep -q 'cygz\.dll' "$work/said" || fail "an unknown DLL is not named: $(cat "$work/said")"
rm "$work/src/cygz.dll"
"$tool" "$work/src" "$third_party" "$work/out" 2>"$work/said" && fail "a folder without cygz.dll passed"
grep -q 'cygz\.dll' "$work/said" || fail "a missing DLL is not named: $(cat "$work/said")"
[ ! -e "$work/out" ] || fail "a failed bundle wrote files"
[ $failures -eq 0 ] && echo "1 passed, 0 failed" || { echo "0 passed, 1 failed: $failures checks"; exit 1; }
