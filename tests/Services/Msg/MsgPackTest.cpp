/*
 * Exercises the message packer, the unpacker and the block heap against hand-written definitions,
 * byte strings and packed records. A definition is an array of fields ended by MsgEnd, and a
 * matching byte-packed struct holds the values; packing walks both together and writes wire bytes,
 * while unpacking walks the definition and the bytes and fills a record whose variable parts are
 * reached through pointers. PackRich and PackOne turn a record into a string of wire bytes, and
 * Unpack reduces an unpack to one of three outcomes, so the tests can compare plain values. Size
 * tests pin how definitions measure records and worst-case messages. The heap tests count live
 * blocks in the message memory category, so they compare counts taken at different moments and not
 * absolute numbers.
 */
#include "Services/Msg/MsgPack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPacked.h"

namespace {

// The length is passed explicitly because wire bytes contain zeros, which would end a string built
// from the pointer alone.
std::string AsText(const uint8_t* data, uint32_t bytes) { return std::string(reinterpret_cast<const char*>(data), bytes); }

// ---- A message with every kind of field ----

constinit MsgFieldDef s_item[] = {MsgField(MP_WORD), MsgField(MP_STRING, 8), MsgEnd()};
// The order here must match Rich slot for slot. Variable arrays and buffers take a count and a
// pointer in the record; fixed ones take only a pointer, since their length (2 and 3 here) comes
// from the definition. Packed integers still fill whole words in the record and shrink only on the
// wire.
constinit MsgFieldDef s_rich[] = {
    MsgId(7),
    MsgField(MP_BYTE),
    MsgField(MP_DWORD_PACKED),
    MsgField(MP_DWORD3_PACKED),
    MsgField(MP_QWORD),
    MsgField(MP_STRING, 16),
    MsgField(MP_CSTRING, 16),
    MsgField(MP_OPTIONAL, 0, s_item),
    MsgField(MP_ARRAY_VAR_SMALL, 4, s_item),
    MsgField(MP_ARRAY_FIXED, 2, g_msgElemDwordPacked),
    MsgField(MP_BUFFER_VAR_LARGE, MSG_PARAM_REPORT_FIRST_BYTE | 32),
    MsgField(MP_BUFFER_FIXED, 3),
    MsgField(MP_BYTE16),
    MsgEnd(),
};

#pragma pack(push, 1)
// Records have no padding, so the pointer sits right after the word at offset 2. With default
// packing it would move to offset 8 on a 64-bit target, and the definition would read the wrong
// bytes.
struct Item {
    uint16_t word;
    const char16_t* text;
};
// The C++ view of an s_rich record. itemCount with items, and bufferBytes with buffer, are each
// one field of the definition, with a one-byte and a two-byte count respectively.
struct Rich {
    uint16_t id;
    uint8_t byte;
    uint32_t packed;
    uint32_t words[4];
    uint64_t qword;
    const char16_t* text;
    const char* narrow;
    const Item* optional;
    uint8_t itemCount;
    const Item* items;
    const uint32_t* fixed;
    uint16_t bufferBytes;
    const uint8_t* buffer;
    const uint8_t* three;
    uint8_t guid[16];
};
#pragma pack(pop)
// 2 bytes of word plus an 8-byte pointer; the asserts hold only where pointers are 64 bits wide.
static_assert(sizeof(Item) == 10);
// One term per field of s_rich after the id, in order: the 9 is a one-byte count with its pointer,
// the 10 a two-byte count with its pointer. A field added to the definition needs a member and a
// term here.
static_assert(sizeof(Rich) == 2 + 1 + 4 + 16 + 8 + 8 + 8 + 8 + 9 + 8 + 10 + 8 + 16);

// Owns everything the record points to. The pointers lead into this same object, so a copy's
// record would still point into the original; use it in place and keep it alive while the record
// is packed.
struct RichFixture {
    Item optional = {0x1234, u"opt"};
    Item items[2] = {{1, u"one"}, {2, u""}};
    // Two different wire lengths in one array: 300 packs into two bytes and 0xFFFFFFFF into five,
    // so elements cannot be located by a fixed stride on the wire.
    uint32_t fixed[2] = {300, 0xFFFFFFFF};
    uint8_t buffer[3] = {9, 8, 7};
    uint8_t three[3] = {1, 2, 3};
    Rich record = {};

