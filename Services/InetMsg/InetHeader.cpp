// The header table, its lookup, the character classes and the URL escaping
// helpers. The tables are built by the compiler.

#include "Services/InetMsg/InetHeader.h"

#include <array>
#include <cstring>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Services/ChunkedBuffer/ChunkedBuffer.h"
#include "Services/InetMsg/InetMsgInt.h"
#include "Services/RapidXml/XParser.h"

// The result of every failed lookup, so the find functions return a definition and never null.
constinit const InetHeaderDef INET_EXTENSION = {nullptr, 0, 0, TYP_LINE, INET_ID_EXTENSION};
#define X(id, text, ch, kind) constinit const InetHeaderDef INET_##id = {text, sizeof(text) - 1, ch, kind, INET_ID_##id};
#include "Services/InetMsg/InetHeaderList.h"
#undef X

namespace {

// The list is expanded in the same order here, in the definitions and in NAMED_ENTRIES, so one
// index serves all of these and LOWER_NAMES.
constexpr const InetHeaderDef* NAMED_DEFS[] = {
#define X(id, text, ch, kind) &INET_##id,
#include "Services/InetMsg/InetHeaderList.h"
#undef X
};
static_assert(std::size(NAMED_DEFS) == INET_HEADER_NAMED_DEFS && INET_ID_EXTENSION == INET_HEADER_NAMED_DEFS);

// The same list as constant values, for building the tables below.
struct NamedEntry {
    const char* name;
    unsigned length;
    char letter;
};
// Needed beside the definitions because a constinit const object, unlike a constexpr one, cannot
// be read while the compiler builds the tables.
constexpr NamedEntry NAMED_ENTRIES[] = {
#define X(id, text, ch, kind) {text, sizeof(text) - 1, ch},
#include "Services/InetMsg/InetHeaderList.h"
#undef X
};

constexpr uint8_t FoldLower(uint8_t ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<uint8_t>(ch + 32) : ch; }

// The table's own slot hash: the length and four case-folded characters,
// which keep the 72 names in short probe runs.
constexpr uint32_t NameHash(const char* name, unsigned length) {
    // Needs a length of at least 1, since it reads name[length - 1]. A length of 8 samples
    // characters 0, 7, 4 and 6. Case is folded so that any spelling of a name starts at the same
    // slot.
    return length * 157u + FoldLower(static_cast<uint8_t>(name[0])) * 7u +
           FoldLower(static_cast<uint8_t>(name[length - 1])) * 31u +
           FoldLower(static_cast<uint8_t>(name[length >> 1])) * 3u +
           FoldLower(static_cast<uint8_t>(name[(length * 3) >> 2])) * 11u;
}

constexpr unsigned NAME_SLOTS = 256;
// Marks an unused slot, so a name's index must stay below 255 to be stored in a byte.
constexpr uint8_t NO_SLOT = 0xFF;

// Open addressing with linear probes: each slot holds an index into
// NAMED_DEFS or NO_SLOT.
constexpr std::array<uint8_t, NAME_SLOTS> BuildNameSlots() {
    std::array<uint8_t, NAME_SLOTS> slots{};
    for (uint8_t& slot : slots)
        slot = NO_SLOT;
    for (unsigned i = 0; i < std::size(NAMED_ENTRIES); ++i) {
        // The lookup in InetHeaderDefFind must use the same hash, mask and step, or it would miss
        // names stored here.
        unsigned at = NameHash(NAMED_ENTRIES[i].name, NAMED_ENTRIES[i].length) & (NAME_SLOTS - 1);
        while (slots[at] != NO_SLOT)
            at = (at + 1) & (NAME_SLOTS - 1);
        slots[at] = static_cast<uint8_t>(i);
    }
    return slots;
}
constexpr std::array<uint8_t, NAME_SLOTS> s_nameSlots = BuildNameSlots();

constexpr std::array<uint8_t, 26> BuildLetterSlots() {
    std::array<uint8_t, 26> slots{};
    for (uint8_t& slot : slots)
        slot = NO_SLOT;
    for (unsigned i = 0; i < std::size(NAMED_ENTRIES); ++i) {
        // Entries without a short form have letter 0 and are skipped. The letter must be lower
        // case, as it is turned into an index from 0 to 25.
        if (NAMED_ENTRIES[i].letter)
            slots[static_cast<unsigned>(NAMED_ENTRIES[i].letter - 'a')] = static_cast<uint8_t>(i);
    }
    return slots;
}
constexpr std::array<uint8_t, 26> s_letterSlots = BuildLetterSlots();

// The names in lower case, padded with zeros to whole 8-byte words, for a
// comparison a word at a time.
constexpr unsigned NAME_WORDS = 5;
struct LowerName {
    uint64_t words[NAME_WORDS];
};
constexpr std::array<LowerName, std::size(NAMED_ENTRIES)> BuildLowerNames() {
    std::array<LowerName, std::size(NAMED_ENTRIES)> names{};
    for (unsigned i = 0; i < std::size(NAMED_ENTRIES); ++i) {
        // Character 0 goes into the lowest byte, which matches how NameEqualI loads words with
        // memcpy on a little-endian machine. Character 9 lands in word 1, shifted by 8 bits.
        for (unsigned c = 0; c < NAMED_ENTRIES[i].length; ++c)
            names[i].words[c / 8] |= uint64_t{FoldLower(static_cast<uint8_t>(NAMED_ENTRIES[i].name[c]))} << (8 * (c % 8));
    }
    return names;
}
constexpr std::array<LowerName, std::size(NAMED_ENTRIES)> LOWER_NAMES = BuildLowerNames();
// A longer name would not fit in LowerName's 40 bytes, so the build stops here until NAME_WORDS is
// raised.
static_assert([] {
    for (const NamedEntry& entry : NAMED_ENTRIES) {
        if (entry.length > NAME_WORDS * 8)
            return false;
    }
    return true;
}());

// 'A' to 'Z' of eight bytes folded to lower case; other bytes unchanged.
uint64_t FoldWord(uint64_t word) {
    constexpr uint64_t ONES = 0x0101010101010101ull;
    // Clearing the top bit of each byte leaves room for the sums below, so no byte carries into
    // its neighbour.
    const uint64_t low = word & (ONES * 0x7F);
    const uint64_t aboveZ = low + ONES * (0x7F - 'Z');
    const uint64_t fromA = low + ONES * (0x80 - 'A');
    // A byte's top bit is set in fromA from 'A' up and in aboveZ past 'Z', so they differ just for
    // capitals; ~word excludes bytes from 128 up. Shifted right by 2, the 0x80 becomes 0x20: 'A'
    // 0x41 turns into 0x61.
    const uint64_t upper = (fromA ^ aboveZ) & ~word & (ONES * 0x80);
    return word | (upper >> 2);
}

// The caller must have checked that length equals the stored name's length; this compares only
// that many bytes.
bool NameEqualI(unsigned index, const char* name, unsigned length) {
    const uint64_t* expected = LOWER_NAMES[index].words;
    unsigned at = 0;
    for (; length - at >= 8; at += 8, ++expected) {
        uint64_t word;
        std::memcpy(&word, name + at, 8);
        if (FoldWord(word) != *expected)
            return false;
    }
    if (at == length)
        return true;
    // The last 1 to 7 bytes are gathered one by one, so nothing past the name is read. The unused
    // high bytes stay zero like the padding in LOWER_NAMES.
    uint64_t word = 0;
    for (unsigned i = at; i < length; ++i)
        word |= uint64_t{static_cast<uint8_t>(name[i])} << (8 * (i - at));
    return FoldWord(word) == *expected;
}

// The terminator ends the scan before it is compared, so byte 0 is in no set.
constexpr bool InSet(const char* set, uint8_t ch) {
    for (; *set; ++set) {
        if (static_cast<uint8_t>(*set) == ch)
            return true;
    }
    return false;
}

constexpr bool IsAlnum(unsigned ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}

constexpr std::array<uint8_t, 256> BuildUrlClasses() {
    std::array<uint8_t, 256> classes{};
    for (unsigned ch = 0; ch < 256; ++ch) {
        uint8_t bits = 0;
        const uint8_t byte = static_cast<uint8_t>(ch);
        if (IsAlnum(ch) || InSet("-._~", byte))
            bits |= URLCHR_UNRESERVED;
        if (InSet(":/?#[]@", byte))
            bits |= URLCHR_GEN_DELIM;
        if (InSet("!$&'()*+,;=", byte))
            bits |= URLCHR_SUB_DELIM;
        // The order matters: this class is derived from the bits set above, and the query class
        // below is derived from this one.
        if ((bits & (URLCHR_UNRESERVED | URLCHR_SUB_DELIM)) || byte == ':' || byte == '@')
            bits |= URLCHR_PCHAR;
        // '+' is left out because EscapeInto writes a space as '+' in a query; a real plus must
        // therefore become %2B.
        if (((bits & URLCHR_PCHAR) || byte == '/' || byte == '?') && byte != '+')
            bits |= URLCHR_QUERY;
        classes[ch] = bits;
    }
    return classes;
}

// Control characters, tab included, keep class 0. Bytes from 128 up count as text but never as
// token or parameter characters.
constexpr std::array<uint8_t, 256> BuildHeaderClasses() {
    std::array<uint8_t, 256> classes{};
    for (unsigned ch = 0; ch < 256; ++ch) {
        const uint8_t byte = static_cast<uint8_t>(ch);
        if (IsAlnum(ch) || InSet("!#$%&'*+-.^_`|~", byte))
            classes[ch] = HDRCHR_TOKEN | HDRCHR_TEXT | HDRCHR_PARAM;
        else if (InSet("()<>@,;:/[]?={}\\\" ", byte) || ch >= 128)
            classes[ch] = HDRCHR_TEXT;
    }
    // These bits are added after the loop, which assigns whole values and would overwrite them.
    classes['"'] |= HDRCHR_QUOTING;
    classes['\\'] |= HDRCHR_QUOTING;
    classes[','] |= HDRCHR_COMMA;
    classes[';'] |= HDRCHR_SEMICOLON;
    return classes;
}

constexpr std::array<uint8_t, 256> URL_CLASSES = BuildUrlClasses();
constexpr std::array<uint8_t, 256> HEADER_CLASSES = BuildHeaderClasses();

// Appends through a sink: a chunked buffer, a byte array or a fixed buffer.
void SinkAppend(CChunkedBuffer* out, const char* bytes, unsigned count) { out->Append(bytes, count); }

// A fixed buffer that keeps what fits and counts everything.
struct BoundedSink {
    char* out;
    unsigned capacity;
    // Counts every byte offered, so it can exceed capacity; the excess shows how much was cut.
    unsigned length;
};
// Once length has passed capacity, room is 0 and only the count goes on. The cut can fall inside
// an escape: with 2 bytes of room, "%20" leaves "%2".
void SinkAppend(BoundedSink* out, const char* bytes, unsigned count) {
    const unsigned room = out->length < out->capacity ? out->capacity - out->length : 0;
    const unsigned kept = count < room ? count : room;
    if (kept)
        memcpy(out->out + out->length, bytes, kept);
    out->length += count;
}
void SinkAppend(TArray<char>* out, const char* bytes, unsigned count) {
    const unsigned at = out->Count();
    out->SetCount(at + count);
    for (unsigned i = 0; i < count; ++i)
        (*out)[at + i] = bytes[i];
}

template <class Sink>
void EscapeInto(Sink* out, uint8_t mask, const char* bytes, unsigned count) {
    unsigned run = 0;  // bytes that pass unchanged, appended together
    unsigned i = 0;
    // Stops at count or at a zero byte, whichever comes first.
    for (; i < count && bytes[i]; ++i) {
        const uint8_t ch = static_cast<uint8_t>(bytes[i]);
        if (URL_CLASSES[ch] & mask) {
            ++run;
            continue;
        }
        // Flushes the unchanged bytes just before position i, so the output keeps the input's
        // order.
        SinkAppend(out, bytes + i - run, run);
        run = 0;
        // Applies only when mask is exactly the query class; with another mask a space is handled
        // as %20. For a query, "a+b c" becomes "a%2Bb+c".
        if (ch == ' ' && mask == URLCHR_QUERY) {
            SinkAppend(out, "+", 1);
            continue;
        }
        // '%' belongs to no class, so it is always escaped; text that is already escaped gets a
        // second layer.
        const char escape[3] = {'%', StrHexDigit(ch >> 4), StrHexDigit(ch & 15)};
        SinkAppend(out, escape, 3);
    }
    SinkAppend(out, bytes + i - run, run);
}

template <class Sink>
bool UnescapeInto(Sink* out, bool plusIsSpace, const char* text, unsigned count) {
    unsigned run = 0;
    for (unsigned i = 0; i < count; ++i) {
        const char ch = text[i];
        // A plus is left as it is unless plusIsSpace is set.
        if (ch != '%' && !(plusIsSpace && ch == '+')) {
            ++run;
            continue;
        }
        SinkAppend(out, text + i - run, run);
        run = 0;
        if (ch == '+') {
            SinkAppend(out, " ", 1);
            continue;
        }
        // The bounds checks turn an escape cut off by the end, such as "%4", into a failure
        // without reading past count.
        const int high = i + 1 < count ? InetHexDigitValue(static_cast<uint8_t>(text[i + 1])) : -1;
        const int low = i + 2 < count ? InetHexDigitValue(static_cast<uint8_t>(text[i + 2])) : -1;
        // Bytes decoded before the bad escape have already gone to the sink and stay there.
        if (high < 0 || low < 0)
            return false;
        const char byte = static_cast<char>(high * 16 + low);
        SinkAppend(out, &byte, 1);
        // Skips the two digits, and the loop skips the '%'. In "a%41b" the '%' is at 1, i becomes
        // 3 and then 4, and 'b' starts a new run.
        i += 2;
    }
    SinkAppend(out, text + count - run, run);
    return true;
}

// Decodes one query part into the pool (or a heap block) and files it.
void StoreQueryPart(InetQueryHash* hash, const char* part, unsigned length, IXmlAllocator* pool) {
    // Only the first '=' separates, so "a=b=c" gives the name "a" and the value "b=c". Without
    // one, the value is the empty text.
    unsigned nameLength = 0;
    while (nameLength < length && part[nameLength] != '=')
        ++nameLength;
    TArray<char> decoded;
    InetUrlUnescape(&decoded, true, part, nameLength);
    decoded.Add(0);
    const unsigned valueAt = decoded.Count();
    if (nameLength < length)
        InetUrlUnescape(&decoded, true, part + nameLength + 1, length - nameLength - 1);
    decoded.Add(0);
    // Name and value share one block, each with its own zero: "a=b" is stored as 'a', 0, 'b', 0,
    // with valueAt 2. On the heap the key is therefore the pointer to free, and the value must
    // never be freed by itself.
    char* block = pool ? static_cast<char*>(pool->Alloc(decoded.Count(), false, 1))
                       : static_cast<char*>(MEM_ALLOC(decoded.Count(), MemCategoryGetNetworking()));
    MemCopy(block, decoded.Data(), decoded.Count());
    // A name given again replaces the entry, whose key is the old block.
    if (const char* const* old = hash->Get(block)) {
        char* oldBlock = const_cast<char*>(*old) - (StrLen(block) + 1);
        hash->Remove(block);
        if (!pool)
            MEM_FREE(oldBlock);
    }
    hash->Add(block, block + valueAt);
}

}  // namespace

