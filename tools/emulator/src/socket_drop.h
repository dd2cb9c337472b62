// Closing a client's connection from inside a request handler, for the
// "drop" and "stall" faults: the server library does not hand handlers
// their socket, so it is found by its local and peer ports.
#pragma once

namespace emulator {

// Shuts down (both directions) the TCP connection whose local port and peer
// port are the given ones; the server library then closes the socket as
// usual. Returns false when no such socket is open in this process.
bool ShutdownConnection(int local_port, int peer_port);

}  // namespace emulator
