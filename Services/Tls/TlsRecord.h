#pragma once
// The TLS 1.2 record protocol (RFC 5246) for block-cipher suites: incoming
// bytes framed into records, MAC-then-encrypt protection with CBC and
// explicit IVs, the four content types delivered to the session, pausing;
// and the reader and writer of the presentation language's big-endian
// integers and length-prefixed vectors that every handshake message uses.

#include <cstdint>

#include "Core/Collections/Array.h"

class CCryptCbc;
class CCryptHmac;

constexpr unsigned TLS_RECORD_HEADER_BYTES = 5;
constexpr unsigned TLS_HANDSHAKE_HEADER_BYTES = 4;
// Outgoing data is cut into records of at most this much plain text.
constexpr unsigned MAX_TLS_PLAINTEXT_LENGTH = 16384;
// The most plain text one record may protect.
constexpr unsigned MAX_TLS_COMPRESSED_LENGTH = 17408;
// An incoming record declaring a longer fragment is a record_overflow.
constexpr unsigned MAX_TLS_CIPHERTEXT_LENGTH = 18432;
// The longest handshake message taken from a peer: a certificate chain the
// client accepts (a few RSA certificates) fits many times over. A longer
// declared length ends the handshake with illegal_parameter before its
// bytes are gathered.
constexpr unsigned MAX_TLS_HANDSHAKE_MESSAGE_LENGTH = 65536;

enum ETlsContentType : uint8_t {
    TLS_CONTENT_CHANGE_CIPHER_SPEC = 20,
    TLS_CONTENT_ALERT = 21,
    TLS_CONTENT_HANDSHAKE = 22,
    TLS_CONTENT_APPLICATION_DATA = 23,
};

enum ETlsAlertLevel : uint32_t {
    TLS_ALERT_LEVEL_WARNING = 1,
    TLS_ALERT_LEVEL_FATAL = 2,
};

enum ETlsAlertDescription : uint32_t {
    TLS_ALERT_CLOSE_NOTIFY = 0,
    TLS_ALERT_UNEXPECTED_MESSAGE = 10,
    TLS_ALERT_BAD_RECORD_MAC = 20,
    TLS_ALERT_RECORD_OVERFLOW = 22,
    TLS_ALERT_HANDSHAKE_FAILURE = 40,
    TLS_ALERT_BAD_CERTIFICATE = 42,
    TLS_ALERT_UNSUPPORTED_CERTIFICATE = 43,
    TLS_ALERT_CERTIFICATE_EXPIRED = 45,
    TLS_ALERT_ILLEGAL_PARAMETER = 47,
    TLS_ALERT_UNKNOWN_CA = 48,
    TLS_ALERT_DECODE_ERROR = 50,
    TLS_ALERT_PROTOCOL_VERSION = 70,
    TLS_ALERT_INTERNAL_ERROR = 80,
    TLS_ALERT_UNSUPPORTED_EXTENSION = 110,
};

// Reads big-endian integers and vectors from a byte range. A reader over no
// bytes (or none at all) starts in error; any read past the end sets the
// error, and once it is set every read gives 0 or null.
class TlsReader {
public:
    TlsReader() = default;
    TlsReader(const void* data, unsigned size);

    unsigned Remaining() const { return m_error ? 0 : m_size - m_position; }
    unsigned Position() const { return m_position; }
    // Back to the start; the error stays only when the range was empty.
    void Rewind();
    bool HasError() const { return m_error; }
    // The next n bytes, or null (error) when fewer remain.
    const uint8_t* ReadBytes(unsigned n);
    const uint8_t* Current() const { return m_error ? nullptr : m_data + m_position; }
    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU24();
    uint32_t ReadU32();
    // A vector whose length takes 1, 2, 3 or 4 bytes as max is at most 255,
    // 65535, 16777215 or more; the length is not compared with max. The
    // result reads the vector's bytes (in error when it is empty).
    TlsReader ReadVector(uint32_t max);

private:
    const uint8_t* m_data = nullptr;
    unsigned m_size = 0;
    unsigned m_position = 0;
    bool m_error = true;
};

// Appends big-endian integers and vectors to a growing byte buffer. Vectors
// nest: OpenVector reserves the length bytes, CloseVector fills them in.
class TlsWriter {
public:
    TlsWriter() : m_bytes(256) {}

    void WriteU8(uint8_t value);
    void WriteU16(uint16_t value);
    void WriteU24(uint32_t value);
    void WriteU32(uint32_t value);
    void WriteBytes(const void* data, unsigned bytes);
    void OpenVector(uint32_t max);
    // Asserts an open vector whose length does not pass its max.
    void CloseVector();

    const uint8_t* Data() const { return m_bytes.Data(); }
    unsigned Count() const { return m_bytes.Count(); }
    bool IsEmpty() const { return !m_bytes.Count(); }
    // Empties the buffer; every vector must be closed.
    void Clear();

private:
    struct Vector {
        unsigned start;
        uint32_t max;
    };
    TArray<uint8_t> m_bytes;
    TArray<Vector> m_vectorStack;
};

// The bytes a vector length takes for a max (1 to 4).
unsigned TlsVectorLengthBytes(uint32_t max);

