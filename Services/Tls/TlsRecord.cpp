// The record parser: framing, unprotecting and delivery by content type,
// with pausing; and the protection of outgoing records.

#include "Services/Tls/TlsRecord.h"

#include <sodium.h>

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Crypt/CptCbc.h"
#include "Services/Crypt/CptHmac.h"

namespace {

// Reassembles TLS records from arbitrary pieces of input, decrypts and checks them, and hands
// their contents to the notify object; the writer builds outgoing records in place. Feed gathers
// one record at a time and passes it through Process, Unprotect and Deliver, or keeps it raw while
// paused. Alerts and handshake messages go through buffers of their own, because they may span
// records. Callbacks may pause or stop the parser, so the loops test those flags on each pass.
// Each direction counts its records, and the count starts again when new security is set.
constexpr unsigned TLS_RECORD_BUFFER_BYTES = TLS_RECORD_HEADER_BYTES + MAX_TLS_CIPHERTEXT_LENGTH;
// Room past the plain text for the dummy hashing that evens out the MAC's time.
constexpr unsigned TLS_PLAIN_BUFFER_BYTES = MAX_TLS_CIPHERTEXT_LENGTH + 512;
constexpr unsigned TLS_IV_ROOM = 16;
// The payload sits at a fixed place with room before it, so Seal can put the IV and header
// directly in front without moving the data.
constexpr unsigned TLS_WRITE_PAYLOAD_OFFSET = TLS_RECORD_HEADER_BYTES + TLS_IV_ROOM;
constexpr unsigned TLS_WRITE_BUFFER_BYTES = TLS_WRITE_PAYLOAD_OFFSET + MAX_TLS_PLAINTEXT_LENGTH + 2048;
// Records kept while paused beyond this many bytes end the session: the
// pause waits for the owner, and a peer must not fill memory meanwhile.
constexpr unsigned TLS_KEPT_LIMIT_BYTES = 1u << 20;
// Sizes the stack arrays that hold a MAC, so no digest may be longer than this.
constexpr unsigned TLS_MAX_MAC_BYTES = 64;
// The padding a receiver may have to look at: its length byte says at most 255.
constexpr unsigned TLS_MAX_PAD_SCAN = 256;

// Masks of all ones or zero, computed without branches (operands below 2^32).
inline uint32_t TlsCtLtMask(uint32_t a, uint32_t b) {
    // The widened difference is negative exactly when a < b, and the shift spreads its sign over
    // every bit: 3 and 5 give -2, hence all ones; 5 and 5 give 0.
    return static_cast<uint32_t>((static_cast<int64_t>(a) - static_cast<int64_t>(b)) >> 63);
}
inline uint32_t TlsCtLeMask(uint32_t a, uint32_t b) { return ~TlsCtLtMask(b, a); }
// Zero is the only 32-bit value that turns negative when 1 is taken away.
inline uint32_t TlsCtZeroMask(uint32_t x) { return static_cast<uint32_t>((static_cast<int64_t>(x) - 1) >> 63); }
inline uint32_t TlsCtEqMask(uint32_t a, uint32_t b) { return TlsCtZeroMask(a ^ b); }

// Hash blocks that a record MAC of this content length runs: the key's block,
// the 13 bytes of the record header, the content, and the hash's final
// padding (one byte and an 8-byte length).
inline uint32_t TlsMacBlocks(uint32_t contentBytes, uint32_t blockBytes) {
    // Rounds up to whole blocks: 31 content bytes with 64-byte blocks give (64 + 13 + 31 + 9 + 63)
    // / 64 = 2.
    return (blockBytes + 13 + contentBytes + 9 + blockBytes - 1) / blockBytes;
}

// Copies the MAC that ends the plain text out of it; where it starts depends
// on the secret padding length, so every candidate byte is read and the
// copy is made through a rotation computed with masks.
void TlsCopyMac(uint8_t* out, const uint8_t* plain, uint32_t plainBytes, uint32_t macStart, uint32_t macBytes) {
    uint8_t rotated[TLS_MAX_MAC_BYTES] = {};
    const uint32_t macEnd = macStart + macBytes;
    // The MAC cannot start earlier than this. For 1024 bytes and a 32-byte MAC the scan starts at
    // 736, which is where the MAC lies when the padding length is its largest, 255.
    const uint32_t scanStart = plainBytes > macBytes + TLS_MAX_PAD_SCAN ? plainBytes - macBytes - TLS_MAX_PAD_SCAN : 0;
    uint32_t inMac = 0;
    uint32_t rotateOffset = 0;
    uint32_t j = 0;
    for (uint32_t i = scanStart; i < plainBytes; ++i) {
        const uint32_t started = TlsCtEqMask(i, macStart);
        // Turns to all ones at the MAC's first byte, stays so through its last, and is zero
        // elsewhere.
        inMac = (inMac | started) & TlsCtLtMask(i, macEnd);
        // Notes which slot got the MAC's first byte. With a 32-byte MAC at offset 20 and the scan
        // starting at 0, that is slot 20; MAC byte 12 then lands in slot 0.
        rotateOffset |= j & started;
        rotated[j] |= static_cast<uint8_t>(plain[i] & inMac);
        // Steps to the next slot and wraps to 0 at macBytes without a branch.
        j = (j + 1) & ~TlsCtEqMask(j + 1, macBytes);
    }
    for (uint32_t i = 0; i < macBytes; ++i) {
        uint8_t byte = 0;
        // rotateOffset and i are both below macBytes: one masked subtraction
        // wraps the sum.
        uint32_t wanted = rotateOffset + i;
        wanted -= macBytes & TlsCtLeMask(macBytes, wanted);
        // Reads every slot for every output byte, so the memory accesses don't show the rotation.
        for (uint32_t k = 0; k < macBytes; ++k)
            byte |= static_cast<uint8_t>(rotated[k] & TlsCtEqMask(k, wanted));
        out[i] = byte;
    }
}

}  // namespace

