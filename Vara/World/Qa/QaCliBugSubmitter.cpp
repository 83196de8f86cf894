// The bug report's screenshot upload and the report's pieces.

#include "Vara/World/Qa/QaCliBugSubmitter.h"

#include <cstring>
#include <utility>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Services/IoAddress/IoAddress.h"
#include "Services/IoSocket/IoSocket.h"
#include "Services/WorldState/WorldState.h"
#include "Vara/Net/NetCli.h"
#include "Vara/World/Qa/QaCliMsg.h"

namespace QaClient {

namespace {

// Copies text with its terminator counted in, so Data() can be handed on as a plain string. Null
// text becomes a lone terminator. Code that walks such an array stops at i + 1 < Count() to leave
// the terminator out.
void CopyText(TArray<char16_t>* out, const char16_t* text) {
    out->SetChunk(128);
    const unsigned length = text ? StrLen(text) : 0;
    out->Assign(text ? text : u"", length);
    out->Add(u'\0');
}

bool IdentifierChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The trailing space belongs to the match, so the identifier starts right after these characters.
// The comparison is exact in letter case and spacing.
constexpr char HEADER_IDENTIFIER[] = "VL2-Screenshot-Identifier: ";
constexpr char STATUS_OK[] = "HTTP/1.1 200 OK";

}  // namespace

CBugSubmitter::CBugSubmitter(const BugReportTexts& texts, const void* screenshot, uint32_t screenshotBytes,
                             const char16_t* host, uint16_t port)
    : m_chunks(32), m_identifier(256), m_port(port) {
    CopyText(&m_texts[0], texts.subject);
    CopyText(&m_texts[1], texts.description);
    CopyText(&m_texts[2], texts.text3);
    CopyText(&m_texts[3], texts.text4);
    CopyText(&m_host, host);
    if (screenshotBytes)
        m_screenshot.Assign(static_cast<const uint8_t*>(screenshot), screenshotBytes);
    // With only a terminator the identifier prints as nothing. The first request therefore goes to
    // /screenshot/post//0/, and later ones carry the name taken from the answer before.
    m_identifier.Add('\0');
}

CBugSubmitter::~CBugSubmitter() {
    // A look-up still pending would call back into a freed submitter.
    if (m_started && !m_uploadEnded)
        IoAddressLookupCancel(&OnResolved, 0);
}

// The chunk list is complete before the look-up begins, because the socket layer's threads read it
// from then on. Without a screenshot the list stays empty, which SendReport reads as a finished
// upload.
void CBugSubmitter::Start() {
    m_started = true;
    if (!m_screenshot.Count()) {
        EndUpload();
        return;
    }
    // A first chunk of no bytes asks the server for an identifier.
    m_chunks.Add({0, 0});
    // A screenshot of 70000 bytes gives {0, 0}, {0, 32768}, {32768, 32768} and {65536, 4464}: one
    // opening request and three with data.
    for (uint32_t at = 0; at < m_screenshot.Count(); at += BUG_SCREENSHOT_CHUNK_BYTES)
        m_chunks.Add({at, m_screenshot.Count() - at < BUG_SCREENSHOT_CHUNK_BYTES ? m_screenshot.Count() - at
                                                                                 : BUG_SCREENSHOT_CHUNK_BYTES});
    IoAddressLookup(nullptr, &OnResolved, m_host.Data(), m_port, this);
}

// Tries the first address only. When the look-up or the connect call fails, no disconnect notice
// will come to end the upload, so it is ended here.
void CBugSubmitter::OnResolved(void* user, const char16_t*, unsigned count, const NetAddress* addresses) {
    auto* self = static_cast<CBugSubmitter*>(user);
    uint32_t connectId = 0;
    if (!count || !IoSocketConnect(&connectId, addresses[0], &OnSocket, self, nullptr, 0)) {
        LogPrintfA(LOG_ERROR, "Bug report: the screenshot server was not reached; the report goes without it");
        self->EndUpload();
    }
}

// Once a connection attempt is under way, its failure or its disconnect ends the upload. The send
// and answer steps only return false to drop the connection, and the notice that follows reaches
// EndUpload.
bool CBugSubmitter::OnSocket(IoSocket* socket, unsigned code, IoSocketNotifyData* data, void*) {
    auto* self = static_cast<CBugSubmitter*>(data->user);
    switch (code) {
    case IO_SOCKET_CONNECT_FAILED:
    case IO_SOCKET_DISCONNECTED:
        self->EndUpload();
        return true;
    case IO_SOCKET_CONNECTED:
        return self->SendFirstChunk(socket);
    case IO_SOCKET_DATA:
        return self->TakeAnswer(socket, data);
    default:
        return true;
    }
}

// Sends the chunk at the front of the list and leaves it there. TakeAnswer removes it once the
// server has accepted it, so the chunks left are those not yet confirmed.
bool CBugSubmitter::SendFirstChunk(IoSocket* socket) {
    CCriticalSectionScope scope(m_lock);
    ASSERTMSG(m_chunks.Count(), "m_screenshotChunks.Count()");
    const Chunk chunk = m_chunks[0];
    char host[256];
    StrCopy(host, "", sizeof host);
    // Narrows the host to ASCII with '?' for anything else, cuts it at 255 characters and keeps it
    // terminated after each step.
    for (unsigned i = 0; i + 1 < m_host.Count() && i + 1 < sizeof host; ++i) {
        host[i] = static_cast<char>(m_host[i] < 0x80 ? m_host[i] : '?');
        host[i + 1] = 0;
    }
    // At its longest, with 128 identifier characters, a 255-character host and ten-digit numbers,
    // the head takes 506 characters and a terminator. A longer header line needs a larger buffer.
    char head[512];
    const int headBytes = StrPrintf(head, sizeof head,
                                    "POST /screenshot/post/%s/%u/ HTTP/1.1\r\nHost: %s\r\n"
                                    "Content-Type: application/octet-stream\r\nContent-Length: %u\r\n\r\n",
                                    m_identifier.Data(), chunk.start, host, chunk.length);
    if (headBytes <= 0 || !IoSocketSend(socket, head, static_cast<uint32_t>(headBytes)))
        return false;
    // The opening chunk has no bytes, so its head is the whole request.
    return !chunk.length || IoSocketSend(socket, m_screenshot.Data() + chunk.start, chunk.length);
}

// Gathers bytes until a whole answer head is there, then takes the identifier, drops the confirmed
// chunk and sends the next one. An answer may arrive in several parts, and each part parses the
// gathered text again from its start.
bool CBugSubmitter::TakeAnswer(IoSocket* socket, IoSocketNotifyData* data) {
    data->consumed = data->bytes;
    {
        CCriticalSectionScope scope(m_lock);
        if (m_answer.Count() + data->bytes > BUG_ANSWER_HEAD_MAX_BYTES) {
            LogPrintfA(LOG_ERROR, "Bug report: the screenshot server's answer head passed %u bytes",
                       BUG_ANSWER_HEAD_MAX_BYTES);
            return false;
        }
        // Added only after the limit check, so the gathered text never passes 16384 bytes.
        for (uint32_t i = 0; i < data->bytes; ++i)
            m_answer.Add(static_cast<char>(data->data[i]));
        char identifier[BUG_IDENTIFIER_MAX_CHARS + 1];
        const BugAnswer answer = BugReadAnswer(m_answer.Data(), m_answer.Count(), identifier);
        if (answer == BugAnswer::Incomplete)
            return true;  // the rest of the head is still on its way
        if (answer == BugAnswer::Refused)
            return false;
        // The newest identifier replaces the one before, and the next request carries it.
        m_identifier.Assign(identifier, StrLen(identifier));
        m_identifier.Add('\0');
        m_answer.Clear();
        m_chunks.RemoveAt(0);
        if (!m_chunks.Count())
            return false;  // all sent: the close ends the upload
    }
    // Outside the block above, so the lock is released before SendFirstChunk takes it.
    return SendFirstChunk(socket);
}

bool BugParseUploadServer(const char16_t* text, char16_t (&host)[BUG_UPLOAD_HOST_MAX_CHARS + 1], uint16_t* port) {
    host[0] = 0;
    *port = 80;
    if (!text)
        return false;
    unsigned length = 0;
    for (; text[length] && text[length] != u':'; ++length) {
        const char16_t c = text[length];
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                        c == u'.' || c == u'-';
        // The 254th character is refused, which leaves the last place of the buffer for the
        // terminator.
        if (!ok || length >= BUG_UPLOAD_HOST_MAX_CHARS) {
            host[0] = 0;
            return false;
        }
        host[length] = c;
    }
    host[length] = 0;
    if (!length)
        return false;
    if (text[length] == u':') {
        uint32_t value = 0;
        const char16_t* digit = text + length + 1;
        // Stopping once the value passes 65535 keeps it at 655359 or less, so a long run of digits
        // cannot overflow it.
        for (; *digit >= u'0' && *digit <= u'9' && value <= 65535; ++digit)
            value = value * 10 + static_cast<uint32_t>(*digit - u'0');
        // Refuses "host:", "host:0", "host:80x" and "host:70000": no digits, zero, trailing text
        // and out of range.
        if (*digit || digit == text + length + 1 || !value || value > 65535) {
            host[0] = 0;
            return false;
        }
        *port = static_cast<uint16_t>(value);
    }
    return true;
}

BugAnswer BugReadAnswer(const char* bytes, size_t count, char (&identifier)[BUG_IDENTIFIER_MAX_CHARS + 1]) {
    identifier[0] = 0;
    const char* begin = bytes;
    // Offsets, not pointers, are stepped: an empty answer may come as a null
    // pointer, and a pointer past the bytes' end is not one to form.
    const char* blank = nullptr;
    // Written as a sum, the bound also holds for fewer than four bytes, where count - 4 would wrap
    // round.
    for (size_t at = 0; at + 4 <= count; ++at)
        if (!std::memcmp(begin + at, "\r\n\r\n", 4)) {
            blank = begin + at;
            break;
        }
    if (!blank)
        return BugAnswer::Incomplete;
    const char* headEnd = blank + 2;  // the last header line's CR LF included
    // Compares the start of the status line without the literal's terminator, 15 characters.
    // Another HTTP version or status is refused.
    if (static_cast<size_t>(headEnd - begin) < sizeof STATUS_OK - 1 || std::memcmp(begin, STATUS_OK, sizeof STATUS_OK - 1))
    {
        DATA_CHECK_OK(false, "bug report: the screenshot server refused the upload");
        return BugAnswer::Refused;
    }
    const char* field = nullptr;
    const size_t headBytes = static_cast<size_t>(headEnd - begin);
    // Starts at 1 so that the byte before can be looked at. A match must follow a line feed, so
    // the same words inside another header's value do not count.
    for (size_t at = 1; at + sizeof HEADER_IDENTIFIER - 1 <= headBytes; ++at)
        if (begin[at - 1] == '\n' && !std::memcmp(begin + at, HEADER_IDENTIFIER, sizeof HEADER_IDENTIFIER - 1)) {
            field = begin + at + sizeof HEADER_IDENTIFIER - 1;
            break;
        }
    if (!DATA_CHECK_OK(field, "bug report: the screenshot server's answer names no identifier"))
        return BugAnswer::Refused;
    const char* stop = field;
    while (stop < headEnd && *stop != '\r')
        ++stop;
    const size_t length = static_cast<size_t>(stop - field);
    // The length is checked before the characters and the copy, since the buffer holds 128
    // characters and a terminator.
    bool valid = length <= BUG_IDENTIFIER_MAX_CHARS;
    for (const char* c = field; valid && c < stop; ++c)
        valid = IdentifierChar(*c);
    if (!DATA_CHECK_OK(valid, "bug report: the screenshot identifier is not %u of A-Z a-z 0-9 _ -",
                       BUG_IDENTIFIER_MAX_CHARS))
        return BugAnswer::Refused;
    std::memcpy(identifier, field, length);
    identifier[length] = 0;
    return BugAnswer::Accepted;
}

void CBugSubmitter::EndUpload() {
    CCriticalSectionScope scope(m_lock);
    m_uploadEnded = true;
}

bool CBugSubmitter::HasEnded() {
    CCriticalSectionScope scope(m_lock);
    return m_uploadEnded;
}

// Must not be called again after it answers true, since the ended state stays set and the report
// would be sent twice. It answers true for a dropped report as well, so that is not tried again.
bool CBugSubmitter::Advance() {
    if (!HasEnded())
        return false;
    const bool sent = SendReport();
    // The listener is cleared before it is called, so it is told at most once.
    if (IBugReportNotify* notify = std::exchange(m_notify, nullptr))
        notify->OnBugReportEnded(sent);
    return true;
}

bool CBugSubmitter::SendReport() {
    if (!NetVaraClientGetVaraConn()) {
        LogPrintfA(LOG_ERROR, "Bug report dropped: there is no game connection");
        return false;
    }
    // Kinds 0 to 3 are the texts, 4 the identifier and 5 the world state. The world state goes
    // last because its last piece carries the final mark.
    for (uint8_t kind = 0; kind < 4; ++kind)
        BugSendText(kind, m_texts[kind].Data(), false);
    // An upload that did not finish names no screenshot.
    TArray<char16_t> identifier;
    // Chunks left over mean an unfinished upload, and the identifier is then sent as an empty
    // text, which makes no piece.
    if (!m_chunks.Count())
        for (unsigned i = 0; i + 1 < m_identifier.Count(); ++i)
            identifier.Add(static_cast<char16_t>(m_identifier[i]));
    identifier.Add(u'\0');
    BugSendText(4, identifier.Data(), false);
    BugSendText(5, WorldStateToXml(BUG_WORLD_STATE_MASK), true);
    return true;
}

unsigned BugSendText(uint8_t kind, const char16_t* text, bool final) {
    constexpr unsigned PIECE = LARGE_STRING_PARTITION_SIZE - 1;
    const unsigned length = text ? StrLen(text) : 0;
    // Rounds up: 800 characters make (800 + 382) / 383 = 3 pieces of 383, 383 and 34. An empty
    // text gives 382 / 383 = 0.
    const unsigned pieces = (length + PIECE - 1) / PIECE;
    char16_t piece[LARGE_STRING_PARTITION_SIZE];
    for (unsigned i = 0; i < pieces; ++i) {
        const unsigned take = length - i * PIECE < PIECE ? length - i * PIECE : PIECE;
        std::memcpy(piece, text + i * PIECE, take * sizeof *piece);
        piece[take] = 0;
        QaSendBugText(kind, piece, final && i + 1 == pieces);
    }
    return pieces;
}

}  // namespace QaClient
