// The DER reader.

#include "Services/TlsRsa/TrDer.h"

#include <cstring>

#include "Services/BigNum/BigNum.h"
#include "Services/TlsRsa/TrRsa.h"

namespace {

// The encoding is an identifier's content without tag and length. Only the first `bytes` entries
// count; the rest is zero fill.
struct DerKnownOid {
    uint32_t id;
    uint8_t bytes;
    uint8_t encoding[9];
};

constexpr DerKnownOid DER_KNOWN_OIDS[] = {
    {DER_OID_COMMON_NAME, 3, {0x55, 0x04, 0x03}},
    {DER_OID_SHA1, 5, {0x2B, 0x0E, 0x03, 0x02, 0x1A}},
    {DER_OID_RSA_ENCRYPTION, 9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01}},
    {DER_OID_SHA1_WITH_RSA, 9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x05}},
    {DER_OID_KEY_USAGE, 3, {0x55, 0x1D, 0x0F}},
    {DER_OID_BASIC_CONSTRAINTS, 3, {0x55, 0x1D, 0x13}},
    {DER_OID_SUBJECT_ALT_NAME, 3, {0x55, 0x1D, 0x11}},
    {DER_OID_SHA256_WITH_RSA, 9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0B}},
    {DER_OID_SHA256, 9, {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01}},
    {DER_OID_EXT_KEY_USAGE, 3, {0x55, 0x1D, 0x25}},
    {DER_OID_ANY_EXT_KEY_USAGE, 4, {0x55, 0x1D, 0x25, 0x00}},
    {DER_OID_SERVER_AUTH, 8, {0x2B, 0x06, 0x01, 0x05, 0x05, 0x07, 0x03, 0x01}},
    {DER_OID_SHA384_WITH_RSA, 9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0C}},
    {DER_OID_SHA512_WITH_RSA, 9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0D}},
    {DER_OID_RSASSA_PSS, 9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x0A}},
    {DER_OID_MGF1, 9, {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x08}},
    {DER_OID_SHA384, 9, {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02}},
    {DER_OID_SHA512, 9, {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03}},
};

// Four bytes are what the 32-bit length can hold without losing high bits.
constexpr unsigned DER_MAX_LENGTH_BYTES = 4;

// Reads an element of the given universal tag and form.
bool DerReadUniversal(DerCursor* cursor, uint32_t number, bool constructed, DerElement* out) {
    // Works on a copy, so that an element of the wrong kind is not consumed. *out may have been
    // overwritten all the same, and counts only on success.
    DerCursor at = *cursor;
    if (!DerReadTlv(&at, out) || out->tagClass != DER_CLASS_UNIVERSAL || out->number != number ||
        out->constructed != constructed)
        return false;
    *cursor = at;
    return true;
}

// Takes digits only, so a sign or a blank fails. Callers pass at most four digits, far from
// overflowing the result.
bool DerDigits(const uint8_t* text, unsigned count, int32_t* value) {
    int32_t result = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        result = result * 10 + (text[i] - '0');
    }
    *value = result;
    return true;
}

}  // namespace

bool DerReadTlv(DerCursor* cursor, DerElement* out) {
    const uint8_t* p = cursor->data;
    uint32_t left = cursor->left;
    // The shortest element is a tag byte and a length byte.
    if (left < 2)
        return false;
    const uint8_t tag = p[0];
    if ((tag & 0x1F) == 0x1F)  // tag numbers above 30 are not used here
        return false;
    uint32_t length = p[1];
    uint32_t header = 2;
    // The high bit marks the long form, whose low seven bits say how many length bytes follow. For
    // 0x82 0x01 0x0A, lengthBytes is 2, length becomes 266 and header 4.
    if (length & 0x80) {
        const uint32_t lengthBytes = length & 0x7F;
        // 0x80 would be the indefinite form, which DER does not have.
        if (!lengthBytes || lengthBytes > DER_MAX_LENGTH_BYTES || lengthBytes > left - 2)
            return false;
        length = 0;
        for (uint32_t i = 0; i < lengthBytes; ++i)
            length = (length << 8) | p[2 + i];
        header += lengthBytes;
    }
    // Header is known to fit in left, so the subtraction cannot wrap. Adding header to a length
    // near 0xFFFFFFFF could.
    if (length > left - header)
        return false;
    // Two bits of class, one for constructed, five of number: 0x30 is universal, constructed, 16,
    // a SEQUENCE; 0xA0 is context class, constructed, 0.
    out->tagClass = tag >> 6;
    out->constructed = (tag & 0x20) != 0;
    out->number = tag & 0x1F;
    out->content = p + header;
    out->length = length;
    out->element = p;
    out->elementLength = header + length;
    // The cursor moves only here, after every check, and steps over the whole element. Nested
    // elements are read through a second cursor on the content.
    cursor->data = p + header + length;
    cursor->left = left - header - length;
    return true;
}

