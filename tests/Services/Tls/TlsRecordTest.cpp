// The record parser's framing and pausing, and the presentation language's
// reader and writer, without a network.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Services/Tls/TlsRecord.h"

// Apart from the other test files built in the same unit.
namespace TlsRecordTestLocal {

namespace {

// Notes every delivery as a line; a handshake message of the chosen type
// pauses the parser.
class CRecordLog final : public ITlsRecordNotify {
public:
    // Each callback adds one line to the same log, so a test compares order and content at once.
    void OnRecordError(uint32_t description) override { log.push_back("error " + std::to_string(description)); }
    void OnAlert(uint32_t level, uint32_t description) override {
        log.push_back("alert " + std::to_string(level) + " " + std::to_string(description));
    }
    void OnChangeCipherSpec() override { log.push_back("ccs"); }
    // The body is only measured, never read, and the parser still moves on to the next message.
    // The line is noted before the pause, so the message that pauses the parser is itself in the
    // log.
    void OnHandshakeMessage(uint32_t type, TlsReader* body, const uint8_t*, unsigned) override {
        const unsigned bytes = body->Remaining();
        log.push_back("hs " + std::to_string(type) + " " + std::to_string(bytes));
        if (type == pauseOn && parser)
            parser->Pause();
    }
    void OnApplicationData(const uint8_t*, unsigned bytes) override { log.push_back("data " + std::to_string(bytes)); }

