#pragma once
// A loopback server for the binary message protocol of the login and game
// servers: it accepts connections on 127.0.0.1 (an ephemeral port), reads the
// client's connect data and public value, answers the key exchange with its
// seed, runs RC4 both ways, frames its messages in stream records (plain or
// LZ4, whole or split as a step says) and reads the client's messages by a
// table of field lists of its own.
//
// Each accepted connection runs the next queued script: a list of steps
// (expect a message, send one, send raw bytes, drop the link, wait, serve
// messages by handlers until the link ends). Everything here is independent
// of the client's code: OpenSSL does the key exchange's arithmetic, the RC4
// keying is written out again, and the field encoding is the peer's own.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// ---- Field lists and values ----

enum MsgPeerType : uint8_t {
    PEER_PACKED,      // variable-length u32
    PEER_BYTE,
    PEER_WORD,
    PEER_DWORD,
    PEER_QWORD,
    PEER_BYTES,       // param bytes as they stand (16 for identifiers, 28 for addresses)
    PEER_STRING,      // UTF-16 with terminator, at most param units
    PEER_CSTRING,
    PEER_BUFFER8,     // u8 length, then the bytes
    PEER_BUFFER16,    // u16 length, then the bytes
    PEER_ARRAY8,      // u8 count, then the elements
    PEER_ARRAY16,
    PEER_OPTIONAL,    // presence byte, then one element
};

struct MsgPeerField {
    MsgPeerField(MsgPeerType fieldType, uint32_t fieldParam = 0) : type(fieldType), param(fieldParam) {}
    MsgPeerField(MsgPeerType fieldType, uint32_t fieldParam, std::vector<MsgPeerField> fields)
        : type(fieldType), param(fieldParam), element(std::move(fields)) {}

    MsgPeerType type;
    uint32_t param = 0;
    std::vector<MsgPeerField> element;  // the element's fields of arrays and optionals
};
using MsgPeerFields = std::vector<MsgPeerField>;

struct MsgPeerValue {
    uint64_t number = 0;
    std::string bytes;
    std::u16string text;
    std::vector<std::vector<MsgPeerValue>> items;
};

struct MsgPeerMessage {
    uint16_t id = 0;
    std::vector<MsgPeerValue> fields;
    std::string wire;  // the message as the client sent it: id, then body
    uint32_t U(size_t i) const { return i < fields.size() ? static_cast<uint32_t>(fields[i].number) : 0; }
    const std::string& Bytes(size_t i) const { return fields.at(i).bytes; }
    const std::u16string& Text(size_t i) const { return fields.at(i).text; }
};

// The client's messages the peer can read, by id.
using MsgPeerSchema = std::map<uint16_t, MsgPeerFields>;

// Builds one message of the server's: the id, then the fields in order.
class MsgPeerWriter {
public:
    explicit MsgPeerWriter(uint16_t id) { Word(id); }
    MsgPeerWriter& Packed(uint32_t value);
    MsgPeerWriter& Byte(uint8_t value);
    MsgPeerWriter& Word(uint16_t value);
    MsgPeerWriter& Dword(uint32_t value);
    MsgPeerWriter& Qword(uint64_t value);
    MsgPeerWriter& Raw(const std::string& bytes);
    MsgPeerWriter& String(const std::u16string& text);  // with the terminator
    MsgPeerWriter& Buffer8(const std::string& bytes);
    MsgPeerWriter& Buffer16(const std::string& bytes);
    const std::string& Bytes() const { return m_bytes; }
    operator const std::string&() const { return m_bytes; }

private:
    std::string m_bytes;
};

std::string MsgPeerPackedBytes(uint32_t value);

// ---- Stream records ----

struct MsgPeerSendOptions {
    bool compress = false;       // LZ4 bodies
    uint32_t recordBytes = 0;    // cut the messages into records of at most this (0: one record)
    uint32_t writeBytes = 0;     // cut the enciphered bytes into writes of at most this (0: one write)
};

// ---- The key exchange ----

// The 136-byte parameter block of the peer's group and public value, to be
// given to the client as its setting.
const std::string& MsgPeerKeyParams();

// ---- Scripts ----

class CMsgPeerSession;
using MsgPeerAction = std::function<void(CMsgPeerSession&)>;
using MsgPeerHandler = std::function<void(CMsgPeerSession&, const MsgPeerMessage&)>;

// How long a served link waits for the client's next message before it
// looks again whether the link still stands (60 s; a test of quiet spells
// shortens it).
void MsgPeerSetServeWaitMs(int ms);