// Counts nested deliveries; the buffers of a parser stopped from inside one
// are freed when the outermost ends, since the running loops still point
// into them.
class CTlsParserDepth {
public:
    explicit CTlsParserDepth(CTlsRecordParser* parser) : m_parser(parser) { ++parser->m_depth; }
    ~CTlsParserDepth() {
        if (!--m_parser->m_depth && m_parser->m_stopped)
            m_parser->DropBuffers();
    }
    CTlsParserDepth(const CTlsParserDepth&) = delete;
    CTlsParserDepth& operator=(const CTlsParserDepth&) = delete;

private:
    CTlsRecordParser* m_parser;
};

TlsSecurity::~TlsSecurity() {
    // The key bytes are wiped here, before the array releases them; the cipher and MAC objects are
    // owned and go with it.
    if (macKey.Count())
        sodium_memzero(macKey.Data(), macKey.Count());
    MemDelete(cipher);
    MemDelete(mac);
}

// Feeds the MAC the 13 bytes that precede the content: an 8-byte sequence number, the type, the
// version and a 2-byte length. The sequence number isn't sent in the record, so both ends must
// count alike. The length is that of the content alone, without IV, MAC or padding.
void TlsRecordMacHeader(CCryptHmac* mac, uint64_t sequence, uint8_t type, uint8_t major, uint8_t minor,
                        unsigned length) {
    uint8_t header[13];
    BytesStoreBe64(header, sequence);
    header[8] = type;
    header[9] = major;
    header[10] = minor;
    BytesStoreBe16(header + 11, static_cast<uint16_t>(length));
    mac->Update(header, sizeof header);
}

// ---- Parser ----

CTlsRecordParser::CTlsRecordParser(ITlsRecordNotify* notify)
    : m_notify(notify),
      m_record(static_cast<uint8_t*>(MEM_ALLOC(TLS_RECORD_BUFFER_BYTES, MemCategoryGetNetworking()))),
      m_plain(static_cast<uint8_t*>(MEM_ALLOC(TLS_PLAIN_BUFFER_BYTES, MemCategoryGetNetworking()))),
      m_handshake(256),
      m_alerts(256) {
    ASSERT(notify);
}

CTlsRecordParser::~CTlsRecordParser() {
    sodium_memzero(m_plain, TLS_PLAIN_BUFFER_BYTES);
    MEM_FREE(m_plain);
    MEM_FREE(m_record);
    MemDelete(m_readSecurity);
}

