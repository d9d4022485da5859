#!/bin/sh
# Runs a command on the X server of $DISPLAY under a window manager (openbox), started first and
# waited for, and stopped after the command; exits with the command's code. The window tests run
# once this way and once without a window manager.
set -u
pronto=$(mktemp -u "${TMPDIR:-/tmp}/zavo-wm-XXXXXX")
openbox --sm-disable --startup "touch $pronto" &
wm=$!
# A guard against a manager that never starts, not a time the test relies on.
n=0
while [ ! -e "$pronto" ]; do
  if ! kill -0 "$wm" 2>/dev/null || [ "$n" -ge 600 ]; then
    echo "the window manager did not start" >&2
    kill "$wm" 2>/dev/null
    exit 1
  fi
  sleep 0.1
  n=$((n + 1))
done
rm -f "$pronto"
ZAVO_TESTE_GERENCIADOR_JANELAS=openbox "$@"
rc=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $rc
