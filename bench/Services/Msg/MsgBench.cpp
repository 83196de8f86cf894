// The receive path of message connections against what a user would write
// by hand over the same bytes:
// - Dispatch: enciphered stream records of small messages, deciphered, cut,
//   unpacked by their definitions and handed to their handlers, against the
//   same RC4 and records read by a table of std::function handlers that
//   decode their own fields.
// - Records: compressed stream records decoded as the connection does,
//   against LZ4_decompress_safe called on each record.
// - Send: the same small messages packed by their definitions into the
//   connection's send buffer and enciphered a buffer at a time, against a
//   plain-loop floor that writes the same wire bytes by hand into a buffer of
//   the same size and enciphers it with the same RC4. Neither side has a
//   socket: both would make the same one write per 1460 bytes.

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Services/BigNum/BigNum.h"
#include "Services/Msg/MsgConnInt.h"

namespace {

constexpr uint32_t BENCH_PROTOCOL = 60;
// Half of these are text messages and half word messages, by the parity of the index, on both
// sides of each pair, so the item counts compare directly.
constexpr int MESSAGES = 2000;

// A 512-bit prime, generator 2, and the server value of a fixed secret.
std::string KeyParams() {
    static const uint8_t primeBe[64] = {
        0xCA, 0x96, 0xFA, 0x38, 0x4F, 0xF5, 0x34, 0x02, 0x92, 0x63, 0xB9, 0x01, 0x74, 0x54, 0x1B, 0xD8,
        0xEE, 0x1A, 0xDC, 0x67, 0xFB, 0xC9, 0xCC, 0xA5, 0x97, 0x1B, 0xB1, 0xBC, 0xE9, 0x20, 0xD1, 0xC1,
        0x5F, 0x63, 0xC4, 0x9B, 0xE9, 0xA2, 0x3D, 0x96, 0x65, 0x3E, 0x38, 0xB9, 0x67, 0xBD, 0x5B, 0x2D,
        0x56, 0x54, 0xC3, 0x14, 0xD4, 0x96, 0x4D, 0x6B, 0xE7, 0xFD, 0x4F, 0x2A, 0x76, 0x89, 0x47, 0x4F};
    uint8_t block[MSG_KEY_PARAMS_BYTES] = {1, 0, 0, 0, 2};
    // The prime is listed highest byte first, but the block holds it lowest byte first: block[8]
    // gets primeBe[63], 0x4F. The CBigNum below is read from these same reversed bytes.
    for (int i = 0; i < 64; ++i)
        block[8 + i] = primeBe[63 - i];
    const CBigNum p(64, block + 8);
    CBigNum server;
    CBigNum::ModExpWord(&server, 2, CBigNum(0x12345678), p);
    uint32_t bytes = 0;
    const uint8_t* value = server.GetBytes(&bytes);
    // If the value comes out shorter than 64 bytes, the rest of its field stays zero from the
    // initializer of block.
    std::memcpy(block + 72, value, bytes);
    return std::string(reinterpret_cast<char*>(block), sizeof block);
}

#pragma pack(push, 1)
// The unpacked form of message 2, as its handler receives it and as Send_Vl passes it in. The
// fields follow s_text in order and without padding: the packed number is a full 32-bit value here
// and the string is a pointer to its text.
struct TextRecord {
    uint16_t id;
    uint32_t value;
    const char16_t* text;
};
// The unpacked form of message 3, laid out in the order of s_words. Only the last field has a
// variable length on the wire; in memory it takes four bytes like dword.
struct WordsRecord {
    uint16_t id;
    uint16_t word;
    uint32_t dword;
    uint32_t packed;
};
#pragma pack(pop)

// Handlers on both sides add what they decoded to this sum, and the dispatch benchmarks pass it to
// DoNotOptimize, so the decoding can't be dropped as unused work.
uint64_t s_sink = 0;

bool OnText(void*, const void* record) {
    const auto* r = static_cast<const TextRecord*>(record);
    s_sink += r->value + r->text[0];
    return true;
}
bool OnWords(void*, const void* record) {
    const auto* r = static_cast<const WordsRecord*>(record);
    s_sink += r->word + r->dword + r->packed;
    return true;
}

// One definition serves both directions: Register lists it for receiving with its handler and for
// sending. It isn't const because the list of sends holds pointers to mutable definitions.
constinit MsgFieldDef s_text[] = {MsgId(2), MsgField(MP_DWORD_PACKED), MsgField(MP_STRING, 32), MsgEnd()};
constinit MsgFieldDef s_words[] = {MsgId(3), MsgField(MP_WORD), MsgField(MP_DWORD), MsgField(MP_DWORD_PACKED),
                                   MsgEnd()};

// Every LocalConn calls this, and the static initializer makes the registration happen once per
// process however many connections the benchmarks create.
void Register() {
    static const bool done = [] {
        const MsgRecvDef recvs[] = {{s_text, &OnText}, {s_words, &OnWords}};
        MsgFieldDef* const sends[] = {s_text, s_words};
        MsgChannelRegister(BENCH_PROTOCOL, 0, 2, sends, 2, recvs, 1);
        return true;
    }();
    (void)done;
}

// Writes seven bits per byte, lowest group first, with the high bit set on every byte but the
// last. For i = 5 the text message carries 185: the first byte is 0xB9, then 185 >> 7 leaves 1, so
// the bytes are B9 01. Zero still takes one byte.
void PutPacked(std::string* out, uint32_t value) {
    while (value >= 0x80) {
        out->push_back(static_cast<char>(value | 0x80));
        value >>= 7;
    }
    out->push_back(static_cast<char>(value));
}

// The server's stream: plain records of at most 1400 bytes.
std::string Stream() {
    std::string messages;
    for (int i = 0; i < MESSAGES; ++i) {
        if (i % 2) {
            // The length is passed because the id's second byte is zero, which would otherwise end
            // the string early.
            messages += std::string("\x02\x00", 2);
            PutPacked(&messages, static_cast<uint32_t>(i * 37));
            // Each character becomes a two-byte unit, low byte first. With the two zero bytes of
            // the terminator the 15 characters take 32 bytes.
            for (char c : std::string("name of a thing"))
                messages += std::string(1, c) + std::string(1, '\0');
            messages += std::string(2, '\0');
        } else {
            messages += std::string("\x03\x00", 2);
            // A 16-bit 16 and a 32-bit 32, both low byte first; Send_Vl and Send_Peer use the same
            // two values.
            messages += std::string("\x10\x00\x20\x00\x00\x00", 6);
            PutPacked(&messages, static_cast<uint32_t>(i * 1000));
        }
    }
    std::string records;
    // The cut ignores message boundaries, so a message may start in one record and end in the
    // next, and the receiver has to join the bodies before it reads messages.
    for (size_t at = 0; at < messages.size(); at += 1400) {
        const std::string body = messages.substr(at, 1400);
        // The first header word is zero for a plain record, where CompressedRecords puts the
        // packed size. The second is the body's size, low byte first.
        records += std::string(2, '\0');
        records.push_back(static_cast<char>(body.size()));
        records.push_back(static_cast<char>(body.size() >> 8));
        records += body;
    }
    return records;
}

// A connection keyed by a server seed the benchmark knows.
struct LocalConn {
    MsgConn* conn = nullptr;
    CKeyRc4 server;
    MsgDispatchValue value = nullptr;

