#!/usr/bin/env bash
# Builds the Debian package from a build tree, unpacks it, and checks what an
# installed copy relies on: where each file lands, what the package depends
# on, and that the program inside starts and reads its settings from
# /etc/dossava/dossava.INI, through the link beside its real path, when it is
# launched through the link in bin/.
#
# Usage: check-deb.sh BUILD_DIR SCRATCH_DIR VERSION
# SCRATCH_DIR is emptied first; it is removed after a pass and kept after a
# failure so the package and logs can be looked at.
set -euo pipefail

build=$(cd "$1" && pwd -P)
scratch=$2
version=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
app_id=org.velorin.Dossava
icon_sizes=(16 24 32 48 64 128 256)

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
die() {
  echo "FAIL: $*" >&2
  exit 1
}

server_pid=''
program_pid=''
# shellcheck disable=SC2317  # only reached through the EXIT trap
cleanup() {
  local rc=$?
  trap - EXIT INT TERM HUP
  [[ -n $program_pid ]] && kill -TERM "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  [[ -n $server_pid ]] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  if ((rc == 0)); then
    rm -rf -- "$scratch"
  else
    echo "check-deb: kept $scratch to look at" >&2
  fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

rm -rf -- "$scratch"
mkdir -p -- "$scratch"
scratch=$(cd "$scratch" && pwd -P)

# ---- build the package -------------------------------------------------------
if ! (cd "$build" && cpack --config CPackConfig.cmake -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  die "cpack -G DEB failed"
fi
mapfile -t debs < <(find "$scratch/out" -maxdepth 1 -name '*.deb')
((${#debs[@]} == 1)) || die "expected one .deb from cpack, found ${#debs[@]}: ${debs[*]}"
deb=${debs[0]}
echo "check-deb: built ${deb##*/}"

# ---- control fields ----------------------------------------------------------
field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == dossava ]] || fail "Package is '$(field Package)', expected 'dossava'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', expected '$version'"
[[ -n $(field Section) ]] || fail "no Section field"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
[[ -n $(field Description) ]] || fail "no Description field"
depends=$(field Depends)
for library in libqt6widgets6 libmariadb3; do
  # A whole package name, not a prefix of another one (libmariadb3-foo).
  if ! grep -Eq "(^|[ ,|])${library}([ ,(]|$)" <<<"$depends"; then
    fail "Depends does not name $library: '$depends'"
  fi
done

# The listing shows what dpkg will create, owners and modes included.
while read -r mode owner _ _ _ path; do
  [[ $owner == root/root ]] || fail "$path is owned by $owner, not root/root"
  case $mode in
    d*) [[ $mode == drwxr-xr-x ]] || fail "folder $path has mode $mode, expected drwxr-xr-x" ;;
    l*) ;;
    *) [[ ${mode:8:1} != w ]] || fail "$path is writable by everyone ($mode)" ;;
  esac
done < <(dpkg-deb --contents "$deb")

# ---- files -------------------------------------------------------------------
root=$scratch/root
dpkg-deb --extract "$deb" "$root"

link=$root/usr/bin/dossava
[[ -L $link ]] || die "usr/bin/dossava is not a symbolic link"
target=$(readlink -- "$link")
[[ $target != /* ]] || fail "usr/bin/dossava points at the absolute path '$target'; it must be relative"
program=$(realpath -e -- "$link" 2>/dev/null) || die "usr/bin/dossava -> '$target' leads nowhere"
[[ $program == "$root"/usr/lib/*/dossava/dossava || $program == "$root"/usr/lib/dossava/dossava ]] ||
  fail "usr/bin/dossava leads to ${program#"$root"/}, expected usr/lib/.../dossava/dossava"
