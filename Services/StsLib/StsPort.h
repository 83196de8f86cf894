#pragma once
// Per-port socket tuning and the listening ports of a process with ports.
// The tuning (two buffer sizes and nagling, separately for listening and for
// outgoing connections) comes from the "Port" lines of the "Tcpip" section
// of "StServer.ini" on top of three built-in rows; the connection manager
// asks for a target port's tuning before every connect, and live sockets are
// re-tuned when the table changes. Nothing in the game client registers the
// table's watch or adds listening ports: every lookup then gives zeros.

#include <cstdint>

class Config;
class ISocketNotifyFactory;

// Port line values (text, automatic base): port, listening buffers 1 and
// 2, listening nagling, outgoing buffers 1 and 2, outgoing nagling.
constexpr uint32_t STS_PORT_BUFFER_MIN = 16384;
constexpr uint32_t STS_PORT_BUFFER_MAX = 1048576;

struct StsPortSettings {
    uint32_t port = 0;
    uint32_t listenBuffer1 = 0;  // 0 keeps the system's size
    uint32_t listenBuffer2 = 0;
    uint32_t listenNagling = 0;
    uint32_t outBuffer1 = 0;
    uint32_t outBuffer2 = 0;
    uint32_t outNagling = 0;
};

// The "StServer.ini" callback: builds a new table, swaps it in, re-tunes the
// listening ports and every live socket.
void StsPortOnConfig(const Config* config);
// Registers that callback's watch of "StServer.ini".
void StsPortWatchConfig();
// The port's row; a port without one gives the port number and zeros.
void StsPortGetSettings(StsPortSettings* settings, uint32_t port);
// Drops the table (tests; after shutdown).
void StsPortReset();

// Listening-port options.
constexpr unsigned STS_PORT_OPTION_LISTEN_FLAG = 1;  // passed to the listen call
constexpr unsigned STS_PORT_OPTION_OPTIONAL = 2;     // a port that cannot be opened is dropped

// Adds a listening port; accepted links go to the factory, which must live
// until StsPortCloseAll has returned.
void StsPortAdd(uint16_t port, ISocketNotifyFactory* factory, unsigned options);
// Opens every listening port (start-up with ports): no port listed, or a
// required port that cannot be opened, ends the process.
void StsPortOpenAll();
// Closes every listener and waits until the list is empty.
void StsPortCloseAll();
// The port a listening record actually bound (0 when none is open).
uint16_t StsPortGetBound(uint16_t port);
