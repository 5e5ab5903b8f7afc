#!/usr/bin/env bash
# The real input method for the end-to-end test: an X server, a session bus and ibus with the
# Anthy engine in hiragana mode, all inside a scratch folder (HOME, XDG_CONFIG_HOME: gsettings
# writes dconf there) and stopped again by "stop".
#   ime_session.sh start DIR   → DIR/env holds DISPLAY, DBUS_SESSION_BUS_ADDRESS, IBUS_ADDRESS
#   ime_session.sh stop DIR
# Exit 2 when a tool is missing or the input method does not come up (the test then skips).
set -u
cmd=${1:-}
dir=${2:-}
[ -n "$dir" ] || exit 2
mkdir -p "$dir/home/.config" "$dir/run"
chmod 700 "$dir/run"
export HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_RUNTIME_DIR="$dir/run"
# The Anthy engine is a Python script that needs the system interpreter (its gi module).
export PATH="/usr/bin:/bin:$PATH"

stop() {
  [ -f "$dir/env" ] && . "$dir/env"
  if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    IBUS_ADDRESS=${IBUS_ADDRESS:-} DISPLAY=${DISPLAY:-} timeout 5 ibus exit >/dev/null 2>&1
  fi
  [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
  rm -f "$dir/env"
  return 0
}

if [ "$cmd" = stop ]; then
  stop
  exit 0
fi

for tool in Xvfb dbus-launch ibus-daemon ibus gsettings xdotool; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 2; }
done
[ -f /usr/share/ibus/component/anthy.xml ] || { echo "missing ibus-anthy"; exit 2; }

rm -f "$dir/display"
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp 9>"$dir/display" >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 50); do [ -s "$dir/display" ] && break; sleep 0.1; done
[ -s "$dir/display" ] || { kill $XVFB_PID 2>/dev/null; echo "Xvfb did not start"; exit 2; }
export DISPLAY=":$(head -1 "$dir/display")"
eval "$(dbus-launch --sh-syntax)"
{
  echo "export DISPLAY='$DISPLAY'"
  echo "export XVFB_PID='$XVFB_PID'"
  echo "export DBUS_SESSION_BUS_ADDRESS='$DBUS_SESSION_BUS_ADDRESS'"
  echo "export DBUS_SESSION_BUS_PID='$DBUS_SESSION_BUS_PID'"
  # Qt's ibus module finds the daemon through the address file under this folder.
  echo "export XDG_CONFIG_HOME='$XDG_CONFIG_HOME'"
} >"$dir/env"

# Hiragana input (the default 3 is direct input).
gsettings set org.freedesktop.ibus.engine.anthy.common input-mode 0 2>/dev/null
ibus-daemon -drx --panel=disable --verbose >"$dir/ibus.log" 2>&1
address=""
for _ in $(seq 100); do
  address=$(ibus address 2>/dev/null)
  if [ -n "$address" ] && [ "$address" != "(null)" ]; then
    ibus engine anthy >/dev/null 2>&1
    [ "$(ibus engine 2>/dev/null)" = anthy ] && break
  fi
  address=""
  sleep 0.1
done
if [ -z "$address" ]; then
  stop
  echo "ibus with anthy did not start"
  exit 2
fi
echo "export IBUS_ADDRESS='$address'" >>"$dir/env"
exit 0