class CMsgPeerScript {
public:
    // The client's next message must have this id; check sees it.
    CMsgPeerScript& Expect(uint16_t id, std::function<void(const MsgPeerMessage&)> check = {});
    // Messages of these ids are skipped while expecting (keep-alives).
    CMsgPeerScript& Ignore(uint16_t id);
    CMsgPeerScript& Send(const std::string& message, MsgPeerSendOptions options = {});
    // Enciphered bytes as they stand (records the test built itself).
    CMsgPeerScript& SendRecords(const std::string& records, uint32_t writeBytes = 0);
    CMsgPeerScript& Drop();
    CMsgPeerScript& Do(MsgPeerAction action);
    // Answers messages by their handlers until the client closes the link
    // (or a handler drops it), however long the client stays quiet;
    // messages without a handler are recorded.
    CMsgPeerScript& Serve(std::map<uint16_t, MsgPeerHandler> handlers);

    // Before the handshake: refuse the key exchange with an error record
    // instead of the seed.
    CMsgPeerScript& RefuseWithError(uint16_t error, uint16_t product, uint16_t module, uint16_t line);

private:
    friend class CMsgPeerSession;
    friend class CMsgPeer;
    std::vector<MsgPeerAction> m_steps;
    std::vector<uint16_t> m_ignored;
    bool m_refuse = false;
    uint16_t m_refusal[4] = {};
};

// One accepted connection, seen from its script.
class CMsgPeerSession {
public:
    // The client's next message (skipping ignored ids); false when the link
    // ended or the time ran out.
    bool Next(MsgPeerMessage* out, int timeoutMs = 20000);
    void Send(const std::string& message, MsgPeerSendOptions options = {});
    void SendRecords(const std::string& records, uint32_t writeBytes = 0);
    void Drop();
    // Records a failure of the script.
    void Fail(const std::string& what);
    // Records a message that no handler took.
    void NoteUnhandled(const MsgPeerMessage& message) { m_unhandled.push_back(message); }
    // Blocks until the client closes the link; false on time-out.
    bool WaitClosed(int timeoutMs = 20000);

    const std::string& ConnectData() const { return m_connectData; }
    bool Closed() const { return m_fd < 0 || m_peerClosed; }

private:
    friend class CMsgPeer;
    CMsgPeerSession(int fd, const MsgPeerSchema* schema, uint32_t connectBytes, const CMsgPeerScript* script);
    ~CMsgPeerSession();
    bool Handshake();
    bool ReadExact(size_t count, std::string* out, int timeoutMs);
    bool FillStream(int timeoutMs);
    bool WriteAll(const std::string& bytes, uint32_t writeBytes);

    int m_fd;
    const MsgPeerSchema* m_schema;
    uint32_t m_connectBytes;
    const CMsgPeerScript* m_script;
    std::string m_connectData;
    std::string m_stream;  // deciphered client bytes not yet read
    struct Rc4 {
        uint8_t s[256];
        uint8_t i = 0;
        uint8_t j = 0;
        void Crypt(char* data, size_t count);
    } m_recv, m_send;
    bool m_peerClosed = false;
    std::vector<std::string> m_failures;
    std::vector<MsgPeerMessage> m_unhandled;
    std::vector<MsgPeerMessage> m_received;
};

// What one connection's script left behind.
struct MsgPeerResult {
    std::string connectData;
    std::vector<std::string> failures;
    std::vector<MsgPeerMessage> received;   // every message the script read
    std::vector<MsgPeerMessage> unhandled;  // Serve steps: ids without a handler
    bool handshake = false;
};

class CMsgPeer {
public:
    // connectBytes: the length of the client's connect data (16 for the
    // login hello, 84 for the game join record).
    CMsgPeer(MsgPeerSchema schema, uint32_t connectBytes);
    ~CMsgPeer();
    CMsgPeer(const CMsgPeer&) = delete;
    CMsgPeer& operator=(const CMsgPeer&) = delete;

    uint16_t Port() const { return m_port; }
    // Connections take the queued scripts in order; without one a
    // connection gets the default (handshake, then serve the defaults).
    void AddScript(CMsgPeerScript script);
    void SetDefaultHandlers(std::map<uint16_t, MsgPeerHandler> handlers);
    // Accepts nothing more: every later connection is closed at once.
    void StopAccepting();

    size_t Accepted();
    // Waits until `count` connections have ended their scripts.
    bool WaitFinished(size_t count, int timeoutMs = 20000);
    MsgPeerResult Result(size_t index);

private:
    void AcceptLoop();
    void Run(int fd, size_t index);

    MsgPeerSchema m_schema;
    uint32_t m_connectBytes;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_refuse{false};
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<CMsgPeerScript> m_scripts;
    std::map<uint16_t, MsgPeerHandler> m_defaults;
    std::vector<MsgPeerResult> m_results;
    std::vector<bool> m_finished;
    std::vector<std::thread> m_threads;
    std::thread m_acceptThread;
};