// Reads the complete element on a copy, so a good tag whose content is cut short fails too, as
// does an empty cursor.
bool DerPeekTag(const DerCursor& cursor, uint32_t* tagClass, bool* constructed, uint32_t* number) {
    DerCursor copy = cursor;
    DerElement element;
    if (!DerReadTlv(&copy, &element))
        return false;
    *tagClass = element.tagClass;
    *constructed = element.constructed;
    *number = element.number;
    return true;
}

// The content cursor points into the same bytes and copies nothing, so the buffer must outlive it.
bool DerReadSequence(DerCursor* cursor, DerCursor* content) {
    DerElement element;
    if (!DerReadUniversal(cursor, DER_TAG_SEQUENCE, true, &element))
        return false;
    *content = {element.content, element.length};
    return true;
}

bool DerReadSet(DerCursor* cursor, DerCursor* content) {
    DerElement element;
    if (!DerReadUniversal(cursor, DER_TAG_SET, true, &element))
        return false;
    *content = {element.content, element.length};
    return true;
}

// An identifier that is not in the table is still a success, with DER_OID_UNKNOWN, so that a
// caller can pass over what it does not know. Only a wrong tag, an empty content or a bad length
// fails.
bool DerReadOid(DerCursor* cursor, uint32_t* id) {
    DerCursor at = *cursor;
    DerElement element;
    if (!DerReadUniversal(&at, DER_TAG_OID, false, &element) || !element.length)
        return false;
    *id = DER_OID_UNKNOWN;
    for (const DerKnownOid& known : DER_KNOWN_OIDS) {
        // The lengths must agree first. DER_OID_ANY_EXT_KEY_USAGE is DER_OID_EXT_KEY_USAGE plus a
        // zero byte, which the zero fill of the shorter entry would otherwise match.
        if (known.bytes == element.length && !std::memcmp(known.encoding, element.content, known.bytes)) {
            *id = known.id;
            break;
        }
    }
    *cursor = at;
    return true;
}

bool DerReadBoolean(DerCursor* cursor, bool* value) {
    DerCursor at = *cursor;
    DerElement element;
    if (!DerReadUniversal(&at, DER_TAG_BOOLEAN, false, &element) || element.length != 1 ||
        (element.content[0] != 0x00 && element.content[0] != 0xFF))
        return false;
    *value = element.content[0] != 0;
    *cursor = at;
    return true;
}

bool DerReadSmallInteger(DerCursor* cursor, int32_t* value) {
    DerCursor at = *cursor;
    DerElement element;
    if (!DerReadUniversal(&at, DER_TAG_INTEGER, false, &element) || !element.length)
        return false;
    const uint8_t* bytes = element.content;
    uint32_t length = element.length;
    const bool negative = (bytes[0] & 0x80) != 0;
    // A sign byte in front of four significant bytes.
    if (length == 5 && bytes[0] == (negative ? 0xFF : 0x00)) {
        ++bytes;
        --length;
        if (((bytes[0] & 0x80) != 0) == negative)
            return false;  // the sign byte was not needed: too long for DER
    }
    if (length > 4)
        return false;
    // Starting from -1 extends the sign: the single byte 0x80 gives -256 | 128 = -128. Starting
    // from 0, the byte 0x7F gives 127.
    int64_t result = negative ? -1 : 0;
    for (uint32_t i = 0; i < length; ++i)
        result = static_cast<int64_t>(static_cast<uint64_t>(result) << 8) | bytes[i];
    // Content of up to four bytes fits. 00 80 00 00 00 passes the sign byte test but is
    // 2147483648, one above INT32_MAX, and is refused here.
    if (result < INT32_MIN || result > INT32_MAX)
        return false;
    *value = static_cast<int32_t>(result);
    *cursor = at;
    return true;
}

bool DerReadBigInteger(DerCursor* cursor, CBigNum* value) {
    DerCursor at = *cursor;
    DerElement element;
    // A set high bit in the first byte means a negative number. A positive one whose top bit is
    // set carries a leading zero byte, which does not change its big-endian value.
    if (!DerReadUniversal(&at, DER_TAG_INTEGER, false, &element) || !element.length || (element.content[0] & 0x80))
        return false;
    BigNumFromBytesBE(value, element.content, element.length);
    *cursor = at;
    return true;
}

bool DerReadOctetString(DerCursor* cursor, DerCursor* content) {
    DerElement element;
    if (!DerReadUniversal(cursor, DER_TAG_OCTET_STRING, false, &element))
        return false;
    *content = {element.content, element.length};
    return true;
}

