#!/usr/bin/env bash
# The Debian package of this build: made with cpack, installed with apt-get as a user installs it,
# its files listed by dpkg, the installed shell run once by a new user (HOME in an empty
# temporary folder) on the test display, and the package removed again when it was not there
# before. Needs root and apt-get: exits 77 (skipped) without them.
# Arguments: the cpack program, the build folder.
set -euo pipefail
cpack="$1"
build="$2"

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "skipped: installing a package needs root and apt-get"
  exit 77
fi

work=$(mktemp -d)
was_installed=no
dpkg-query -W -f='${Status}' halvorn3d 2>/dev/null | grep -q 'install ok installed' && was_installed=yes
shell_pid=""
cleanup() {
  [ -n "$shell_pid" ] && kill -KILL "$shell_pid" 2>/dev/null || true
  if [ "$was_installed" = no ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -q halvorn3d >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack could not make the package"; }
deb=$(ls "$work"/package/halvorn3d_*.deb)
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
dpkg-deb -f "$deb" Depends

DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log"; fail "apt-get could not install $deb"; }

files=$(dpkg -L halvorn3d)
echo "$files"
for path in /usr/bin/halvorn3d /usr/bin/hv3dsettings /usr/bin/halvorn3d-session /usr/lib/halvorn3d/halvorn3d \
  /usr/lib/halvorn3d/hv3dsettings /usr/lib/halvorn3d/hv3dguard /usr/lib/halvorn3d/installed \
  /usr/lib/halvorn3d/openbox-rc.xml /usr/lib/halvorn3d/default /usr/lib/halvorn3d/Help/index.html \
  /usr/share/xsessions/halvorn3d.desktop /usr/share/applications/hv3dsettings.desktop \
  /usr/share/icons/hicolor/48x48/apps/hv3dsettings.png; do
  grep -qx "$path" <<<"$files" || fail "dpkg -L does not list $path"
  [ -e "$path" ] || fail "$path is listed but missing"
done

# The installed shell, started through /usr/bin as the session starts it, by a new user.
home="$work/home"
mkdir "$home"
before=$(cd /usr/lib/halvorn3d && find . | sort)
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" /usr/bin/halvorn3d >/dev/null 2>&1 &
shell_pid=$!
timeout 20 xdotool search --sync --onlyvisible --pid "$shell_pid" --name '^Halvorn 3D$' >/dev/null \
  || fail "the installed shell's window never showed"
sleep 1
kill -TERM "$shell_pid"
wait "$shell_pid" || fail "the installed shell ended with status $?"
shell_pid=""

for name in ld ldd Log.txt DFolder; do
  [ -e "$home/.local/share/halvorn3d/$name" ] || fail "no $name in the user's folder"
done
after=$(cd /usr/lib/halvorn3d && find . | sort)
[ "$before" = "$after" ] || fail "the shell wrote into /usr/lib/halvorn3d: $(diff <(echo "$before") <(echo "$after"))"
echo "PASS"