    // Brings the connection to the point where it can decipher: create it, clear its seed, then
    // dispatch the server's seed record. That record must be the first data the connection gets,
    // ahead of any enciphered stream.
    LocalConn() {
        Register();
        const std::string params = KeyParams();
        const uint8_t seed[MSG_SEED_BYTES] = {1};
        conn = MsgConnCreate(nullptr, BENCH_PROTOCOL, nullptr, static_cast<uint32_t>(params.size()), params.data(),
                             sizeof seed, seed);
        // With the connection's own seed cleared, the stream key depends only on the seed in the
        // record below, 7 followed by zeros. The server cipher is keyed with those same bytes, so
        // the two stay in step.
        std::memset(conn->seed, 0, sizeof conn->seed);
        uint8_t record[2 + MSG_SEED_BYTES] = {1, 22, 7};
        Rc4Init(&server, MSG_SEED_BYTES, record + 2);
        MsgConnDispatch(conn, record, sizeof record, &value);
    }
    ~LocalConn() { MsgConnDestroy(conn, false, 0); }
};

void Dispatch_Vl(benchmark::State& state) {
    LocalConn local;
    const std::string plain = Stream();
    std::string cipher(plain.size(), '\0');
    for (auto _ : state) {
        // Enciphering is inside the timed loop because RC4's state runs on from one iteration to
        // the next: ciphertext made once would match only the first pass. The peer pays the same
        // cost.
        local.server.Process(cipher.data(), plain.data(), plain.size());
        // Reads of 1460 bytes, as the socket layer hands them over.
        for (size_t at = 0; at < cipher.size(); at += MSG_SEND_BUFFER_BYTES) {
            // A full record takes 1404 bytes on the wire, so a read of 1460 holds the first record
            // and 56 bytes of the second. The last read is shorter.
            const uint32_t n = static_cast<uint32_t>(std::min<size_t>(MSG_SEND_BUFFER_BYTES, cipher.size() - at));
            MsgConnDispatch(local.conn, cipher.data() + at, n, &local.value);
        }
        local.conn->heap->Reset();
    }
    state.SetItemsProcessed(state.iterations() * MESSAGES);
    benchmark::DoNotOptimize(s_sink);
}

// The hand-written reader: the same deciphering, the same records, and a
// table of handlers that each decode their own fields.
struct HandReader {
    using Handler = std::function<size_t(const uint8_t*, size_t)>;
    // Indexed by message id. Slots 2 and 3 are filled, which are the ids Stream writes.
    std::vector<Handler> table = std::vector<Handler>(4);
    // Keeps its place in the key stream between calls of Feed, so each byte has to pass through it
    // once and in order.
    CKeyRc4 recv;
    // Deciphered bytes that don't yet make a whole record; complete bodies move on to stream,
    // where they wait until a whole message is there.
    std::string raw;
    std::string stream;

