#pragma once
// What the crashed process hands its reporter process, on a socket the
// reporter inherits: "VLCR", a 32-bit version, then fields of {32-bit key,
// 32-bit length, bytes}, little-endian, ending with CRASH_FIELD_END. Nothing
// goes on the command line but the descriptor's number.

#include <cstddef>
#include <cstdint>

#include "Core/Basics/String.h"

class CSocketBlocking;

constexpr uint32_t CRASH_HANDOVER_VERSION = 1;
constexpr uint32_t CRASH_HANDOVER_MAX_FIELD = 1024 * 1024;
// Either side gives the hand-over up after this long: a reporter that stops
// reading must not hold the crashed process, nor a writer that never ends
// the reporter.
constexpr uint32_t CRASH_HANDOVER_LIMIT_MS = 10000;

enum CrashField : uint32_t {
    CRASH_FIELD_END = 0,
    CRASH_FIELD_MODE,          // "dialog", "send" or "notice"
    CRASH_FIELD_SERVER,        // "host:port"
    CRASH_FIELD_RECIPIENTS,    // the report address list
    CRASH_FIELD_SENDER,        // the placeholder sender and reply address
    CRASH_FIELD_MAIL_DOMAIN,   // the greeting's domain
    CRASH_FIELD_TYPE_NAME,     // the error type's name
    CRASH_FIELD_MODULE,        // the executable's file name
    CRASH_FIELD_BUILD,         // the build id, decimal
    CRASH_FIELD_SOURCE_FILE,   // the record's source file name
    CRASH_FIELD_LINE,          // the record's line, decimal
    CRASH_FIELD_TITLE,         // the dialog's title
    CRASH_FIELD_NOTICE,        // the message box of the "notice" mode
    CRASH_FIELD_NOTICE_FAILED, // when present: a second box, the send failed
    CRASH_FIELD_REPORT,        // the report text
    CRASH_FIELD_DIALOG_TEXT,   // twelve of them, in order
    CRASH_FIELDS
};

// What the reporter reads.
struct CrashHandover {
    TString<char> fields[CRASH_FIELDS];
    TString<char> dialogTexts[12];
    unsigned dialogTextCount = 0;
    bool present[CRASH_FIELDS] = {};
};

// Parses the bytes; false for anything malformed (wrong magic or version, a
// field past the end or longer than CRASH_HANDOVER_MAX_FIELD, an unknown key,
// no end field).
bool CrashHandoverParse(const uint8_t* data, size_t bytes, CrashHandover* out);

// Whether the bytes received so far need no more: true once the end field has
// arrived, or as soon as they are malformed (the parse then refuses them).
// *scanned carries the whole fields already passed between calls; start at 0.
bool CrashHandoverIsComplete(const uint8_t* data, size_t bytes, size_t* scanned);

// The crashed side's writer: whole fields onto the socket, within its time
// limit; nothing allocated.
class CCrashHandoverWriter {
public:
    explicit CCrashHandoverWriter(CSocketBlocking* socket);
    void Field(uint32_t key, const char* text);
    void Field(uint32_t key, const char* text, size_t bytes);
    void End() { Field(CRASH_FIELD_END, "", 0); }
    bool Ok() const { return m_ok; }

private:
    void Send(const void* data, size_t bytes);

    CSocketBlocking* m_socket;
    bool m_ok = true;
};