    std::vector<std::string> log;
    // Handshake types are one byte on the wire, so 0xFFFF matches none and nothing pauses until a
    // test picks a type.
    uint32_t pauseOn = 0xFFFF;
    CTlsRecordParser* parser = nullptr;
};

// Builds the five header bytes, type, version 3.3 and a big-endian 16-bit length, then the
// fragment. A fragment of 300 bytes gives the length bytes 1 and 44. No limit is checked here, so
// tests can build records that are too long.
std::string Record(uint8_t type, const std::string& fragment) {
    return std::string{static_cast<char>(type), 3, 3, static_cast<char>(fragment.size() >> 8),
                       static_cast<char>(fragment.size())} +
           fragment;
}

// A handshake message has a 24-bit length. Its top byte is fixed at 0 here, so bodies must stay
// below 65536 bytes: 500 gives 0, 1, 244.
std::string Message(uint8_t type, size_t bytes) {
    return std::string{static_cast<char>(type), 0, static_cast<char>(bytes >> 8), static_cast<char>(bytes)} +
           std::string(bytes, 'm');
}

void Feed(CTlsRecordParser* parser, const std::string& bytes) {
    parser->Feed(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<unsigned>(bytes.size()));
}

using Log = std::vector<std::string>;

}  // namespace

TEST(TlsRecord, RecordsAreFramedAlikeWhateverTheInputPieces) {
    // The alert's second byte is zero, so its length is given; a plain literal would end before
    // it. The empty data record must leave no line in the log.
    const std::string stream = Record(22, Message(2, 70)) + Record(21, std::string("\x01\x00", 2)) + Record(23, "") +
                               Record(23, std::string(300, 'a')) + Record(20, "\x01");
    const Log expected = {"hs 2 70", "alert 1 0", "data 300", "ccs"};
    // Pieces of 1 and 4 bytes are shorter than the five-byte record header, so the parser has to
    // keep a partial header between calls as well as a partial fragment.
    for (const size_t piece : {stream.size(), size_t{1}, size_t{4}, size_t{7}}) {
        CRecordLog log;
        CTlsRecordParser parser(&log);
        for (size_t at = 0; at < stream.size(); at += piece)
            Feed(&parser, stream.substr(at, piece));
        EXPECT_EQ(log.log, expected) << piece;
    }
}

TEST(TlsRecord, TheLongestFragmentIsTakenAndOneByteMoreIsAnOverflow) {
    CRecordLog accepted;
    CTlsRecordParser parser(&accepted);
    Feed(&parser, Record(23, std::string(MAX_TLS_CIPHERTEXT_LENGTH, 'x')));
    EXPECT_EQ(accepted.log, Log{"data 18432"});

    CRecordLog refused;
    CTlsRecordParser overflow(&refused);
    // One byte over the limit is 18433. The error is 22, record_overflow, and the "after" record
    // in the same input must not be delivered, as the parser has stopped.
    Feed(&overflow, Record(23, std::string(MAX_TLS_CIPHERTEXT_LENGTH + 1, 'x')) + Record(23, "after"));
    EXPECT_EQ(refused.log, Log{"error 22"});
    EXPECT_TRUE(overflow.IsStopped());
}

TEST(TlsRecord, AnEmptyHandshakeOrAlertRecordIsRefusedAndAnEmptyDataRecordIsNot) {
    // The expected error 10 is unexpected_message. The valid data record behind the empty one must
    // leave no trace.
    for (const uint8_t type : {uint8_t{22}, uint8_t{21}}) {
        CRecordLog log;
        CTlsRecordParser parser(&log);
        Feed(&parser, Record(type, "") + Record(23, "after"));
        EXPECT_EQ(log.log, Log{"error 10"}) << int{type};
        EXPECT_TRUE(parser.IsStopped());
    }
}

TEST(TlsRecord, AMessageSplitOverRecordsComesOnceAndWhatArrivesWhilePausedFollowsInOrder) {
    CRecordLog log;
    CTlsRecordParser parser(&log);
    // The log calls Pause from inside the parser's own delivery, so it needs the parser before any
    // input is fed.
    log.parser = &parser;
    log.pauseOn = 11;
    const std::string certificate = Message(11, 500);
    // A split message, then one record holding two messages whose first
    // pauses the parser, then records that must wait behind the second.
    Feed(&parser, Record(22, certificate.substr(0, 100)));
    // The first 100 bytes hold the 4-byte message header and 96 of 500 body bytes, so nothing can
    // be delivered yet.
    EXPECT_TRUE(log.log.empty());
    Feed(&parser, Record(22, certificate.substr(100) + Message(14, 0)) + Record(21, "\x02\x28") + Record(23, "late"));
    // The pause takes hold between two messages of one record: message 14 has arrived in full but
    // is held back.
    EXPECT_EQ(log.log, Log{"hs 11 500"});
    EXPECT_TRUE(parser.IsPaused());
    log.pauseOn = 0xFFFF;
    // Resume delivers what was held without another Feed: first the rest of the open record, then
    // the alert and the data record.
    parser.Resume();
    EXPECT_EQ(log.log, (Log{"hs 11 500", "hs 14 0", "alert 2 40", "data 4"}));
}

TEST(TlsRecord, ReaderReadsBigEndianAndStaysInErrorPastTheEnd) {
    // Read below as 01, 0203, 04050607, the empty vector 0000, the vector 02 AA BB, and one last
    // byte.
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x00, 0x02, 0xAA, 0xBB, 0x00};
    TlsReader reader(bytes, sizeof bytes);
    EXPECT_EQ(reader.ReadU8(), 0x01);
    EXPECT_EQ(reader.ReadU16(), 0x0203);
    EXPECT_EQ(reader.ReadU32(), 0x04050607u);
    // The argument is the vector's largest size and sets the width of its length field: 0xFFFF
    // takes two bytes, 0xFF one.
    TlsReader vector = reader.ReadVector(0xFFFF);  // two length bytes
    EXPECT_EQ(vector.Remaining(), 0u);             // 0x0000: empty
    // The reader of an empty vector starts in error and reads zeros, but the error stays with it:
    // the outer reader goes on unharmed.
    EXPECT_TRUE(vector.HasError());
    EXPECT_EQ(vector.ReadU8(), 0);
    TlsReader two = reader.ReadVector(0xFF);
    EXPECT_EQ(two.ReadU16(), 0xAABB);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(reader.ReadU24(), 0u);  // one byte left
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(reader.ReadU8(), 0);
    // Once in error, even a read of no bytes gives null, so callers can't take the pointer as
    // valid for a zero length.
    EXPECT_EQ(reader.ReadBytes(0), nullptr);
}

// CloseVector ends the innermost open vector, so the lengths come out from the inside: 3 for the
// three bytes, 5 for 07 03 01 02 03, and 11 for those five with their two length bytes and the
// four of DEADBEEF. The length fields are three, two and one bytes wide, by each vector's largest
// size.
TEST(TlsRecord, WriterFillsInNestedVectorLengths) {
    TlsWriter writer;
    writer.OpenVector(0xFFFFFF);
    writer.OpenVector(0xFFFF);
    writer.WriteU8(7);
    writer.OpenVector(0xFF);
    writer.WriteU24(0x010203);
    writer.CloseVector();
    writer.CloseVector();
    writer.WriteU32(0xDEADBEEF);
    writer.CloseVector();
    const std::string expected("\x00\x00\x0B\x00\x05\x07\x03\x01\x02\x03\xDE\xAD\xBE\xEF", 14);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(writer.Data()), writer.Count()), expected);
}

}  // namespace TlsRecordTestLocal