void CTlsRecordParser::SetReadSecurity(TlsSecurity* security) {
    // Takes ownership of the new security and frees the old, unless the same object is set again,
    // which only restarts the sequence.
    if (m_readSecurity != security)
        MemDelete(m_readSecurity);
    m_readSecurity = security;
    m_readSequence = 0;
}

void CTlsRecordParser::SetExpectedVersion(uint8_t major, uint8_t minor) {
    m_checkVersion = true;
    m_major = major;
    m_minor = minor;
}

// Also sets the paused flag, so Feed, Resume and the delivery loops all come to rest. Within a
// delivery the buffers stay until the outermost CTlsParserDepth ends.
void CTlsRecordParser::Stop() {
    m_stopped = true;
    m_paused = true;
    m_gathered = 0;
    if (!m_depth)
        DropBuffers();
}

void CTlsRecordParser::DropBuffers() {
    m_kept.Free();
    m_keptRead = 0;
    m_handshake.Free();
    m_handshakeRead = 0;
    m_alerts.Free();
}

// Reports at most the first failure: the parser stops right after the callback, and a stopped
// parser ignores further ones.
void CTlsRecordParser::Fail(uint32_t description) {
    if (m_stopped)
        return;
    m_notify->OnRecordError(description);
    Stop();
}

// Input may be cut anywhere. A record with a 20-byte fragment that arrives as 3 bytes and then 30
// takes 2 of the 30 for its header and 20 for the fragment; the last 8 begin the next record.
void CTlsRecordParser::Feed(const uint8_t* data, unsigned bytes) {
    CTlsParserDepth depth(this);
    while (bytes && !m_stopped) {
        if (m_gathered < TLS_RECORD_HEADER_BYTES) {
            const unsigned take = TLS_RECORD_HEADER_BYTES - m_gathered < bytes ? TLS_RECORD_HEADER_BYTES - m_gathered
                                                                               : bytes;
            std::memcpy(m_record + m_gathered, data, take);
            m_gathered += take;
            data += take;
            bytes -= take;
            if (m_gathered < TLS_RECORD_HEADER_BYTES)
                break;
            // The length is checked as soon as the header is whole, before any of the fragment is
            // copied, because m_record has room for no more than this maximum.
            if (BytesLoadBe16(m_record + 3) > MAX_TLS_CIPHERTEXT_LENGTH) {
                Fail(TLS_ALERT_RECORD_OVERFLOW);
                break;
            }
        }
        const unsigned total = TLS_RECORD_HEADER_BYTES + BytesLoadBe16(m_record + 3);
        const unsigned take = total - m_gathered < bytes ? total - m_gathered : bytes;
        std::memcpy(m_record + m_gathered, data, take);
        m_gathered += take;
        data += take;
        bytes -= take;
        if (m_gathered < total)
            break;
        m_gathered = 0;
        if (!m_paused) {
            Process(m_record, total - TLS_RECORD_HEADER_BYTES);
        } else if (m_kept.Count() - m_keptRead + total > TLS_KEPT_LIMIT_BYTES) {
            Fail(TLS_ALERT_UNEXPECTED_MESSAGE);
        } else {
            // Kept as received, header included and still encrypted, so Process later handles it
            // with whatever read security is set by then.
            const unsigned at = m_kept.Count();
            m_kept.SetCount(at + total);
            std::memcpy(m_kept.Data() + at, m_record, total);
        }
    }
}

void CTlsRecordParser::Resume() {
    ASSERTMSG(m_paused, "m_paused");
    if (m_stopped)
        return;
    m_paused = false;
    // Called from inside a delivery, clearing the flag is enough: the loops already running carry
    // on.
    if (m_depth)
        return;
    CTlsParserDepth depth(this);
    // Oldest first: the bytes left in these two buffers came from records that arrived before the
    // kept ones.
    RunAlerts();
    RunHandshakes();
    RunKept();
}

