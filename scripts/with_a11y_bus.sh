#!/bin/sh
# Runs a command on a private session bus with AT-SPI accessibility switched on, as it is while a
# screen reader runs: only then does Qt send its accessibility events (QAccessible::isActive()).
# The bus and the accessibility bus launched for it end with the command.
# Usage: scripts/with_a11y_bus.sh COMMAND [ARGUMENTS...]
exec dbus-run-session -- sh -c '
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true \
    >/dev/null || { echo "with_a11y_bus.sh: the AT-SPI bus (org.a11y.Bus) did not start" >&2; exit 1; }
  HV_A11Y_BUS=1 exec "$@"' with_a11y_bus "$@"
