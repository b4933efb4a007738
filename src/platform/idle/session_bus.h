// The session bus's connection, for the room's files that call or serve
// over it; for this room alone.
#pragma once

#include <gio/gio.h>

#include "idle_parts.h"

GDBusConnection* bus_connection(SessionBus* bus);

// How long a call at the start may take before the service counts as absent.
const int BUS_CALL_MS = 5000;
