#pragma once
// A reader of ASN.1 DER (X.690) for certificates and RSA keys. Each call
// reads from a cursor (pointer, bytes left) and advances it; a call that
// fails leaves the cursor as it was. Lengths take the short form or the long
// form with 1 to 4 length bytes, and every content must fit in what is left.

#include <cstdint>

#include "Core/Platform/Common/Time.h"

class CBigNum;

struct DerCursor {
    const uint8_t* data;
    uint32_t left;
};

enum EDerClass : uint32_t {
    DER_CLASS_UNIVERSAL = 0,
    DER_CLASS_APPLICATION = 1,
    DER_CLASS_CONTEXT = 2,
    DER_CLASS_PRIVATE = 3,
};

enum EDerTag : uint32_t {
    DER_TAG_BOOLEAN = 1,
    DER_TAG_INTEGER = 2,
    DER_TAG_BIT_STRING = 3,
    DER_TAG_OCTET_STRING = 4,
    DER_TAG_NULL = 5,
    DER_TAG_OID = 6,
    DER_TAG_SEQUENCE = 16,
    DER_TAG_SET = 17,
    DER_TAG_UTC_TIME = 23,
    DER_TAG_GENERALIZED_TIME = 24,
};

// The object identifiers the certificate check knows; any other is 0.
enum EDerOid : uint32_t {
    DER_OID_UNKNOWN = 0,
    DER_OID_COMMON_NAME = 1,            // 2.5.4.3
    DER_OID_SHA1 = 2,                   // 1.3.14.3.2.26
    DER_OID_RSA_ENCRYPTION = 3,         // 1.2.840.113549.1.1.1
    DER_OID_SHA1_WITH_RSA = 4,          // 1.2.840.113549.1.1.5
    DER_OID_KEY_USAGE = 5,              // 2.5.29.15
    DER_OID_BASIC_CONSTRAINTS = 6,      // 2.5.29.19
    DER_OID_SUBJECT_ALT_NAME = 7,       // 2.5.29.17
    DER_OID_SHA256_WITH_RSA = 8,        // 1.2.840.113549.1.1.11
    DER_OID_SHA256 = 9,                 // 2.16.840.1.101.3.4.2.1
    DER_OID_EXT_KEY_USAGE = 10,         // 2.5.29.37
    DER_OID_ANY_EXT_KEY_USAGE = 11,     // 2.5.29.37.0
    DER_OID_SERVER_AUTH = 12,           // 1.3.6.1.5.5.7.3.1
    DER_OID_SHA384_WITH_RSA = 13,       // 1.2.840.113549.1.1.12
    DER_OID_SHA512_WITH_RSA = 14,       // 1.2.840.113549.1.1.13
    DER_OID_RSASSA_PSS = 15,            // 1.2.840.113549.1.1.10
    DER_OID_MGF1 = 16,                  // 1.2.840.113549.1.1.8
    DER_OID_SHA384 = 17,                // 2.16.840.1.101.3.4.2.2
    DER_OID_SHA512 = 18,                // 2.16.840.1.101.3.4.2.3
};

struct DerElement {
    uint32_t tagClass;
    bool constructed;
    uint32_t number;
    const uint8_t* content;
    uint32_t length;
    const uint8_t* element;  // from the tag byte
    uint32_t elementLength;
};

bool DerReadTlv(DerCursor* cursor, DerElement* out);
// The next element's tag without reading it.
bool DerPeekTag(const DerCursor& cursor, uint32_t* tagClass, bool* constructed, uint32_t* number);
// The content of a universal SEQUENCE or SET.
bool DerReadSequence(DerCursor* cursor, DerCursor* content);
bool DerReadSet(DerCursor* cursor, DerCursor* content);
bool DerReadOid(DerCursor* cursor, uint32_t* id);
// Only 0x00 and 0xFF are booleans.
bool DerReadBoolean(DerCursor* cursor, bool* value);
// At most 4 significant bytes, sign honoured.
bool DerReadSmallInteger(DerCursor* cursor, int32_t* value);
// Non-negative only.
bool DerReadBigInteger(DerCursor* cursor, CBigNum* value);
bool DerReadOctetString(DerCursor* cursor, DerCursor* content);
// At most 7 unused bits, all zero; *bits points after the count byte.
bool DerReadBitString(DerCursor* cursor, const uint8_t** bits, uint32_t* bitCount);
// SEQUENCE { OID, NULL } and nothing else, with a hash or RSA algorithm.
bool DerReadAlgorithm(DerCursor* cursor, uint32_t* id);
// A hash's AlgorithmIdentifier, whose parameters may be NULL or absent
// (RFC 4055): SHA-1, SHA-256, SHA-384 or SHA-512.
bool DerReadHashAlgorithm(DerCursor* cursor, uint32_t* id);
// UTCTime "YYMMDDHHMMSSZ" (years 50-99 are 19YY) or GeneralizedTime
// "YYYYMMDDHHMMSSZ", as a UTC FileTime; an impossible date is refused.
bool DerReadTime(DerCursor* cursor, FileTime* value);