[[ -f $program && -x $program ]] || die "${program#"$root"/} is not an executable file"
file -b -- "$program" | grep -q '^ELF .*executable' || fail "${program#"$root"/} is not an ELF program: $(file -b -- "$program")"
program_dir=${program%/*}
echo "check-deb: usr/bin/dossava -> $target (${program#"$root"/})"

# The settings live under /etc, as Debian expects of configuration; the
# program's folder holds a link to them.
settings=/etc/dossava/dossava.INI
example=$root$settings.example
if [[ ! -f $example ]]; then
  fail "no ${settings#/}.example"
else
  iconv -f UTF-8 -t UTF-8 "$example" >/dev/null 2>&1 || fail "dossava.INI.example is not UTF-8"
  grep -qx '\[BD\]' "$example" || fail "dossava.INI.example has no [BD] section"
  for key in Servidor Puerto Catálogo Usuario Contraseña TLS CA Compresión; do
    grep -q "^$key=" "$example" || fail "dossava.INI.example has no '$key=' line"
  done
  grep -q "$settings" "$example" || fail "dossava.INI.example does not say to write $settings"
fi
[[ ! -e $program_dir/dossava.INI.example ]] || fail "a second dossava.INI.example lies beside the program"
# Files under /etc are conffiles: an upgrade must not overwrite local changes.
conffiles=$(dpkg-deb --info "$deb" conffiles 2>/dev/null) || conffiles=''
grep -qx "$settings.example" <<<"$conffiles" || fail "$settings.example is not listed in conffiles"
settings_link=$program_dir/dossava.INI
if [[ ! -L $settings_link ]]; then
  fail "${settings_link#"$root"/} is not a symbolic link"
elif [[ $(readlink -- "$settings_link") != "$settings" ]]; then
  fail "${settings_link#"$root"/} points at '$(readlink -- "$settings_link")', expected '$settings'"
fi
# The administrator writes the real one; a packaged copy would be overwritten
# by every upgrade.
[[ ! -e $root$settings ]] || fail "the package ships ${settings#/}"
[[ $(field Description) == *"$settings"* ]] || fail "the package description does not name $settings"

desktop=$root/usr/share/applications/$app_id.desktop
if [[ ! -f $desktop ]]; then
  fail "no usr/share/applications/$app_id.desktop"
else
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the installed desktop entry"
  grep -qx 'Exec=dossava' "$desktop" || fail "the desktop entry does not run 'dossava'"
  grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry's Icon is not $app_id"
fi

metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
if [[ ! -f $metainfo ]]; then
  fail "no usr/share/metainfo/$app_id.metainfo.xml"
else
  grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo id is not $app_id"
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"
fi

icons=$root/usr/share/icons/hicolor
[[ -f $icons/scalable/apps/$app_id.svg ]] || fail "no scalable icon"
for size in "${icon_sizes[@]}"; do
  png=$icons/${size}x$size/apps/$app_id.png
  if [[ ! -f $png ]]; then
    fail "no ${size}x$size icon"
  elif ! file -b -- "$png" | grep -q "^PNG image data, $size x $size,"; then
    fail "the ${size}x$size icon is $(file -b -- "$png")"
  fi
done

# Checks the metadata against the rest of the unpacked tree, e.g. that the
# desktop entry it launches is really installed.
appstreamcli validate-tree --no-net "$root" >"$scratch/validate-tree.log" 2>&1 ||
  fail "appstreamcli validate-tree rejects the unpacked package: $(cat "$scratch/validate-tree.log")"

[[ -f $root/usr/share/doc/dossava/copyright ]] || fail "no usr/share/doc/dossava/copyright"

# ---- the program reads /etc/dossava/dossava.INI through its link -----------
# A stand-in server takes the login and refuses it; the user, database and
# password it receives can only have come from the settings file. The values
# are written over the shipped example, so a key the example misspells shows
# up as a default value here. The file goes to etc/ in the unpacked tree, and
# the program runs with that etc/ laid over the system's /etc (in a mount
# namespace of its own), so the absolute link the package ships leads to it.
host=127.0.0.3
user=usuario_de_prueba
database=catálogo_de_prueba
password='contraseña de prueba'
python3 "$here/fake-mysql-server.py" "$host" "$scratch/port" 15 "$password" \
  >"$scratch/server.out" 2>"$scratch/server.err" &
server_pid=$!
for _ in $(seq 100); do
  [[ -s $scratch/port ]] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -s $scratch/port ]] || die "the stand-in server did not start: $(cat "$scratch/server.err")"
port=$(<"$scratch/port")

mkdir -p -- "$root${settings%/*}"
if [[ -f $example ]]; then
  sed -e "s/^Servidor=.*/Servidor=$host/" -e "s/^Puerto=.*/Puerto=$port/" \
    -e "s/^Catálogo=.*/Catálogo=$database/" -e "s/^Usuario=.*/Usuario=$user/" \
    -e "s/^Contraseña=.*/Contraseña=$password/" "$example" >"$root$settings"
else
  printf '[BD]\nServidor=%s\nPuerto=%s\nCatálogo=%s\nUsuario=%s\nContraseña=%s\n' \
    "$host" "$port" "$database" "$user" "$password" >"$root$settings"
fi
# Decoys with the same address but another user, each naming a wrong place:
# beside the link rather than the real file, and the wrong letter case.
printf '[BD]\nServidor=%s\nPuerto=%s\nUsuario=%s\n' "$host" "$port" read-the-file-beside-the-link \
  >"$root/usr/bin/dossava.INI"
printf '[BD]\nServidor=%s\nPuerto=%s\nUsuario=%s\n' "$host" "$port" read-dossava.ini-in-lower-case \
  >"$program_dir/dossava.ini"

namespace=(unshare --mount)
((EUID == 0)) || namespace=(unshare --user --map-root-user --mount)
# shellcheck disable=SC2016  # expanded by the inner shell
QT_QPA_PLATFORM=offscreen "${namespace[@]}" -- sh -c \
  'mount -t overlay overlay -o "lowerdir=$1/etc:/etc" /etc && shift && exec "$@"' \
  sh "$root" timeout -k 3 30 "$link" >"$scratch/program.log" 2>&1 &
program_pid=$!

server_rc=0
wait "$server_pid" || server_rc=$?
server_pid=''
if ((server_rc != 0)); then
  fail "the program never logged in to $host:$port (server: $(cat "$scratch/server.err"))"
else
  got() { sed -n "s/^$1=//p" "$scratch/server.out"; }
  [[ $(got user) == "$user" ]] || fail "the program logged in as '$(got user)', expected '$user' from the settings file"
  [[ $(got database) == "$database" ]] || fail "the program asked for database '$(got database)', expected '$database'"
  [[ $(got password) == matches ]] || fail "the program's password is not the one in the settings file"
fi

# Refused, the program should now sit in its error box, not have crashed.
# Nothing tells that it will stay up, so it gets a second in which a crash
# after the refusal would show.
sleep 1
if kill -0 "$program_pid" 2>/dev/null; then
  kill -TERM "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
else
  program_rc=0
  wait "$program_pid" || program_rc=$?
  fail "the program ended (status $program_rc) instead of showing its error box: $(cat "$scratch/program.log")"
fi
program_pid=''

if ((failures > 0)); then
  echo "check-deb: $failures check(s) failed" >&2
  exit 1
fi
echo "check-deb: package layout, dependencies and settings under /etc are as expected"