bool DerReadBitString(DerCursor* cursor, const uint8_t** bits, uint32_t* bitCount) {
    DerCursor at = *cursor;
    DerElement element;
    if (!DerReadUniversal(&at, DER_TAG_BIT_STRING, false, &element) || !element.length)
        return false;
    // The first content byte says how many low bits of the last byte are unused. For 05 A0 the
    // mask is 0x1F, A0 has none of those bits set, and bitCount is 1 * 8 - 5 = 3.
    const uint32_t unused = element.content[0];
    // Content of only the count byte is an empty string, which has no bits to leave unused.
    if (unused > 7 || (element.length == 1 && unused))
        return false;
    if (unused && (element.content[element.length - 1] & ((1u << unused) - 1)))
        return false;
    *bits = element.content + 1;
    *bitCount = (element.length - 1) * 8 - unused;
    *cursor = at;
    return true;
}

// Stricter than DerReadHashAlgorithm: the NULL has to be present, and nothing may follow it.
bool DerReadAlgorithm(DerCursor* cursor, uint32_t* id) {
    DerCursor at = *cursor;
    DerCursor content;
    uint32_t oid;
    DerElement parameters;
    if (!DerReadSequence(&at, &content) || !DerReadOid(&content, &oid) ||
        !DerReadUniversal(&content, DER_TAG_NULL, false, &parameters) || parameters.length || content.left)
        return false;
    // The identifier table also holds names and extensions, such as DER_OID_COMMON_NAME. Those are
    // refused here together with unknown ones.
    switch (oid) {
        case DER_OID_SHA1:
        case DER_OID_SHA256:
        case DER_OID_SHA384:
        case DER_OID_SHA512:
        case DER_OID_RSA_ENCRYPTION:
        case DER_OID_SHA1_WITH_RSA:
        case DER_OID_SHA256_WITH_RSA:
        case DER_OID_SHA384_WITH_RSA:
        case DER_OID_SHA512_WITH_RSA:
            break;
        default:
            return false;
    }
    *id = oid;
    *cursor = at;
    return true;
}

bool DerReadHashAlgorithm(DerCursor* cursor, uint32_t* id) {
    DerCursor at = *cursor;
    DerCursor content;
    uint32_t oid;
    if (!DerReadSequence(&at, &content) || !DerReadOid(&content, &oid))
        return false;
    // An empty rest means absent parameters and is accepted. Whatever is present must be a single
    // NULL without content.
    if (content.left) {
        DerElement parameters;
        if (!DerReadUniversal(&content, DER_TAG_NULL, false, &parameters) || parameters.length || content.left)
            return false;
    }
    if (oid != DER_OID_SHA1 && oid != DER_OID_SHA256 && oid != DER_OID_SHA384 && oid != DER_OID_SHA512)
        return false;
    *id = oid;
    *cursor = at;
    return true;
}

bool DerReadTime(DerCursor* cursor, FileTime* value) {
    DerCursor at = *cursor;
    DerElement element;
    // Either of two tags may stand here, so the element is read without naming one and its tag
    // tested afterwards.
    if (!DerReadTlv(&at, &element) || element.tagClass != DER_CLASS_UNIVERSAL || element.constructed)
        return false;
    const bool generalized = element.number == DER_TAG_GENERALIZED_TIME;
    if (!generalized && element.number != DER_TAG_UTC_TIME)
        return false;
    const uint32_t yearDigits = generalized ? 4 : 2;
    // After the year come ten digits, month to second, and the 'Z': 13 characters for UTCTime, 15
    // for GeneralizedTime. Fractions of a second and zone offsets therefore fail.
    if (element.length != yearDigits + 11 || element.content[element.length - 1] != 'Z')
        return false;
    const uint8_t* text = element.content;
    TimeDesc desc = {};
    if (!DerDigits(text, yearDigits, &desc.year) || !DerDigits(text + yearDigits, 2, &desc.month) ||
        !DerDigits(text + yearDigits + 2, 2, &desc.day) || !DerDigits(text + yearDigits + 4, 2, &desc.hour) ||
        !DerDigits(text + yearDigits + 6, 2, &desc.minute) || !DerDigits(text + yearDigits + 8, 2, &desc.second))
        return false;
    // For "250131235959Z" the year is read as 25 and becomes 2025; 49 gives 2049 and 50 gives
    // 1950.
    if (!generalized)
        desc.year += desc.year < 50 ? 2000 : 1900;
    // A result of 0 is taken as a failed conversion, so *value is written only for a date that
    // converts.
    const FileTime time = TimeDescToFileTime(desc);
    if (!time)
        return false;
    *value = time;
    *cursor = at;
    return true;
}