// One direction's protection in one epoch: the MAC key, the cipher and the
// MAC. The holder owns all three.
struct TlsSecurity {
    TlsSecurity() : macKey(256) {}
    ~TlsSecurity();
    TlsSecurity(const TlsSecurity&) = delete;
    TlsSecurity& operator=(const TlsSecurity&) = delete;

    TArray<uint8_t> macKey;
    CCryptCbc* cipher = nullptr;
    CCryptHmac* mac = nullptr;
};

// What the record parser reports, in order of arrival. Handshake messages
// come whole, even when they were split over records or shared one.
class ITlsRecordNotify {
public:
    // A fatal fault of the record layer, as the alert description to send.
    virtual void OnRecordError(uint32_t description) = 0;
    virtual void OnAlert(uint32_t level, uint32_t description) = 0;
    virtual void OnChangeCipherSpec() = 0;
    // header: the message's 4-byte type and length, followed by the body.
    virtual void OnHandshakeMessage(uint32_t type, TlsReader* body, const uint8_t* header, unsigned headerBytes) = 0;
    virtual void OnApplicationData(const uint8_t* data, unsigned bytes) = 0;

protected:
    ~ITlsRecordNotify() = default;
};

class CTlsRecordParser {
public:
    explicit CTlsRecordParser(ITlsRecordNotify* notify);
    ~CTlsRecordParser();
    CTlsRecordParser(const CTlsRecordParser&) = delete;
    CTlsRecordParser& operator=(const CTlsRecordParser&) = delete;

    // Frames, unprotects and delivers; a record that is not complete waits
    // for more bytes. While paused, whole records are kept in arrival order.
    void Feed(const uint8_t* data, unsigned bytes);
    void Pause() { m_paused = true; }
    // Continues exactly where processing stopped: buffered alert bytes, then
    // buffered handshake bytes, then the kept records, until something
    // pauses again. Asserts that the parser is paused.
    void Resume();
    // Takes ownership of the set (null: none) and restarts the read
    // sequence number.
    void SetReadSecurity(TlsSecurity* security);
    // Records whose version bytes differ are then a protocol_version fault.
    void SetExpectedVersion(uint8_t major, uint8_t minor);
    bool IsPaused() const { return m_paused; }
    bool HasReadSecurity() const { return m_readSecurity != nullptr; }
    // After a fatal fault: every byte kept or fed later is dropped.
    void Stop();
    bool IsStopped() const { return m_stopped; }

private:
    void Process(const uint8_t* record, unsigned fragmentBytes);
    bool Unprotect(const uint8_t* record, unsigned fragmentBytes, const uint8_t** plain, unsigned* plainBytes);
    void Deliver(uint8_t type, const uint8_t* plain, unsigned bytes);
    void RunAlerts();
    void RunHandshakes();
    void RunKept();
    void Fail(uint32_t description);
    void DropBuffers();
    friend class CTlsParserDepth;

    ITlsRecordNotify* m_notify;
    bool m_paused = false;
    bool m_stopped = false;
    bool m_checkVersion = false;
    uint8_t m_major = 0;
    uint8_t m_minor = 0;
    // Nested deliveries: a Resume from inside a notify only clears the pause,
    // the running loop goes on.
    unsigned m_depth = 0;
    unsigned m_gathered = 0;
    uint8_t* m_record;  // header and fragment being gathered
    uint8_t* m_plain;   // decrypted fragment
    TlsSecurity* m_readSecurity = nullptr;
    uint64_t m_readSequence = 0;
    TArray<uint8_t> m_handshake;
    unsigned m_handshakeRead = 0;
    TArray<uint8_t> m_alerts;
    // Whole records (header and fragment) kept while paused.
    TArray<uint8_t> m_kept;
    unsigned m_keptRead = 0;
};

// Builds protected records for sending: the header, the explicit IV, the
// data, the MAC and the padding, encrypted in place. Holds the current
// write set and the write sequence number.
class CTlsRecordWriter {
public:
    CTlsRecordWriter();
    ~CTlsRecordWriter();
    CTlsRecordWriter(const CTlsRecordWriter&) = delete;
    CTlsRecordWriter& operator=(const CTlsRecordWriter&) = delete;

    // The version written in every record header.
    void SetVersion(uint8_t major, uint8_t minor) {
        m_major = major;
        m_minor = minor;
    }
    // Takes ownership of the set (null: none), replacing and destroying the
    // current one, and restarts the write sequence number.
    void SetWriteSecurity(TlsSecurity* security);
    bool HasWriteSecurity() const { return m_security != nullptr; }
    // Where the next record's plain text goes (room for
    // MAX_TLS_PLAINTEXT_LENGTH bytes).
    uint8_t* Payload();
    // Protects dataBytes of plain text at Payload(); *outRecord and
    // *outBytes then give the whole record to send.
    void Seal(uint8_t type, unsigned dataBytes, const uint8_t** outRecord, unsigned* outBytes);

private:
    uint8_t m_major = 3;
    uint8_t m_minor = 3;
    TlsSecurity* m_security = nullptr;
    uint64_t m_sequence = 0;
    uint8_t* m_buffer;
};

// Adds the record's MAC input (sequence number, type, version, length) to a
// keyed MAC.
void TlsRecordMacHeader(CCryptHmac* mac, uint64_t sequence, uint8_t type, uint8_t major, uint8_t minor,
                        unsigned length);