    RichFixture() {
        record.id = 7;
        record.byte = 0xAB;
        // The smallest value that needs three packed bytes, as 16383 still fits in two.
        record.packed = 16384;
        record.words[0] = 1;
        record.words[1] = 2;
        record.words[2] = 3;
        // Bit 30 must be set for this word to reach the wire; without it the 5 in the low bits
        // would come back lost.
        record.words[3] = 0x40000005;
        record.qword = 0x0102030405060708ull;
        record.text = u"wide text";
        record.narrow = "narrow";
        record.optional = &optional;
        record.itemCount = 2;
        record.items = items;
        record.fixed = fixed;
        record.bufferBytes = 3;
        record.buffer = buffer;
        record.three = three;
        for (int i = 0; i < 16; ++i)
            record.guid[i] = static_cast<uint8_t>(i);
    }
};

// Copies the bytes out before the local buffer is destroyed. A failed pack is recorded as a test
// failure and gives an empty string, which callers can check to stop early.
std::string PackRich(const Rich& record) {
    TArray<uint8_t> buffer;
    uint32_t bytes = 0;
    const uint8_t* packed = MsgPackToBuffer(&buffer, s_rich, sizeof record, &record, &bytes);
    EXPECT_NE(packed, nullptr);
    return packed ? AsText(packed, bytes) : std::string();
}

// One record of a definition, packed into a buffer; the pack's result.
template <class R>
MsgResult PackOne(const MsgFieldDef* def, const R& record, std::string* out) {
    TArray<uint8_t> buffer;
    // The pack reads through this cursor and gets its address, so it can move it; the end passed
    // beside it is one past the record, and reading beyond that is what yields "Bad size".
    const auto* cursor = reinterpret_cast<const uint8_t*>(&record);
    uint32_t bytes = 0;
    const MsgPackContext context = {nullptr, &buffer, &cursor, cursor + sizeof record, &bytes, nullptr};
    const MsgResult result = Msg::MsgPack(def, context);
    // Filled whether or not the pack succeeded, so after a failure it can hold the fields written
    // before the error. Only the result tells whether the bytes form a whole message.
    out->assign(reinterpret_cast<const char*>(buffer.Data()), buffer.Count());
    return result;
}

// INCOMPLETE means the bytes so far are acceptable but more are needed; INVALID means that no
// further bytes could repair the message.
enum Outcome { DONE, INCOMPLETE, INVALID };

// Runs one unpack into a caller's record. The heap has to be supplied because variable parts may
// need storage outside the record, and used, when given, receives how far the source pointer
// moved.
Outcome Unpack(const MsgFieldDef* def, const std::string& bytes, void* target, uint32_t targetBytes,
               MsgBlockHeap* heap, size_t* used = nullptr) {
    const auto* source = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint8_t* start = source;
    bool invalid = false;
    void* result = MsgUnpack(def, &source, source + bytes.size(), static_cast<uint8_t*>(target),
                             static_cast<uint8_t*>(target) + targetBytes, heap, &invalid, nullptr);
    if (used)
        *used = static_cast<size_t>(source - start);
    // A null result alone is ambiguous, so the invalid flag, cleared before the call, separates
    // malformed input from input that merely ends too soon.
    return result ? DONE : invalid ? INVALID : INCOMPLETE;
}

}  // namespace

