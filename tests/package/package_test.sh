#!/usr/bin/env bash
# The Debian package as a player gets it: built by scripts/build-deb.sh (lintian without
# errors), its menu entry and AppStream metadata valid, depending on the libraries the program
# links and nothing else; installed with dpkg into a throwaway root, where the installed game
# starts with no options (its assets found from its own prefix), reaches the home screen,
# dresses up and saves a photo into its XDG data folder, and opens a window whose class is the
# menu entry's StartupWMClass; removed, it leaves nothing under the root but dpkg's own files.
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() {
    echo "package test: $*" >&2
    exit 1
}

deb=$(./scripts/build-deb.sh | tail -n 1)
[ -f "$deb" ] || fail "no package built"
app_id=example.velvetine.dressup

work=$(mktemp -d /tmp/dressup-package.XXXXXX)
xvfb_pid=""
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# What the package holds, checked by the freedesktop tools.
dpkg-deb -x "$deb" "$work/unpacked"
desktop=$work/unpacked/usr/share/applications/$app_id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
grep -qx 'Categories=Game;' "$desktop" || fail "the menu entry is not in Game"
# Its name and comment in each of the game's languages (English the untranslated one).
for key in Name GenericName Comment; do
    n=$(grep -c "^$key\[" "$desktop")
    [ "$n" -eq 24 ] || fail "$key is in $n languages besides English, not 24"
done
grep -qx 'Name\[de\]=Anziehspaß' "$desktop" || fail "the German name is not the game's title"
appstreamcli validate --no-net "$work/unpacked/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli validate"
for size in 48 64 128 256 512; do
    icon=$work/unpacked/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    [ "$(file -b "$icon" | grep -o "$size x $size")" = "$size x $size" ] ||
        fail "no $size px icon: $icon"
done
[ -f "$work/unpacked/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no SVG icon"

# Depends: the packages of the libraries the program links, nothing more.
needed=$(objdump -p "$work/unpacked/usr/games/dressup" | awk '/NEEDED/ {print $2}' | sort -u)
expected=$(for lib in $needed; do
    file=$(ldconfig -p | awk -v l="$lib" '$1 == l && /x86-64/ {print $NF; exit}')
    real=$(readlink -f "$file") # dpkg knows a library by one of its two paths (merged /usr)
    { dpkg -S "$real" 2>/dev/null || dpkg -S "${real#/usr}"; } | cut -d: -f1
done | sort -u)
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort -u)
[ "$depends" = "$expected" ] ||
    fail "Depends is not the linked libraries' packages:"$'\n'"$depends"$'\nwanted\n'"$expected"

# Installed into a throwaway root (its own dpkg database).
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status"
dpkg_root() {
    dpkg --root="$root" --log=/dev/null --force-not-root --force-script-chrootless \
        --force-depends "$@"
}
# (its dependencies are this machine's, not the root's: dpkg notes them and goes on)
dpkg_root --install "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg --install"; }
game=$root/usr/games/dressup
[ -x "$game" ] || fail "the program is not in /usr/games"
# Its content is the installed one, found from the program's own place (the build folder the
# package was made in is still on this machine: the program must not fall back to it).
"$game" --help | grep -qF "(default $root/usr/share/games/dressup)" ||
    fail "the installed program does not default to its installed content"

# Started with no options but a script: home reached, a piece put on, the photo saved.
home=$work/home
mkdir -p "$home"
cat >"$work/script.txt" <<'SCRIPT'
expect-scene Splash
wait 2.2
expect-scene ScenaMain
wait 1.5
screenshot home.png
tap 360 700
wait 3.2
expect-scene ScenaPlay
wait 1.6
tap-object Canvas/Panel/Scroll View/CategoryHolder/Button1
tap-object Canvas/Panel/ScrollViewElementi/Elementi/Button2
screenshot play.png
tap-object MainScena/Buttons/DugmiciDesno/btnSave
wait 3
expect-active ZadnjiEkran/BtnHolder
SCRIPT
(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/.local/share" \
    SDL_AUDIODRIVER=dummy "$game" --headless --seed 3 --script "$work/script.txt") \
    >"$work/game.log" 2>&1 || { cat "$work/game.log" >&2; fail "the installed game failed"; }
data=$home/.local/share/dressup
ls "$data"/*/Photo01.png >/dev/null 2>&1 || fail "no photo saved in the data folder $data"
file -b "$data"/*/Photo01.png | grep -q '^PNG image data' || fail "the saved photo is no PNG"
for shot in home play; do [ -s "$work/$shot.png" ] || fail "no $shot screenshot"; done

# The window's class is the menu entry's StartupWMClass (how a dock joins window and entry).
display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 800x1400x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xprop -display "$display" -root >/dev/null 2>&1 && break; sleep 0.1; done
env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$display" SDL_AUDIODRIVER=dummy \
    "$game" >"$work/window.log" 2>&1 &
game_pid=$!
class=""
for _ in $(seq 100); do
    class=$(xprop -display "$display" -name Dress-up WM_CLASS 2>/dev/null | sed -n 's/.*= //p' ||
        true)
    [ -n "$class" ] && break
    sleep 0.1
done
wanted=$(sed -n 's/^StartupWMClass=//p' "$desktop")
case "$class" in
*"\"$wanted\"") ;;
*) cat "$work/window.log" >&2; fail "window class '$class', the menu entry says '$wanted'" ;;
esac
kill "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=""

# Removed: nothing of the game is left under the root (dpkg's database aside).
dpkg_root --purge dressup >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg --purge"; }
left=$(cd "$root" && find . -path ./var/lib/dpkg -prune -o ! -type d -print)
[ -z "$left" ] || fail "left after removal:"$'\n'"$left"
left_dirs=$(cd "$root" && find . -path ./var -prune -o -type d -name '*dressup*' -print)
[ -z "$left_dirs" ] || fail "folders left after removal:"$'\n'"$left_dirs"
echo "package test: $(basename "$deb") builds, validates, installs, plays and goes cleanly"
