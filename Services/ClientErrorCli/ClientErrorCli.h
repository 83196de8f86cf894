#pragma once
// Client error reports: when the client shows a network error, it tells the
// error-report service which one, with one HTTP request on a short-lived
// connection of its own:
//   POST /clienterror/post/<error>/<product>/<module>/<line>/ HTTP/1.1
// Nothing waits for the report; failures are logged (Debug) and dropped.

#include <cstdint>

#include "Services/Msg/MsgConn.h"

constexpr uint16_t CLIENT_ERROR_DEFAULT_PORT = 80;
constexpr unsigned CLIENT_ERROR_HOST_CHARS = 128;
// A report's connection closes this long after its request at the latest.
constexpr int32_t CLIENT_ERROR_CLOSE_MS = 10000;

// The report host (a DNS name, its final dot allowed) and port; the network
// client sets them from its settings. Without a host nothing is posted.
void ClientErrorSetReportHost(const char16_t* host, uint16_t port);
// Starts the report and returns at once.
void ClientErrorPost(const NetErrorInfo& info);
// The request text of an error, for a host (without its final dot).
unsigned ClientErrorFormatRequest(const NetErrorInfo& info, const char16_t* host, unsigned chars, char* buffer);