// Two sizes are kept apart: defSize measures the in-memory record, with its pointers, and maxSize
// the largest wire form. The id counts two bytes in both.
TEST(MsgDef, SizesFollowTheRecordSlotsAndTheProtocolMaxima) {
    MsgFieldDef idOnly[] = {MsgId(1), MsgEnd()};
    MsgDefCacheSizes(idOnly);
    EXPECT_EQ(idOnly[0].defSize, 2u);
    EXPECT_EQ(idOnly[0].maxSize, 2u);

    MsgFieldDef array[] = {MsgId(2), MsgField(MP_ARRAY_VAR_SMALL, 255, g_msgElemDwordPacked), MsgEnd()};
    MsgDefCacheSizes(array);
    // Id, one-byte count and pointer: 2 + 1 + 8 = 11 bytes with 64-bit pointers, however many
    // elements the array may hold.
    EXPECT_EQ(array[0].defSize, 2 + 1 + sizeof(void*));
    // 255 elements at five packed bytes each make 1275, and the array adds five more to reach
    // 1280.
    EXPECT_EQ(array[0].maxSize, 2u + 1280u);
    EXPECT_EQ(array[1].defSize, 4u);  // the element's record size

    // Each contribution is what one field adds to the maximum beyond the id. A 64-unit wide string
    // gives 64 * 2 + 4 = 132 and a narrow one 64 + 4 = 68; the four packed words give 12 + 5 = 17.
    // The first-byte flag shares the parameter with the buffer's limit and must not count towards
    // it, hence the two equal 8070 rows.
    struct Case {
        MsgFieldDef field;
        uint32_t contribution;
    } cases[] = {
        {MsgField(MP_STRING, 64), 132},
        {MsgField(MP_CSTRING, 64), 68},
        {MsgField(MP_BUFFER_VAR_LARGE, 0x1F80), 8070},
        {MsgField(MP_BUFFER_VAR_LARGE, 0x1F80 | MSG_PARAM_REPORT_FIRST_BYTE), 8070},
        {MsgField(MP_DWORD3_PACKED), 17},
        {MsgField(MP_DWORD_PACKED), 5},
        {MsgField(MP_OPTIONAL, 0, s_item), 2 + 20 + 4},
        {{MP_STRING, 64, nullptr, 0, 999}, 999},  // a filled-in size stays
    };
    for (const Case& c : cases) {
        // The field is copied into a fresh definition each time, and the maximum is asked for
        // without a MsgDefCacheSizes call, so the getter has to work the size out itself.
        MsgFieldDef def[] = {MsgId(3), c.field, MsgEnd()};
        EXPECT_EQ(MsgDefGetMaxSize(def), 2 + c.contribution) << c.field.fieldType;
    }
}

// Seven bits go in each byte, lowest group first, with the top bit set while more follow. 128 is
// 0000001 0000000 in groups of seven, so it becomes 80 01. Five bytes offer 35 bits, so the last
// byte of 0xFFFFFFFF carries just four: 0F.
TEST(MsgPack, PackedIntegersTakeOneToFiveBytes) {
    struct Case {
        uint32_t value;
        std::string bytes;
    } cases[] = {
        {0, std::string(1, '\0')}, {127, "\x7F"}, {128, "\x80\x01"}, {16383, "\xFF\x7F"}, {16384, "\x80\x80\x01"},
        {0xFFFFFFFF, "\xFF\xFF\xFF\xFF\x0F"},
    };
    for (const Case& c : cases) {
        uint8_t out[5];
        const unsigned n = MsgWritePacked(out, c.value);
        EXPECT_EQ(AsText(out, n), c.bytes) << c.value;
        uint32_t back = 0;
        EXPECT_EQ(MsgReadPacked(out, out + n, &back), static_cast<int>(n));
        EXPECT_EQ(back, c.value);
    }
    // Five continuation bytes in a row exceed the longest encoding and give -1, while two of them
    // with nothing after give 0, meaning more input is needed. A positive result is the number of
    // bytes read.
    const uint8_t continued[] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x01};
    uint32_t value = 0;
    EXPECT_EQ(MsgReadPacked(continued, continued + sizeof continued, &value), -1);
    EXPECT_EQ(MsgReadPacked(continued, continued + 2, &value), 0);
}

