#pragma once
// One bug report from the support dialog on its way out: the screenshot
// goes by HTTP to the screenshot upload server in chunks of 32 KiB (the
// server names the upload with an identifier, carried from answer to
// request), then the texts, the identifier and the world state go to the
// game server in pieces of message 317.
//
// The upload runs on the socket layer's threads; the report is sent from
// the client context thread, whose quality-assurance context calls Advance
// each frame until the submitter is done.
//
// Answers from the upload server are outside data: the answer head is read
// up to 16 KiB, and the identifier is accepted only as at most 128 of
// [A-Za-z0-9_-], since it goes into the next request line as it stands.

#include <cstddef>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Address.h"
#include "Core/Platform/Common/Sync.h"

struct IoSocket;
struct IoSocketNotifyData;

namespace QaClient {

constexpr uint32_t BUG_SCREENSHOT_CHUNK_BYTES = 32768;
constexpr uint32_t BUG_ANSWER_HEAD_MAX_BYTES = 16 * 1024;
constexpr uint32_t BUG_IDENTIFIER_MAX_CHARS = 128;
// Characters of one piece of message 317 (with its terminator).
constexpr unsigned LARGE_STRING_PARTITION_SIZE = 384;
// The world state sent with a report: camera, map, sector, time of day and
// player entries; not the render statistics.
constexpr uint32_t BUG_WORLD_STATE_MASK = 0x1 | 0x2 | 0xFFFE0000;

struct BugReportTexts {
    const char16_t* subject;
    const char16_t* description;
    const char16_t* text3;
    const char16_t* text4;
};

// Told once, on the client context thread, how a report ended: sent to the
// game server (with its screenshot, or without it when the upload did not
// go through), or not sent at all (no game connection).
class IBugReportNotify {
public:
    virtual void OnBugReportEnded(bool sent) = 0;

protected:
    ~IBugReportNotify() = default;
};

// The upload server as configuration names it: "host" or "host:port"
// (port 80 when none is given). The host goes into the request's Host line,
// so only a host name or address of [A-Za-z0-9.-] is taken; false (host
// empty, port 80) for anything else.
constexpr uint32_t BUG_UPLOAD_HOST_MAX_CHARS = 253;
bool BugParseUploadServer(const char16_t* text, char16_t (&host)[BUG_UPLOAD_HOST_MAX_CHARS + 1], uint16_t* port);

class CBugSubmitter {
public:
    // The upload server's host name (or address text) and port.
    CBugSubmitter(const BugReportTexts& texts, const void* screenshot, uint32_t screenshotBytes, const char16_t* host,
                  uint16_t port);
    ~CBugSubmitter();
    CBugSubmitter(const CBugSubmitter&) = delete;
    CBugSubmitter& operator=(const CBugSubmitter&) = delete;

    // Starts the upload; without a screenshot the report is ready at once.
    void Start();
    // Who hears how the report ended (null: nobody).
    void SetNotify(IBugReportNotify* notify) { m_notify = notify; }
    IBugReportNotify* GetNotify() const { return m_notify; }
    // On the client thread: once the upload has ended, sends the report
    // (when a game connection exists), tells the listener whether it went
    // and answers true: the submitter may then be destroyed.
    bool Advance();
    // Whether the upload is over (the socket layer will not call again).
    bool HasEnded();

    // For tests: the identifier so far and the chunks left.
    const char* GetIdentifier() const { return m_identifier.Count() ? m_identifier.Data() : ""; }
    unsigned GetChunksLeft() const { return m_chunks.Count(); }

private:
    struct Chunk {
        uint32_t start;
        uint32_t length;
    };
    static void OnResolved(void* user, const char16_t* host, unsigned count, const NetAddress* addresses);
    static bool OnSocket(IoSocket* socket, unsigned code, IoSocketNotifyData* data, void* area);
    bool SendFirstChunk(IoSocket* socket);
    // Reads an answer; false drops the connection.
    bool TakeAnswer(IoSocket* socket, IoSocketNotifyData* data);
    void EndUpload();
    // False when there is no game connection to send it on.
    bool SendReport();

    TArray<char16_t> m_texts[4];
    TArray<uint8_t> m_screenshot;
    TArray<Chunk> m_chunks;
    TArray<char> m_identifier;
    TArray<char> m_answer;
    TArray<char16_t> m_host;
    uint16_t m_port;
    CCriticalSection m_lock;
    bool m_uploadEnded = false;  // under m_lock
    bool m_started = false;
    IBugReportNotify* m_notify = nullptr;
};

// Reads an upload answer so far: incomplete until the head's blank line;
// then refused, or accepted with the identifier (NUL-terminated, at most
// BUG_IDENTIFIER_MAX_CHARS) copied out.
enum class BugAnswer { Incomplete, Refused, Accepted };
BugAnswer BugReadAnswer(const char* bytes, size_t count, char (&identifier)[BUG_IDENTIFIER_MAX_CHARS + 1]);

// Sends one text as pieces of message 317 of the kind: ceil(length / 383)
// pieces, none for an empty text; final marks the last piece when set.
// Answers the pieces sent.
unsigned BugSendText(uint8_t kind, const char16_t* text, bool final);

}  // namespace QaClient