void CTlsRecordParser::RunKept() {
    while (!m_paused && !m_stopped && m_keptRead < m_kept.Count()) {
        const uint8_t* record = m_kept.Data() + m_keptRead;
        const unsigned fragmentBytes = BytesLoadBe16(record + 3);
        // Moves past the record before handling it, so a pause during the callback resumes at the
        // next record instead of repeating this one.
        m_keptRead += TLS_RECORD_HEADER_BYTES + fragmentBytes;
        Process(record, fragmentBytes);
    }
    // Space is reclaimed only once everything kept has been read; until then m_keptRead marks
    // where the unread records begin.
    if (m_keptRead && m_keptRead >= m_kept.Count()) {
        m_kept.Clear();
        m_keptRead = 0;
    }
}

void CTlsRecordParser::Process(const uint8_t* record, unsigned fragmentBytes) {
    if (m_checkVersion && (record[1] != m_major || record[2] != m_minor)) {
        Fail(TLS_ALERT_PROTOCOL_VERSION);
        return;
    }
    const uint8_t* plain = record + TLS_RECORD_HEADER_BYTES;
    unsigned plainBytes = fragmentBytes;
    if (m_readSecurity && !Unprotect(record, fragmentBytes, &plain, &plainBytes))
        return;
    Deliver(record[0], plain, plainBytes);
}

bool CTlsRecordParser::Unprotect(const uint8_t* record, unsigned fragmentBytes, const uint8_t** plain,
                                 unsigned* plainBytes) {
    CCryptCbc* cipher = m_readSecurity->cipher;
    CCryptHmac* mac = m_readSecurity->mac;
    const uint8_t* fragment = record + TLS_RECORD_HEADER_BYTES;
    const unsigned ivBytes = cipher->GetInitVectorBytes();
    // Each protected record begins with its own IV, in clear, ahead of the encrypted part.
    if (fragmentBytes < ivBytes) {
        Fail(TLS_ALERT_DECODE_ERROR);
        return false;
    }
    const unsigned n = fragmentBytes - ivBytes;
    const unsigned macBytes = mac->DigestSize();
    // Only the record's public length decides these.
    if (!n || n % cipher->GetBlockBytes() || n < macBytes + 1) {
        Fail(TLS_ALERT_BAD_RECORD_MAC);
        return false;
    }
    cipher->SetInitVector(ivBytes, fragment);
    cipher->DecryptBytes(m_plain, fragment + ivBytes, n);

    // Padding and MAC are checked together, in a time that depends on the
    // record's length only: a bad padding is taken as none and the MAC is
    // computed all the same, and dummy hashing evens out the hash blocks
    // that the padding's length would otherwise decide.
    const uint32_t pad = m_plain[n - 1];
    uint32_t good = TlsCtLeMask(pad + 1 + macBytes, n);
    const unsigned scan = n < TLS_MAX_PAD_SCAN ? n : TLS_MAX_PAD_SCAN;
    // Looks at the same number of bytes whatever pad says; the mask lets only those inside the
    // claimed padding clear good.
    for (unsigned i = 1; i < scan; ++i) {
        const uint32_t inPad = TlsCtLeMask(i, pad);
        good &= ~(inPad & ~TlsCtEqMask(m_plain[n - 1 - i], pad));
    }
    const uint32_t contentBytes = n - 1 - macBytes - (pad & good);
    uint8_t received[TLS_MAX_MAC_BYTES];
    TlsCopyMac(received, m_plain, n, contentBytes, macBytes);

    const TArray<uint8_t>& key = m_readSecurity->macKey;
    mac->SetKey(key.Data(), key.Count());
    TlsRecordMacHeader(mac, m_readSequence++, record[0], record[1], record[2], contentBytes);
    mac->Update(m_plain, contentBytes);
    uint8_t computed[TLS_MAX_MAC_BYTES];
    // Copied out at once, since the same HMAC object is used again below for the dummy hashing.
    std::memcpy(computed, mac->Final(), macBytes);
    const uint32_t blockBytes = mac->BlockSize();
    // Blocks the longest possible content would take, less those really hashed. With n = 96, a
    // 32-byte MAC and 64-byte blocks, pad = 31 leaves 32 content bytes: 3 - 2 = 1 extra block. The
    // result of this hashing is not used.
    const uint32_t extra = TlsMacBlocks(n - 1 - macBytes, blockBytes) - TlsMacBlocks(contentBytes, blockBytes);
    mac->SetKey(key.Data(), key.Count());
    mac->Update(m_plain, extra * blockBytes);

    // Folds the MAC result into the padding mask, so either failure ends in the same alert below.
    good &= 0u - static_cast<uint32_t>(CryptEqual(computed, received, macBytes));
    sodium_memzero(computed, sizeof computed);
    if (!good) {
        Fail(TLS_ALERT_BAD_RECORD_MAC);
        return false;
    }
    *plain = m_plain;
    *plainBytes = contentBytes;
    return true;
}