    // Reverses PutPacked and returns the number of bytes read. B9 01 gives 0x39 | 1 << 7 = 185 and
    // returns 2. It returns 0, leaving value untouched, when the bytes run out or five of them
    // pass without a last one.
    static size_t Packed(const uint8_t* p, size_t n, uint32_t* value) {
        uint32_t v = 0;
        for (size_t i = 0; i < 5 && i < n; ++i) {
            v |= static_cast<uint32_t>(p[i] & 0x7F) << (7 * i);
            if (!(p[i] & 0x80)) {
                *value = v;
                return i + 1;
            }
        }
        return 0;
    }

    HandReader() {
        uint8_t key[MSG_SEED_BYTES] = {7};
        Rc4Init(&recv, MSG_SEED_BYTES, key);
        // A handler gets the bytes after the id and returns how many it used, or 0 when the
        // message isn't complete, which tells Feed to keep the bytes and try again after the next
        // read.
        table[2] = [](const uint8_t* p, size_t n) -> size_t {
            uint32_t value;
            size_t used = Packed(p, n, &value);
            if (!used)
                return 0;
            std::u16string text;
            // Reads until the terminator or 32 units, the limit s_text gives the field. The
            // terminator counts as used but isn't stored.
            for (size_t k = 0; k < 32; ++k) {
                if (used + 2 > n)
                    return 0;
                const char16_t unit = static_cast<char16_t>(p[used] | p[used + 1] << 8);
                used += 2;
                if (!unit)
                    break;
                text.push_back(unit);
            }
            // Added only once the whole message has been read, so one that is cut off and decoded
            // again later counts once.
            s_sink += value + (text.empty() ? 0 : text[0]);
            return used;
        };
        table[3] = [](const uint8_t* p, size_t n) -> size_t {
            // The word and the dword take six fixed bytes; the packed number starts right after
            // them.
            if (n < 6)
                return 0;
            uint32_t packed;
            const size_t used = Packed(p + 6, n - 6, &packed);
            if (!used)
                return 0;
            s_sink += BytesLoadLe16(p) + BytesLoadLe32(p + 2) + packed;
            return 6 + used;
        };
    }

