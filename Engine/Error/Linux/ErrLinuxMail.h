#pragma once
// The crash report mail: a plain SMTP dialogue with the report service, run by
// the reporter process.

#include <atomic>
#include <cstdint>

#include "Core/Basics/String.h"

constexpr unsigned CRASH_MAIL_HOST_BYTES = 128;
constexpr unsigned CRASH_MAIL_SUBJECT_BYTES = 512;
constexpr unsigned CRASH_MAIL_NOTES_BYTES = 1536;
constexpr unsigned CRASH_MAIL_RECEIVE_BYTES = 1461;
constexpr unsigned CRASH_MAIL_DEFAULT_PORT = 25;
// Sent first on any port but 25: it selects the mail service on the report
// service's shared port.
constexpr uint8_t CRASH_MAIL_SERVICE_BYTE = 0x08;

struct CrashMail {
    const char* server;      // "host:port", or a host alone for port 25
    const char* recipients;  // addresses separated by ';'
    const char* sender;      // sender and reply address
    const char* mailDomain;  // named in the greeting
    const char* subject;
    const char* report;
    const char* notes;  // the player's notes, UTF-8, may be empty
};

// Splits "host:port": the host (at most 127 bytes) and the port as a C number
// (decimal, 0x hexadecimal or 0 octal); port 25 without ':'. False for a port
// that is not a number from 1 to 65535.
bool CrashMailParseServer(const char* server, char* host, unsigned hostBytes, unsigned* port);

// "Error:<type> <module>:<build> (<file>:<line>)" and " (notes)" with notes.
void CrashMailFormatSubject(char* out, unsigned bytes, const char* typeName, const char* module, const char* build,
                            const char* sourceFile, const char* line, bool withNotes);

// The message as it goes after "data": headers, report, sender and notes, with
// every line end made CR LF and every line that starts with '.' given a
// second one, so that no line of the text can end the message early.
// Ends with the closing "\r\n.\r\n".
void CrashMailBuildMessage(const CrashMail& mail, TString<char>* out);

// Sends the mail. True only when the service accepted the message with a 2xx
// reply. Gives up at the time limit, or as soon as cancel is set.
bool CrashMailSend(const CrashMail& mail, uint32_t timeoutMs, const std::atomic<bool>* cancel);