void CTlsRecordParser::Deliver(uint8_t type, const uint8_t* plain, unsigned bytes) {
    // Handshake and alert records are never empty.
    if (!bytes && (type == TLS_CONTENT_ALERT || type == TLS_CONTENT_HANDSHAKE)) {
        Fail(TLS_ALERT_UNEXPECTED_MESSAGE);
        return;
    }
    switch (type) {
        case TLS_CONTENT_CHANGE_CIPHER_SPEC:
            if (bytes == 1 && plain[0] == 1)
                m_notify->OnChangeCipherSpec();
            else
                Fail(TLS_ALERT_DECODE_ERROR);
            return;
        case TLS_CONTENT_ALERT: {
            // Appended rather than read directly, because a two-byte alert may be split between
            // records.
            const unsigned at = m_alerts.Count();
            m_alerts.SetCount(at + bytes);
            std::memcpy(m_alerts.Data() + at, plain, bytes);
            RunAlerts();
            return;
        }
        case TLS_CONTENT_HANDSHAKE: {
            const unsigned at = m_handshake.Count();
            m_handshake.SetCount(at + bytes);
            std::memcpy(m_handshake.Data() + at, plain, bytes);
            RunHandshakes();
            return;
        }
        case TLS_CONTENT_APPLICATION_DATA:
            // Empty application data is valid and is dropped without a callback.
            if (bytes)
                m_notify->OnApplicationData(plain, bytes);
            return;
        default:
            Fail(TLS_ALERT_UNEXPECTED_MESSAGE);
            return;
    }
}

// Delivers whole two-byte alerts and moves what is left to the front: of 5 bytes, two alerts go
// out and one byte waits for the next record.
void CTlsRecordParser::RunAlerts() {
    CTlsParserDepth depth(this);
    unsigned read = 0;
    while (!m_paused && !m_stopped && m_alerts.Count() - read >= 2) {
        const uint32_t level = m_alerts[read];
        const uint32_t description = m_alerts[read + 1];
        read += 2;
        m_notify->OnAlert(level, description);
    }
    if (!m_stopped && read) {
        m_alerts.Move(0, read, m_alerts.Count() - read);
        m_alerts.SetCount(m_alerts.Count() - read);
    }
}

// Delivers each complete message, whether several share a record or one spans many. A partial
// message, or those after a pause, stay in the buffer for the next call.
void CTlsRecordParser::RunHandshakes() {
    CTlsParserDepth depth(this);
    while (!m_paused && !m_stopped) {
        const unsigned available = m_handshake.Count() - m_handshakeRead;
        if (available < TLS_HANDSHAKE_HEADER_BYTES)
            break;
        const uint8_t* header = m_handshake.Data() + m_handshakeRead;
        // The length is 24 bits, high byte first: 0, 1, 4 means 260 bytes, so 264 must be there
        // with the header.
        const uint32_t length = (uint32_t{header[1]} << 16) | (uint32_t{header[2]} << 8) | header[3];
        if (length > MAX_TLS_HANDSHAKE_MESSAGE_LENGTH) {
            Fail(TLS_ALERT_ILLEGAL_PARAMETER);
            break;
        }
        if (available - TLS_HANDSHAKE_HEADER_BYTES < length)
            break;
        // Advanced before the callback so that the message counts as read even if the callback
        // pauses the parser.
        m_handshakeRead += TLS_HANDSHAKE_HEADER_BYTES + length;
        // The body and header point straight into m_handshake, which is shifted after the loop, so
        // they hold only for the length of the callback.
        TlsReader body(header + TLS_HANDSHAKE_HEADER_BYTES, length);
        m_notify->OnHandshakeMessage(header[0], &body, header, TLS_HANDSHAKE_HEADER_BYTES);
    }
    if (!m_stopped && m_handshakeRead) {
        const unsigned left = m_handshake.Count() - m_handshakeRead;
        m_handshake.Move(0, m_handshakeRead, left);
        m_handshake.SetCount(left);
        m_handshakeRead = 0;
    }
}