    // Deciphers the new bytes, moves the bodies of whole records from raw to stream, then hands
    // whole messages from stream to the handlers. Whatever is left in either buffer waits for the
    // next call. After the last read of an iteration both are empty, since Stream ends on a whole
    // record and a whole message.
    void Feed(const char* data, size_t n) {
        const size_t at = raw.size();
        raw.resize(at + n);
        recv.Process(raw.data() + at, data, n);
        size_t used = 0;
        while (raw.size() - used >= 4) {
            const auto* h = reinterpret_cast<const uint8_t*>(raw.data() + used);
            const size_t body = BytesLoadLe16(h + 2);
            if (raw.size() - used < 4 + body)
                break;
            stream.append(raw, used + 4, body);
            used += 4 + body;
        }
        // The used front is erased once per call, not once per record, so the remaining bytes are
        // moved a single time.
        raw.erase(0, used);
        size_t read = 0;
        while (stream.size() - read >= 2) {
            const auto* p = reinterpret_cast<const uint8_t*>(stream.data() + read);
            // The handler is given what follows the two-byte id, so the id's bytes are added back
            // when read moves on.
            const size_t got = table[BytesLoadLe16(p)](p + 2, stream.size() - read - 2);
            if (!got)
                break;
            read += 2 + got;
        }
        stream.erase(0, read);
    }
};

void Dispatch_Peer(benchmark::State& state) {
    HandReader reader;
    CKeyRc4 server;
    uint8_t key[MSG_SEED_BYTES] = {7};
    // The same key bytes as in HandReader. Both ciphers start together and outlive the iterations,
    // so they stay aligned over the whole run.
    Rc4Init(&server, MSG_SEED_BYTES, key);
    const std::string plain = Stream();
    std::string cipher(plain.size(), '\0');
    for (auto _ : state) {
        server.Process(cipher.data(), plain.data(), plain.size());
        for (size_t at = 0; at < cipher.size(); at += MSG_SEND_BUFFER_BYTES)
            reader.Feed(cipher.data() + at, std::min<size_t>(MSG_SEND_BUFFER_BYTES, cipher.size() - at));
    }
    state.SetItemsProcessed(state.iterations() * MESSAGES);
    benchmark::DoNotOptimize(s_sink);
}

// ---- Compressed records ----

std::string Text(size_t bytes) {
    static const char* words[] = {"guild ", "party ", "vendor ", "quest ", "item ", "the ", "of ", "and "};
    std::string text;
    // A fixed pattern, so every run compresses the same text: it starts with words 0, 7, 6 and 6,
    // "guild and of of". The resize below trims the last word to the exact size.
    for (unsigned i = 0; text.size() < bytes; ++i)
        text += words[(i * 7 + i / 3) % 8];
    text.resize(bytes);
    return text;
}

std::vector<std::string> CompressedRecords() {
    std::vector<std::string> records;
    const std::string text = Text(64 * 1024);
    // 64 KiB in steps of 8192 makes eight records, each compressed on its own, so any one can be
    // decoded without the others.
    for (size_t at = 0; at < text.size(); at += 8192) {
        const std::string body = text.substr(at, 8192);
        // LZ4_compressBound gives the worst-case size, so compression can't run out of room; the
        // resize then cuts the string to the size actually written.
        std::string packed(static_cast<size_t>(LZ4_compressBound(static_cast<int>(body.size()))), '\0');
        packed.resize(static_cast<size_t>(LZ4_compress_default(body.data(), packed.data(),
                                                               static_cast<int>(body.size()),
                                                               static_cast<int>(packed.size()))));
        std::string record;
        // The header holds the packed size and then the decoded size, each in 16 bits, low byte
        // first. A full body of 8192 is written as 00 20.
        record.push_back(static_cast<char>(packed.size()));
        record.push_back(static_cast<char>(packed.size() >> 8));
        record.push_back(static_cast<char>(body.size()));
        record.push_back(static_cast<char>(body.size() >> 8));
        records.push_back(record + packed);
    }
    return records;
}

void Lz4Records_Vl(benchmark::State& state) {
    LocalConn local;
    std::string all;
    for (const std::string& record : CompressedRecords())
        all += record;
    for (auto _ : state) {
        // The records go straight into the raw queue, past the cipher, so that the pair compares
        // record decoding alone.
        local.conn->rawQueue.Append(all.data(), static_cast<uint32_t>(all.size()));
        MsgConnDecodeRecords(local.conn);
        benchmark::DoNotOptimize(local.conn->streamQueue.data);
        // Drops the decoded bytes, so that each iteration starts with an empty stream queue
        // instead of a growing one.
        local.conn->streamQueue.Clear();
    }
    // Throughput counts decoded bytes, eight records of 8192, and not the smaller compressed size;
    // the peer counts the same.
    state.SetBytesProcessed(state.iterations() * 64 * 1024);
}

void Lz4Records_Peer(benchmark::State& state) {
    const std::vector<std::string> records = CompressedRecords();
    // Room for one decoded body. Every record overwrites it, so the peer doesn't gather the bodies
    // into one stream as the connection's queue does.
    std::vector<char> out(8192);
    for (auto _ : state) {
        for (const std::string& record : records) {
            const auto* h = reinterpret_cast<const uint8_t*>(record.data());
            LZ4_decompress_safe(record.data() + 4, out.data(), BytesLoadLe16(h), BytesLoadLe16(h + 2));
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * 64 * 1024);
}

// ---- Sending ----

constexpr char16_t SEND_TEXT[] = u"name of a thing";

void Send_Vl(benchmark::State& state) {
    LocalConn local;
    for (auto _ : state) {
        for (int i = 0; i < MESSAGES; ++i) {
            if (i % 2) {
                const TextRecord record = {2, static_cast<uint32_t>(i * 37), SEND_TEXT};
                MsgConnSend(local.conn, sizeof record, &record);
            } else {
                const WordsRecord record = {3, 16, 32, static_cast<uint32_t>(i * 1000)};
                MsgConnSend(local.conn, sizeof record, &record);
            }
        }
        // Pushes out the last, partly filled buffer, so each iteration enciphers all of its
        // messages; the peer flushes at the same point.
        MsgConnFlush(local.conn);
    }
    state.SetItemsProcessed(state.iterations() * MESSAGES);
    benchmark::DoNotOptimize(local.conn->sendRc4);
}

// The floor: the wire bytes written by hand, a buffer enciphered when full.
struct HandWriter {
    uint8_t buffer[MSG_SEND_BUFFER_BYTES];
    uint8_t enciphered[MSG_SEND_BUFFER_BYTES];
    size_t used = 0;
    CKeyRc4 send;

    HandWriter() {
        uint8_t key[MSG_SEED_BYTES] = {7};
        Rc4Init(&send, MSG_SEED_BYTES, key);
    }
    void Flush() {
        send.Process(enciphered, buffer, used);
        benchmark::DoNotOptimize(enciphered);
        used = 0;
    }
    // Copies data into the buffer and splits it where the buffer fills: with 1455 bytes used,
    // eight bytes go in as five, a flush, and three. Flushing as soon as the buffer is full keeps
    // used below its size on entry, so take is never zero and the loop ends.
    void Put(const void* data, size_t bytes) {
        const auto* p = static_cast<const uint8_t*>(data);
        while (bytes) {
            const size_t take = std::min(bytes, MSG_SEND_BUFFER_BYTES - used);
            std::memcpy(buffer + used, p, take);
            used += take;
            p += take;
            bytes -= take;
            if (used == MSG_SEND_BUFFER_BYTES)
                Flush();
        }
    }
    void Packed(uint32_t value) {
        // Five bytes are enough, as a 32-bit value has at most five groups of seven bits.
        uint8_t bytes[5];
        size_t n = 0;
        while (value >= 0x80) {
            bytes[n++] = static_cast<uint8_t>(value | 0x80);
            value >>= 7;
        }
        bytes[n++] = static_cast<uint8_t>(value);
        Put(bytes, n);
    }
};

void Send_Peer(benchmark::State& state) {
    HandWriter writer;
    size_t textBytes = 0;
    // Counts two bytes per unit up to the terminator and then adds the terminator itself: 30 + 2 =
    // 32 bytes. This runs before the timed loop, so the floor doesn't pay for measuring the text.
    while (SEND_TEXT[textBytes / 2])
        textBytes += 2;
    textBytes += 2;
    for (auto _ : state) {
        for (int i = 0; i < MESSAGES; ++i) {
            if (i % 2) {
                const uint8_t id[2] = {2, 0};
                writer.Put(id, 2);
                writer.Packed(static_cast<uint32_t>(i * 37));
                writer.Put(SEND_TEXT, textBytes);
            } else {
                // The id and the two fixed fields go out as one block, 3, 16 and 32 with the low
                // byte first, matching the WordsRecord in Send_Vl.
                const uint8_t head[8] = {3, 0, 16, 0, 32, 0, 0, 0};
                writer.Put(head, sizeof head);
                writer.Packed(static_cast<uint32_t>(i * 1000));
            }
        }
        writer.Flush();
    }
    state.SetItemsProcessed(state.iterations() * MESSAGES);
}

}  // namespace

// The 2000 and 64KiB in these names are plain text, so a change to MESSAGES or to the size of the
// compressed text needs a matching change here.
BENCHMARK(Send_Vl)->Name("Send/2000msgs/Vl");
BENCHMARK(Send_Peer)->Name("Send/2000msgs/Peer");
BENCHMARK(Dispatch_Vl)->Name("Dispatch/2000msgs/Vl");
BENCHMARK(Dispatch_Peer)->Name("Dispatch/2000msgs/Peer");
BENCHMARK(Lz4Records_Vl)->Name("Lz4Records/64KiB/Vl");
BENCHMARK(Lz4Records_Peer)->Name("Lz4Records/64KiB/Peer");
