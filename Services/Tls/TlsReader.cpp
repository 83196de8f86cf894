// The presentation language's reader and writer.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Services/Tls/TlsRecord.h"

// Gives the width of a vector's length prefix from the largest length it may hold: 255 needs one
// byte, 256 needs two. Reader and writer both size their prefixes with it, so they must be given
// the same maximum for the same field. The reader walks borrowed bytes and remembers its first
// failure, while the writer appends to its own array and fills in the prefixes as vectors close.
unsigned TlsVectorLengthBytes(uint32_t max) {
    if (max <= 0xFF)
        return 1;
    if (max <= 0xFFFF)
        return 2;
    if (max <= 0xFFFFFF)
        return 3;
    return 4;
}

TlsReader::TlsReader(const void* data, unsigned size)
    : m_data(static_cast<const uint8_t*>(data)), m_size(size), m_error(!data || !size) {}

void TlsReader::Rewind() {
    m_position = 0;
    m_error = !m_data || !m_size;
}

// The error is sticky: after one failed read, later ones return null too, until Rewind. Callers
// can thus read several fields and check once. Comparing with the bytes left, rather than adding n
// to the position, keeps a huge n from wrapping.
const uint8_t* TlsReader::ReadBytes(unsigned n) {
    if (m_error || n > m_size - m_position) {
        m_error = true;
        return nullptr;
    }
    const uint8_t* at = m_data + m_position;
    m_position += n;
    return at;
}

uint8_t TlsReader::ReadU8() {
    const uint8_t* p = ReadBytes(1);
    return p ? p[0] : 0;
}

uint16_t TlsReader::ReadU16() {
    const uint8_t* p = ReadBytes(2);
    return p ? BytesLoadBe16(p) : 0;
}

uint32_t TlsReader::ReadU24() {
    const uint8_t* p = ReadBytes(3);
    return p ? (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2] : 0;
}

uint32_t TlsReader::ReadU32() {
    const uint8_t* p = ReadBytes(4);
    return p ? BytesLoadBe32(p) : 0;
}

TlsReader TlsReader::ReadVector(uint32_t max) {
    uint32_t length = 0;
    switch (TlsVectorLengthBytes(max)) {
        case 1:
            length = ReadU8();
            break;
        case 2:
            length = ReadU16();
            break;
        case 3:
            length = ReadU24();
            break;
        default:
            length = ReadU32();
            break;
    }
    // If the prefix itself could not be read, length is 0 but the error flag still makes this
    // return null.
    const uint8_t* bytes = ReadBytes(length);
    return bytes ? TlsReader(bytes, length) : TlsReader();
}

void TlsWriter::WriteU8(uint8_t value) { m_bytes.Add(value); }

void TlsWriter::WriteU16(uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    WriteBytes(bytes, 2);
}

void TlsWriter::WriteU24(uint32_t value) {
    ASSERT(value <= 0xFFFFFF);
    const uint8_t bytes[3] = {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value)};
    WriteBytes(bytes, 3);
}

void TlsWriter::WriteU32(uint32_t value) {
    uint8_t bytes[4];
    BytesStoreBe32(bytes, value);
    WriteBytes(bytes, 4);
}

void TlsWriter::WriteBytes(const void* data, unsigned bytes) {
    if (!bytes)
        return;
    ASSERT(data);
    const unsigned at = m_bytes.Count();
    m_bytes.SetCount(at + bytes);
    std::memcpy(m_bytes.Data() + at, data, bytes);
}

void TlsWriter::OpenVector(uint32_t max) {
    // Keeps an offset, not a pointer, since the array may move as it grows. The zero bytes that
    // follow hold the prefix's place.
    m_vectorStack.Add({m_bytes.Count(), max});
    const unsigned lengthBytes = TlsVectorLengthBytes(max);
    for (unsigned i = 0; i < lengthBytes; ++i)
        m_bytes.Add(0);
}

// Closes the innermost open vector and writes its length, high byte first. With a two-byte prefix
// at offset 10 and 17 bytes in all, the length is 17 - 10 - 2 = 5, stored as 0, 5.
void TlsWriter::CloseVector() {
    ASSERTMSG(m_vectorStack.Count(), "m_vectorStack.Count()");
    const Vector vector = m_vectorStack.Pop();
    const unsigned lengthBytes = TlsVectorLengthBytes(vector.max);
    const uint32_t length = m_bytes.Count() - vector.start - lengthBytes;
    ASSERTMSG(length <= vector.max, "length <= vector.max");
    uint8_t* at = m_bytes.Data() + vector.start;
    for (unsigned i = 0; i < lengthBytes; ++i)
        at[i] = static_cast<uint8_t>(length >> (8 * (lengthBytes - 1 - i)));
}

void TlsWriter::Clear() {
    ASSERTMSG(!m_vectorStack.Count(), "!m_vectorStack.Count()");
    m_bytes.Clear();
}