// Fixed at build time, so code that runs during static initialisation can already use these
// tables.
constinit const std::array<uint8_t, 256> s_urlCharClass = URL_CLASSES;
constinit const std::array<uint8_t, 256> s_headerCharClass = HEADER_CLASSES;

int InetHexDigitValue(uint8_t ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// Each letter takes two bytes, itself and a zero, so 'C' folds to 'c' and yields the text at
// offset 4. The result is static and must not be freed.
const char* InetLetterName(char letter) {
    static constexpr char LETTERS[] = "a\0b\0c\0d\0e\0f\0g\0h\0i\0j\0k\0l\0m\0n\0o\0p\0q\0r\0s\0t\0u\0v\0w\0x\0y\0z";
    const uint8_t folded = FoldLower(static_cast<uint8_t>(letter));
    if (folded < 'a' || folded > 'z')
        return nullptr;
    return LETTERS + 2 * (folded - 'a');
}

const InetHeaderDef* InetHeaderDefFindLetter(char letter) {
    const uint8_t folded = FoldLower(static_cast<uint8_t>(letter));
    if (folded < 'a' || folded > 'z')
        return &INET_EXTENSION;
    const uint8_t slot = s_letterSlots[folded - 'a'];
    return slot == NO_SLOT ? &INET_EXTENSION : NAMED_DEFS[slot];
}

const InetHeaderDef* InetHeaderDefFind(const char* name, unsigned length) {
    if (!name)
        return &INET_EXTENSION;
    if (length == STR_ALL)
        length = StrLen(name);
    // A single character is looked up as a short form only, never in the name slots.
    if (length == 1)
        return InetHeaderDefFindLetter(name[0]);
    // NameHash would read before the name if the length were 0.
    if (!length)
        return &INET_EXTENSION;
    unsigned at = NameHash(name, length) & (NAME_SLOTS - 1);
    // An empty slot proves the name absent, as names are never removed. With far fewer names than
    // the 256 slots, one is always reached.
    for (uint8_t slot; (slot = s_nameSlots[at]) != NO_SLOT; at = (at + 1) & (NAME_SLOTS - 1)) {
        const InetHeaderDef* def = NAMED_DEFS[slot];
        // The length check comes first because NameEqualI relies on it.
        if (def->nameLength == length && NameEqualI(slot, name, length))
            return def;
    }
    return &INET_EXTENSION;
}

void InetUrlEscape(CChunkedBuffer* out, uint8_t mask, const char* bytes, unsigned count) {
    EscapeInto(out, mask, bytes, count);
}

void InetUrlEscape(TArray<char>* out, uint8_t mask, const char* bytes, unsigned count) {
    EscapeInto(out, mask, bytes, count);
}

// Returns the full escaped length, which is more than capacity when the output was cut. No
// terminator is written, and a capacity of 0 only measures.
unsigned InetUrlEscapeBounded(char* out, unsigned capacity, uint8_t mask, const char* bytes, unsigned count) {
    BoundedSink sink{out, capacity, 0};
    EscapeInto(&sink, mask, bytes, count);
    return sink.length;
}

bool InetUrlUnescape(CChunkedBuffer* out, bool plusIsSpace, const char* text, unsigned count) {
    return UnescapeInto(out, plusIsSpace, text, count);
}

bool InetUrlUnescape(TArray<char>* out, bool plusIsSpace, const char* text, unsigned count) {
    return UnescapeInto(out, plusIsSpace, text, count);
}

bool InetParseQuery(InetQueryHash* hash, const char* query, unsigned length, IXmlAllocator* pool) {
    length = InetMeasure(query, length);
    unsigned at = 0;
    if (at < length && query[at] == '?')
        ++at;
    if (at < length && query[at] == '&')
        ++at;
    while (at < length) {
        unsigned end = at;
        while (end < length && query[end] != '&' && query[end])
            ++end;
        // Empty parts are skipped: "?&a=1&&b=2" files just a and b.
        if (end > at)
            StoreQueryPart(hash, query + at, end - at, pool);
        // A zero byte ends the query even when length reaches further.
        if (end < length && !query[end])
            break;
        at = end + 1;
    }
    return true;
}

// Expects the bare type, compared with case: "text/xml; charset=utf-8" is not recognised.
bool InetIsXmlContentType(const char* text, unsigned length) {
    if (!text)
        return false;
    length = InetMeasure(text, length);
    constexpr char APP_XML[] = "application/xml";
    constexpr char TEXT_XML[] = "text/xml";
    if (length == sizeof APP_XML - 1 && !StrCmp(text, APP_XML, length))
        return true;
    if (length == sizeof TEXT_XML - 1 && !StrCmp(text, TEXT_XML, length))
        return true;
    // Accepts suffixed types such as "application/soap+xml"; the length test keeps the subtraction
    // in range and refuses a lone "+xml".
    return length > 4 && !StrCmp(text + length - 4, "+xml", 4);
}