TEST(MsgPack, EveryFieldKindRoundTrips) {
    RichFixture fixture;
    const std::string packed = PackRich(fixture.record);
    ASSERT_FALSE(packed.empty());
    // Ties the struct to the definition: if either changes alone, the sizes part and the member
    // reads below would look at the wrong offsets.
    EXPECT_EQ(MsgDefGetSize(s_rich), sizeof(Rich));

    TArray<uint8_t> buffer;
    // The buffer has to outlive back, since the record is stored in it.
    const auto* back = static_cast<const Rich*>(MsgUnpackFromBuffer(&buffer, s_rich, static_cast<uint32_t>(packed.size()),
                                                                    packed.data()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->byte, 0xAB);
    EXPECT_EQ(TestValue(back->packed), 16384u);
    EXPECT_EQ(TestValue(back->words[2]), 3u);
    EXPECT_EQ(TestValue(back->words[3]), 0x40000005u);
    EXPECT_EQ(TestValue(back->qword), 0x0102030405060708ull);
    EXPECT_EQ(std::u16string(back->text), u"wide text");
    EXPECT_EQ(std::string(back->narrow), "narrow");
    ASSERT_NE(TestValue(back->optional), nullptr);
    EXPECT_EQ(back->optional->word, 0x1234);
    EXPECT_EQ(std::u16string(back->optional->text), u"opt");
    ASSERT_EQ(back->itemCount, 2);
    EXPECT_EQ(std::u16string(back->items[0].text), u"one");
    EXPECT_EQ(back->items[1].word, 2);
    EXPECT_EQ(back->fixed[0], 300u);
    EXPECT_EQ(back->fixed[1], 0xFFFFFFFFu);
    ASSERT_EQ(back->bufferBytes, 3);
    EXPECT_EQ(back->buffer[2], 7);
    EXPECT_EQ(back->three[0], 1);
    EXPECT_EQ(back->guid[15], 15);
    // The whole result is one block that starts with the record.
    EXPECT_EQ(static_cast<const void*>(back), buffer.Data());
}

// The fourth word goes out in packed form if bit 30 is set and as a single zero byte otherwise, so
// the 5 in the first record is dropped. 0x40000000 needs 31 bits and therefore five packed bytes,
// taking the message from 15 to 19 bytes.
TEST(MsgPack, ThePackedFourthWordTravelsOnlyWithBit30) {
    MsgFieldDef def[] = {MsgId(1), MsgField(MP_DWORD3_PACKED), MsgEnd()};
#pragma pack(push, 1)
    struct {
        uint16_t id;
        uint32_t words[4];
    } record = {1, {1, 2, 3, 5}};
#pragma pack(pop)
    std::string out;
    ASSERT_TRUE(PackOne(def, record, &out).IsSuccess());
    EXPECT_EQ(out.size(), 2u + 12u + 1u);
    EXPECT_EQ(out.back(), '\0');
    record.words[3] = 0x40000000u;
    ASSERT_TRUE(PackOne(def, record, &out).IsSuccess());
    EXPECT_EQ(out.size(), 2u + 12u + 5u);
}

// String limits count the terminator: with a limit of 4, "abc" fits and "abcd" fails. Array and
// buffer limits count elements or bytes, so 3 fails against 2. Failed packs are told apart by the
// result's code text.
TEST(MsgPack, LimitsOfStringsArraysAndBuffers) {
    MsgFieldDef strings[] = {MsgId(1), MsgField(MP_STRING, 4), MsgEnd()};
    MsgFieldDef arrays[] = {MsgId(1), MsgField(MP_ARRAY_VAR_SMALL, 2, g_msgElemByte), MsgEnd()};
    MsgFieldDef buffers[] = {MsgId(1), MsgField(MP_BUFFER_VAR_SMALL, 2), MsgEnd()};
    MsgFieldDef optional[] = {MsgId(1), MsgField(MP_OPTIONAL, 0, g_msgElemByte), MsgEnd()};
#pragma pack(push, 1)
    // These records are unpadded for the same reason as Item: the pointer must follow the id or
    // the count directly.
    struct StringRecord {
        uint16_t id;
        const char16_t* text;
    };
    struct CountRecord {
        uint16_t id;
        uint8_t count;
        const uint8_t* data;
    };
    struct PointerRecord {
        uint16_t id;
        const uint8_t* data;
    };
#pragma pack(pop)
    std::string out;
    EXPECT_TRUE(PackOne(strings, StringRecord{1, u"abc"}, &out).IsSuccess());
    EXPECT_EQ(out.size(), 2u + 8u);
    EXPECT_STREQ(PackOne(strings, StringRecord{1, u"abcd"}, &out).code, "MP_STRING too long");
    // A null string packs like an empty one, as a bare two-byte terminator, so the receiver cannot
    // tell the two apart.
    EXPECT_TRUE(PackOne(strings, StringRecord{1, nullptr}, &out).IsSuccess());
    EXPECT_EQ(out, std::string("\x01\x00\x00\x00", 4));
    // Narrow text goes out with its terminator and nothing past it.
    MsgFieldDef narrow[] = {MsgId(1), MsgField(MP_CSTRING, 4), MsgField(MP_BYTE), MsgEnd()};
#pragma pack(push, 1)
    struct NarrowRecord {
        uint16_t id;
        const char* text;
        uint8_t after;
    };
#pragma pack(pop)
    const char texts[] = "abc\0zz";
    EXPECT_TRUE(PackOne(narrow, NarrowRecord{1, texts, 9}, &out).IsSuccess());
    // The literal is split because a hex escape takes every hex digit after it: "\x00abc" would be
    // read as one escape. The length 7 keeps the embedded zeros. The trailing 9 shows that the
    // next field starts right behind the terminator.
    EXPECT_EQ(out, std::string("\x01\x00" "abc\x00\x09", 7));
    EXPECT_TRUE(PackOne(narrow, NarrowRecord{1, nullptr, 9}, &out).IsSuccess());
    EXPECT_EQ(out, std::string("\x01\x00\x00\x09", 4));
    EXPECT_STREQ(PackOne(narrow, NarrowRecord{1, "abcd", 9}, &out).code, "MP_CSTRING too long");

    const uint8_t bytes[3] = {1, 2, 3};
    // With a count of zero the data pointer may be null, and just the count byte follows the id.
    EXPECT_TRUE(PackOne(arrays, CountRecord{1, 0, nullptr}, &out).IsSuccess());
    EXPECT_EQ(out, std::string("\x01\x00\x00", 3));
    EXPECT_STREQ(PackOne(arrays, CountRecord{1, 3, bytes}, &out).code, "MP_ARRAY_VAR_SMALL");
    EXPECT_STREQ(PackOne(buffers, CountRecord{1, 3, bytes}, &out).code, "MP_BUFFER_VAR_SMALL");

    EXPECT_TRUE(PackOne(optional, PointerRecord{1, nullptr}, &out).IsSuccess());
    EXPECT_EQ(out, std::string("\x01\x00\x00", 3));
    MsgBlockHeap heap;
    // Starts with a non-null pointer, so that reading null afterwards proves the unpack wrote the
    // slot for the absent value's zero byte.
    PointerRecord back = {0, bytes};
    EXPECT_EQ(Unpack(optional, out, &back, sizeof back, &heap), DONE);
    EXPECT_EQ(TestValue(back.data), nullptr);

    // A record shorter than its definition.
    StringRecord shortRecord = {1, nullptr};
    TArray<uint8_t> buffer;
    const auto* cursor = reinterpret_cast<const uint8_t*>(&shortRecord);
    uint32_t count = 0;
    // The end is set four bytes in: the id fits, but only two of the eight pointer bytes do.
    const MsgPackContext context = {nullptr, &buffer, &cursor, cursor + 4, &count, nullptr};
    EXPECT_STREQ(Msg::MsgPack(strings, context).code, "Bad size");
    // Plain fields go out a run at a time, and a run that passes the
    // record's end fails there too, after the fields that fit.
    MsgFieldDef words[] = {MsgId(1), MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
    const uint8_t wordRecord[10] = {1, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    // All three are reset because the failed pack may have moved the cursor and written bytes;
    // otherwise the count checked below would not start from zero.
    buffer.Clear();
    count = 0;
    cursor = wordRecord;
    // Nine bytes hold the id and the first double word, 2 + 4 = 6, and leave three for a field of
    // four. The count therefore stops at 6.
    const MsgPackContext cut = {nullptr, &buffer, &cursor, wordRecord + 9, &count, nullptr};
    EXPECT_STREQ(Msg::MsgPack(words, cut).code, "Bad size");
    EXPECT_EQ(count, 6u);
    EXPECT_TRUE(PackOne(words, wordRecord, &out).IsSuccess());
    EXPECT_EQ(out, std::string(reinterpret_cast<const char*>(wordRecord), 10));
}

TEST(MsgPack, ServerEndPadsBufferedMessagesToWholeWords) {
    MsgFieldDef def[] = {MsgId(1), MsgField(MP_BYTE), MsgField(MP_SRV_END), MsgField(MP_BYTE), MsgEnd()};
#pragma pack(push, 1)
    struct {
        uint16_t id;
        uint8_t a;
        uint8_t b;
    } record = {1, 2, 3};
#pragma pack(pop)
    TArray<uint8_t> buffer;
    uint32_t bytes = 0;
    // The size 3 covers id and a only, so b, whose field comes after MP_SRV_END, lies outside the
    // record. The three bytes of fields are then padded to four.
    ASSERT_NE(MsgPackToBuffer(&buffer, def, 3, &record, &bytes), nullptr);
    EXPECT_EQ(bytes, 4u);
    EXPECT_EQ(bytes % 4, 0u);
}

// A receiver may get a message in pieces, so a prefix must ask for more and not condemn the
// message. The cuts start at zero bytes and fall inside counts, strings and packed integers alike.
TEST(MsgUnpack, EveryCutOfAMessageIsIncompleteNeverInvalid) {
    RichFixture fixture;
    const std::string packed = PackRich(fixture.record);
    MsgBlockHeap heap;
    Rich back;
    for (size_t cut = 0; cut < packed.size(); ++cut)
        ASSERT_EQ(Unpack(s_rich, packed.substr(0, cut), &back, sizeof back, &heap), INCOMPLETE) << cut;
    // A complete message consumes exactly its own bytes and leaves the rest, which lets messages
    // stand back to back in one stream.
    size_t used = 0;
    EXPECT_EQ(Unpack(s_rich, packed + "trailing", &back, sizeof back, &heap, &used), DONE);
    EXPECT_EQ(used, packed.size());
    TArray<uint8_t> buffer;
    // This call has no incomplete outcome to report: one missing byte simply gives null.
    EXPECT_EQ(MsgUnpackFromBuffer(&buffer, s_rich, static_cast<uint32_t>(packed.size() - 1), packed.data()), nullptr);
}

// The limit of 8000 admits both counts used below, so the larger one is not refused for its count.
constinit MsgFieldDef s_many[] = {MsgId(9), MsgField(MP_ARRAY_VAR_LARGE, 8000, s_item), MsgEnd()};
#pragma pack(push, 1)
// A large array has a two-byte count, unlike the one-byte count in Rich.
struct Many {
    uint16_t id;
    uint16_t count;
    const Item* items;
};
#pragma pack(pop)

// Eight thousand items are 24 KB on the wire and more than 64 KiB unpacked.
TEST(MsgUnpack, AMessageThatUnpacksPastSixtyFourKibibytesIsRefused) {
    // Each Item takes 10 bytes in memory: 100 of them need 1000 bytes, while 8000 need 80,000 and
    // pass 65,536. The vector must live through both packs, as the records only point to it.
    const std::vector<Item> items(8000, Item{5, u""});
    for (const uint16_t count : {uint16_t{100}, uint16_t{8000}}) {
        const Many record = {9, count, items.data()};
        TArray<uint8_t> packedBuffer;
        uint32_t bytes = 0;
        const uint8_t* packed = MsgPackToBuffer(&packedBuffer, s_many, sizeof record, &record, &bytes);
        ASSERT_NE(packed, nullptr) << count;
        TArray<uint8_t> buffer;
        // Read just before the unpack, because the counter is shared with other code; the refusal
        // must add exactly one failure.
        const unsigned failures = DataCheckGetFailures();
        const auto* back = static_cast<const Many*>(MsgUnpackFromBuffer(&buffer, s_many, bytes, packed));
        if (count == 100) {
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->count, 100u);
            EXPECT_EQ(back->items[99].word, 5u);
        } else {
            // Shows that the wire size is modest and that the refusal comes from the unpacked
            // size.
            EXPECT_LT(bytes, 32768u);
            EXPECT_EQ(back, nullptr);
            EXPECT_EQ(DataCheckGetFailures(), failures + 1);
        }
    }
}

// Records of varying sizes, one batch per reset: the heap keeps the blocks
// it has, whichever order they come back in.
TEST(MsgBlockHeap, ResetsReuseTheBlocksOfEarlierBatches) {
    auto liveBlocks = [] { return MemCategoryRegistryGet()->GetStats(MemCategoryGetMsg())->Blocks(); };
    // Taken before the heap exists, so the count after Free can be compared with it.
    const uint32_t before = liveBlocks();
    MsgBlockHeap heap(256);
    uint32_t afterFirst = 0;
    for (int batch = 0; batch < 50; ++batch) {
        const size_t small = 200, large = 3000;
        // Odd batches ask for the large size first and even ones for the small, so a kept block is
        // met by both kinds of request. 3000 does not fit the heap's 256-byte blocks and needs one
        // of its own.
        ASSERT_NE(heap.Alloc(batch % 2 ? large : small), nullptr);
        ASSERT_NE(heap.Alloc(batch % 2 ? small : large), nullptr);
        heap.Reset();
        if (batch == 1)
            afterFirst = liveBlocks();
    }
    EXPECT_EQ(liveBlocks(), afterFirst);
    heap.Free();
    EXPECT_EQ(liveBlocks(), before);
}

TEST(MsgUnpack, MalformedFieldsAreInvalid) {
    // Must be alive before the null-end call near the end, whose log line is then taken from the
    // capture.
    CLogCapture log;
    MsgFieldDef text[] = {MsgId(1), MsgField(MP_STRING, 4), MsgEnd()};
    MsgFieldDef narrow[] = {MsgId(1), MsgField(MP_CSTRING, 4), MsgEnd()};
    MsgFieldDef packed[] = {MsgId(1), MsgField(MP_DWORD_PACKED), MsgEnd()};
    MsgFieldDef array[] = {MsgId(1), MsgField(MP_ARRAY_VAR_LARGE, 3, g_msgElemWord), MsgEnd()};
    MsgFieldDef buffer[] = {MsgId(1), MsgField(MP_BUFFER_VAR_SMALL, 3), MsgEnd()};
    MsgFieldDef align[] = {MsgId(1), MsgField(MP_SRV_ALIGN), MsgEnd()};
    // The outcome turns on whether more bytes could help. Two wide units without a terminator can
    // still be completed, but six units against a limit of 4 cannot. A count above its limit is
    // invalid as soon as it is read, even with no elements behind it.
    struct Case {
        const char* what;
        MsgFieldDef* def;
        std::string bytes;
        Outcome outcome;
    } cases[] = {
        // A string must end within its limit however many bytes follow.
        {"unterminated wide", text, std::string("\x01\x00" "a\0b\0c\0d\0e\0f\0", 14), INVALID},
        {"short wide", text, std::string("\x01\x00" "a\0b\0", 6), INCOMPLETE},
        {"wide at its limit", text, std::string("\x01\x00" "a\0b\0c\0\0\0", 10), DONE},
        {"unterminated narrow", narrow, std::string("\x01\x00" "abcdefgh", 10), INVALID},
        {"six-byte integer", packed, std::string("\x01\x00\x80\x80\x80\x80\x80\x01", 8), INVALID},
        {"too many elements", array, std::string("\x01\x00\x04\x00", 4), INVALID},
        {"too long a buffer", buffer, std::string("\x01\x00\x04xxxx", 7), INVALID},
        {"server alignment", align, std::string("\x01\x00", 2), INVALID},
    };
    MsgBlockHeap heap;
    uint8_t target[64];
    for (const Case& c : cases)
        EXPECT_EQ(Unpack(c.def, c.bytes, target, MsgDefGetSize(c.def), &heap), c.outcome) << c.what;
    // A null target end is refused with the framework's own line.
    const auto* source = reinterpret_cast<const uint8_t*>(cases[2].bytes.data());
    // The message used here is the "wide at its limit" row, whole and valid at 10 bytes, so the
    // null end is the only reason to refuse. It is picked by position: moving rows in the table
    // changes what this checks.
    bool invalid = false;
    EXPECT_EQ(MsgUnpack(text, &source, source + 10, target, nullptr, &heap, &invalid, nullptr), nullptr);
    EXPECT_TRUE(invalid);
    bool sawLine = false;
    for (const std::string& line : CLogCapture::Take())
        sawLine |= line.find("MsgUnpack: targetTerm cannot be NULL") != std::string::npos;
    EXPECT_TRUE(sawLine);
}

// The text cannot be used where it lies in the source, because char16_t needs an even address; the
// record's pointer has to lead to an aligned copy instead.
TEST(MsgUnpack, WideTextAtAnOddAddressIsCopiedToAlignedStorage) {
    MsgFieldDef def[] = {MsgId(1), MsgField(MP_BYTE), MsgField(MP_STRING, 8), MsgEnd()};
#pragma pack(push, 1)
    struct {
        uint16_t id;
        uint8_t byte;
        const char16_t* text;
    } record;
#pragma pack(pop)
    // The string starts three bytes in: at an odd address whenever the bytes
    // start at an even one.
    alignas(8) char bytes[] = "\x01\x00\x05h\0i\0\0\0";
    MsgBlockHeap heap;
    EXPECT_EQ(Unpack(def, std::string(bytes, 10), &record, sizeof record, &heap), DONE);
    const char16_t* text = record.text;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(text) % alignof(char16_t), 0u);
    EXPECT_EQ(std::u16string(text), u"hi");
}

TEST(MsgBlockHeap, ResetKeepsTheBlocksForTheNextRound) {
    MsgBlockHeap heap(256);
    void* first = heap.Alloc(100);
    heap.Alloc(100);
    void* large = heap.Alloc(1000);
    EXPECT_NE(large, nullptr);
    heap.Reset();
    // The freed blocks come back; nothing new is needed for the same round.
    void* again = heap.Alloc(100);
    // Either block may be handed out first after a reset, so the test accepts the start of both.
    EXPECT_TRUE(again == first || again == large);
    // The 100 bytes before it end at an offset that is not a multiple of 8, so this passes only if
    // the heap rounds up between allocations.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(heap.Alloc(3)) % 8, 0u);
}

// What was allocated before a mark stays; what came after goes back and is
// used again, whichever blocks it took.
TEST(MsgBlockHeap, RewindGivesBackOnlyWhatCameAfterTheMark) {
    auto liveBlocks = [] { return MemCategoryRegistryGet()->GetStats(MemCategoryGetMsg())->Blocks(); };
    MsgBlockHeap heap(256);
    auto* kept = static_cast<uint8_t*>(heap.Alloc(40));
    std::memset(kept, 0x5A, 40);
    const MsgBlockHeap::Mark mark = heap.GetMark();
    // Each round spills over: after the 40 kept bytes, 100 more fit in the 256-byte block, 3000 do
    // not, and 180 would pass its end. One mark serves all twenty rounds, so rewinding must not
    // use it up.
    for (int round = 0; round < 20; ++round) {
        std::memset(heap.Alloc(100), 0xEE, 100);
        std::memset(heap.Alloc(3000), 0xEE, 3000);
        std::memset(heap.Alloc(180), 0xEE, 180);
        heap.Rewind(mark);
        if (round == 0) {
            const uint32_t blocks = liveBlocks();
            heap.Rewind(mark);  // nothing after the mark: no change
            EXPECT_EQ(liveBlocks(), blocks);
        }
    }
    // Later allocations were filled with 0xEE, so any overlap with the kept bytes would lower this
    // count.
    EXPECT_EQ(std::count(kept, kept + 40, 0x5A), 40);
    // The block of the mark goes on where the mark left it.
    auto* next = static_cast<uint8_t*>(heap.Alloc(8));
    // 40 is already a multiple of 8, so no alignment gap comes between.
    EXPECT_EQ(next, kept + 40);
    const uint32_t before = liveBlocks();
    heap.Alloc(3000);
    EXPECT_EQ(liveBlocks(), before);  // a block given back serves it
    // A mark taken on an empty heap gives everything back.
    heap.Reset();
    const MsgBlockHeap::Mark empty = heap.GetMark();
    heap.Alloc(100);
    heap.Rewind(empty);
    EXPECT_EQ(heap.GetMark().block, nullptr);
    // Rewinding returns blocks to the heap's own store and not to the allocator, so the live count
    // stays the same.
    EXPECT_EQ(liveBlocks(), before);
}