// ---- Writer ----

CTlsRecordWriter::CTlsRecordWriter()
    : m_buffer(static_cast<uint8_t*>(MEM_ALLOC(TLS_WRITE_BUFFER_BYTES, MemCategoryGetNetworking()))) {}

CTlsRecordWriter::~CTlsRecordWriter() {
    sodium_memzero(m_buffer, TLS_WRITE_BUFFER_BYTES);
    MEM_FREE(m_buffer);
    MemDelete(m_security);
}

void CTlsRecordWriter::SetWriteSecurity(TlsSecurity* security) {
    if (m_security != security)
        MemDelete(m_security);
    m_security = security;
    m_sequence = 0;
}

// The caller writes the content here and then calls Seal, which works on it in place.
uint8_t* CTlsRecordWriter::Payload() { return m_buffer + TLS_WRITE_PAYLOAD_OFFSET; }

// The returned record points into the writer's own buffer, so it must be used before the next
// payload is written. Without security the header goes directly before the data and the IV room is
// unused.
void CTlsRecordWriter::Seal(uint8_t type, unsigned dataBytes, const uint8_t** outRecord, unsigned* outBytes) {
    ASSERTMSG(dataBytes <= MAX_TLS_COMPRESSED_LENGTH, "dataBytes <= MAX_TLS_COMPRESSED_LENGTH");
    uint8_t* data = Payload();
    if (!m_security) {
        uint8_t* header = data - TLS_RECORD_HEADER_BYTES;
        header[0] = type;
        header[1] = m_major;
        header[2] = m_minor;
        BytesStoreBe16(header + 3, static_cast<uint16_t>(dataBytes));
        *outRecord = header;
        *outBytes = TLS_RECORD_HEADER_BYTES + dataBytes;
        return;
    }
    CCryptHmac* mac = m_security->mac;
    CCryptCbc* cipher = m_security->cipher;
    mac->SetKey(m_security->macKey.Data(), m_security->macKey.Count());
    TlsRecordMacHeader(mac, m_sequence++, type, m_major, m_minor, dataBytes);
    // The MAC covers the plain content and is appended to it before encryption, the order that
    // Unprotect undoes.
    mac->Update(data, dataBytes);
    const unsigned macBytes = mac->DigestSize();
    std::memcpy(data + dataBytes, mac->Final(), macBytes);

    const unsigned block = cipher->GetBlockBytes();
    // Pads to a whole block, with 1 to block padding bytes besides the length byte. For 10 data
    // bytes, a 32-byte MAC and 16-byte blocks: 16 - 43 % 16 = 5, and sealed is 48. With 15 data
    // bytes the remainder is 0, so a full 16 are added and sealed is 64.
    const unsigned padLength = block - (dataBytes + macBytes + 1) % block;
    const unsigned sealed = dataBytes + macBytes + padLength + 1;
    // One more than padLength is written because the closing length byte has the same value as the
    // padding.
    std::memset(data + dataBytes + macBytes, static_cast<int>(padLength), padLength + 1);

    const unsigned ivBytes = cipher->GetInitVectorBytes();
    ASSERT(ivBytes <= TLS_IV_ROOM);
    // Ends right where the data starts, so header, IV and encrypted bytes form one unbroken run.
    uint8_t* iv = data - ivBytes;
    cipher->GenerateInitVector(iv, ivBytes);
    cipher->SetInitVector(ivBytes, iv);
    cipher->EncryptBytes(data, data, sealed);

    uint8_t* header = iv - TLS_RECORD_HEADER_BYTES;
    header[0] = type;
    header[1] = m_major;
    header[2] = m_minor;
    // The length counts the IV and the encrypted part but not the header: a 16-byte IV and 48
    // sealed bytes give 64, in a record of 69.
    BytesStoreBe16(header + 3, static_cast<uint16_t>(ivBytes + sealed));
    *outRecord = header;
    *outBytes = TLS_RECORD_HEADER_BYTES + ivBytes + sealed;
}
