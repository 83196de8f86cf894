// Msg::MsgPack, MsgUnpack and the buffer forms of both.

#include "Services/Msg/MsgPack.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Services/Msg/MsgConnInt.h"

namespace {

constexpr const char PACK_FUNCTION[] = "Msg::MsgPack";

bool IsEnd(uint32_t type) { return type == MP_END || type == MP_SRV_END; }

// Types whose wire form is their record slot, byte for byte.
bool IsPlain(uint32_t type) {
    switch (type) {
        case MP_MSGID:
        case MP_BYTE:
        case MP_WORD:
        case MP_QWORD:
        case MP_DWORD:
        case MP_DWORD2:
        case MP_DWORD3:
        case MP_DWORD4:
        case MP_BYTE16:
        case MP_BYTE28:
        case MP_DWORD_RAW:
            return true;
        default:
            return false;
    }
}

template <class T>
T LoadAt(const uint8_t* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <class T>
void StoreAt(uint8_t* p, T value) {
    std::memcpy(p, &value, sizeof value);
}

// ---- Packing ----

// Most fields are a few bytes: copied without a call to the C library, as
// two fixed-size moves that overlap when the size falls between them.
inline void CopySmall(uint8_t* to, const uint8_t* from, size_t bytes) {
    if (bytes > 32) {
        std::memcpy(to, from, bytes);
    } else if (bytes >= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + bytes - 16, from + bytes - 16, 16);
    } else if (bytes >= 8) {
        StoreAt(to, LoadAt<uint64_t>(from));
        StoreAt(to + bytes - 8, LoadAt<uint64_t>(from + bytes - 8));
    } else if (bytes >= 4) {
        StoreAt(to, LoadAt<uint32_t>(from));
        StoreAt(to + bytes - 4, LoadAt<uint32_t>(from + bytes - 4));
    } else if (bytes) {
        to[0] = from[0];
        to[bytes / 2] = from[bytes / 2];
        to[bytes - 1] = from[bytes - 1];
    }
}

class CPackWriter {
public:
    explicit CPackWriter(const MsgPackContext& context) : m_context(context) {}
    ~CPackWriter() { *m_context.packedBytes += m_packed; }
    CPackWriter(const CPackWriter&) = delete;
    CPackWriter& operator=(const CPackWriter&) = delete;

    void Put(const void* data, size_t bytes) {
        if (!bytes)
            return;
        if (MsgConn* conn = m_context.conn) {
            // Bytes that leave the send buffer short of full are copied here;
            // the rest, which may flush it, go through the connection.
            if (bytes < MSG_SEND_BUFFER_BYTES - conn->sendCursor) {
                CopySmall(conn->sendBuffer + conn->sendCursor, static_cast<const uint8_t*>(data), bytes);
                conn->sendCursor += static_cast<uint32_t>(bytes);
            } else
                MsgConnWriteBytes(conn, data, bytes);
        } else {
            m_context.buffer->Append(static_cast<const uint8_t*>(data), static_cast<unsigned>(bytes));
        }
        m_packed += static_cast<uint32_t>(bytes);
    }
    void PutByte(uint8_t value) { Put(&value, 1); }
    void PutPacked(uint32_t value) {
        constexpr uint32_t PACKED_MAX = 5;
        // Written in place when the send buffer stays short of full after it.
        MsgConn* conn = m_context.conn;
        if (conn && PACKED_MAX < MSG_SEND_BUFFER_BYTES - conn->sendCursor) {
            const unsigned bytes = MsgWritePacked(conn->sendBuffer + conn->sendCursor, value);
            conn->sendCursor += bytes;
            m_packed += bytes;
            return;
        }
        uint8_t bytes[PACKED_MAX];
        PutOutOfLine(bytes, MsgWritePacked(bytes, value));
    }

private:
    // Kept out of line where the caller's bytes are a small array of its
    // own, which the inlined copy would read past on paths never taken.
    [[gnu::noinline]] void PutOutOfLine(const void* data, size_t bytes) { Put(data, bytes); }

    const MsgPackContext& m_context;
    uint32_t m_packed = 0;  // added to the context's count when done
};

MsgResult PackFail(const char* code, unsigned line) { return MsgResult::Fail(code, PACK_FUNCTION, __FILE__, line); }

MsgResult PackElements(const MsgFieldDef* elem, const uint8_t* data, uint32_t count, uint32_t elemSize,
                       const MsgPackContext& context, const char* failText) {
    const uint8_t* cursor = data;
    MsgPackContext inner = context;
    inner.cursor = &cursor;
    inner.end = nullptr;
    inner.firstByte = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        cursor = data + static_cast<size_t>(i) * elemSize;
        if (!Msg::MsgPack(elem, inner).IsSuccess())
            return PackFail(failText, __LINE__);
    }
    return MsgResult::Ok();
}

uint32_t BoundedLength(const char16_t* text, uint32_t limit) {
    uint32_t n = 0;
    if (text) {
        while (n < limit && text[n])
            ++n;
    }
    return n;
}

// Narrow texts run to a hundred characters and more: the C library's
// search reads them a vector at a time.
uint32_t BoundedLength(const char* text, uint32_t limit) {
    return text ? static_cast<uint32_t>(strnlen(text, limit)) : 0;
}

MsgResult PackString(const MsgFieldDef* def, const uint8_t* slot, CPackWriter& out) {
    if (def->fieldType == MP_STRING) {
        const auto* text = LoadAt<const char16_t*>(slot);
        const uint32_t count = BoundedLength(text, def->param);
        if (count + 1 > def->param)
            return PackFail("MP_STRING too long", __LINE__);
        // The units and the terminator go out little-endian: as they stand
        // on a little-endian host, otherwise a run of them at a time.
        if constexpr (std::endian::native == std::endian::little) {
            // The search stopped short of the limit, on the terminator.
            if (text) {
                out.Put(text, 2 * size_t{count} + 2);
            } else {
                const uint8_t terminator[2] = {};
                out.Put(terminator, sizeof terminator);
            }
            return MsgResult::Ok();
        }
        constexpr uint32_t RUN_UNITS = 64;
        uint8_t run[2 * RUN_UNITS];
        uint32_t used = 0;
        for (uint32_t i = 0; i <= count; ++i) {
            const char16_t unit = i < count ? text[i] : u'\0';
            run[used++] = static_cast<uint8_t>(unit);
            run[used++] = static_cast<uint8_t>(unit >> 8);
            if (used == sizeof run) {
                out.Put(run, used);
                used = 0;
            }
        }
        out.Put(run, used);
        return MsgResult::Ok();
    }
    const auto* text = LoadAt<const char*>(slot);
    const uint32_t count = BoundedLength(text, def->param);
    if (count + 1 > def->param)
        return PackFail("MP_CSTRING too long", __LINE__);
    if (text) {
        out.Put(text, size_t{count} + 1);  // with its terminator, as above
    } else {
        out.PutByte(0);
    }
    return MsgResult::Ok();
}

MsgResult PackBuffer(const MsgFieldDef* def, const uint8_t* slot, const MsgPackContext& context, CPackWriter& out) {
    const bool large = def->fieldType == MP_BUFFER_VAR_LARGE;
    const uint32_t length = large ? LoadAt<uint16_t>(slot) : slot[0];
    const auto* data = LoadAt<const uint8_t*>(slot + (large ? 2 : 1));
    if (length > (def->param & MSG_PARAM_LENGTH_MASK))
        return PackFail(large ? "MP_BUFFER_VAR_LARGE" : "MP_BUFFER_VAR_SMALL", __LINE__);
    if (large) {
        const uint8_t bytes[2] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
        out.Put(bytes, 2);
    } else
        out.PutByte(static_cast<uint8_t>(length));
    if (context.firstByte) {
        *context.firstByte = -1;
        if (data && length && (def->param & MSG_PARAM_REPORT_FIRST_BYTE))
            *context.firstByte = data[0];
    }
    if (length)
        out.Put(data, length);
    return MsgResult::Ok();
}

MsgResult PackArray(const MsgFieldDef* def, const uint8_t* slot, const MsgPackContext& context, CPackWriter& out) {
    const MsgFieldDef* elem = def->refTypeDef;
    const uint32_t elemSize = def->defSize;
    switch (def->fieldType) {
        case MP_OPTIONAL: {
            const auto* data = LoadAt<const uint8_t*>(slot);
            out.PutByte(data ? 1 : 0);
            return data ? PackElements(elem, data, 1, elemSize, context, "MP_OPTIONAL") : MsgResult::Ok();
        }
        case MP_ARRAY_FIXED:
            return PackElements(elem, LoadAt<const uint8_t*>(slot), def->param, elemSize, context, "MP_ARRAY_FIXED");
        case MP_ARRAY_VAR_SMALL: {
            const uint32_t count = slot[0];
            if (count > def->param)
                return PackFail("MP_ARRAY_VAR_SMALL", __LINE__);
            out.PutByte(static_cast<uint8_t>(count));
            return PackElements(elem, LoadAt<const uint8_t*>(slot + 1), count, elemSize, context,
                                "MP_ARRAY_VAR_SMALL");
        }
        default: {
            const uint32_t count = LoadAt<uint16_t>(slot);
            if (count > def->param)
                return PackFail("MP_ARRAY_VAR_LARGE", __LINE__);
            const uint8_t bytes[2] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
            out.Put(bytes, 2);
            return PackElements(elem, LoadAt<const uint8_t*>(slot + 2), count, elemSize, context,
                                "MP_ARRAY_VAR_LARGE");
        }
    }
}

MsgResult PackField(const MsgFieldDef* def, const uint8_t* slot, const MsgPackContext& context, CPackWriter& out) {
    const uint32_t type = def->fieldType;
    if (IsPlain(type)) {
        out.Put(slot, MSG_SLOT_SIZES[type]);
        return MsgResult::Ok();
    }
    switch (type) {
        case MP_DWORD_PACKED:
            out.PutPacked(LoadAt<uint32_t>(slot));
            return MsgResult::Ok();
        case MP_DWORD3_PACKED: {
            out.Put(slot, 12);
            const uint32_t fourth = LoadAt<uint32_t>(slot + 12);
            // The fourth word travels only when its bit 30 marks it as used.
            out.PutPacked((fourth & 0x40000000u) ? fourth : 0);
            return MsgResult::Ok();
        }
        case MP_STRING:
        case MP_CSTRING:
            return PackString(def, slot, out);
        case MP_OPTIONAL:
        case MP_ARRAY_FIXED:
        case MP_ARRAY_VAR_SMALL:
        case MP_ARRAY_VAR_LARGE:
            return PackArray(def, slot, context, out);
        case MP_BUFFER_FIXED:
            out.Put(LoadAt<const uint8_t*>(slot), def->param);
            return MsgResult::Ok();
        case MP_BUFFER_VAR_SMALL:
        case MP_BUFFER_VAR_LARGE:
            return PackBuffer(def, slot, context, out);
        case MP_SRV_ALIGN:
            return PackFail("MP_SRV_ALIGN", __LINE__);
        default:
            ASSERT_NO_VALID_CASE(type);
            return PackFail("invalid field type", __LINE__);
    }
}

// ---- Unpacking ----

enum UnpackStatus { UNPACK_DONE, UNPACK_INCOMPLETE, UNPACK_INVALID };

class CUnpacker {
public:
    CUnpacker(const uint8_t* source, const uint8_t* sourceEnd, MsgBlockHeap* heap)
        : m_src(source), m_end(sourceEnd), m_heap(heap) {}

    UnpackStatus Run(const MsgFieldDef* def, uint8_t* target, const uint8_t* targetEnd, int* firstByte);
    const uint8_t* Position() const { return m_src; }

private:
    size_t Left() const { return static_cast<size_t>(m_end - m_src); }
    UnpackStatus Field(const MsgFieldDef* def, uint8_t* slot, int* firstByte);
    UnpackStatus Packed(uint8_t* slot);
    UnpackStatus String(const MsgFieldDef* def, uint8_t* slot);
    UnpackStatus Elements(const MsgFieldDef* def, uint32_t count, uint8_t** out);
    UnpackStatus Array(const MsgFieldDef* def, uint8_t* slot);
    UnpackStatus Buffer(const MsgFieldDef* def, uint8_t* slot, int* firstByte);
    uint8_t* Allocate(size_t bytes) { return static_cast<uint8_t*>(m_heap->Alloc(bytes)); }

    const uint8_t* m_src;
    const uint8_t* m_end;
    MsgBlockHeap* m_heap;
};

UnpackStatus CUnpacker::Run(const MsgFieldDef* def, uint8_t* target, const uint8_t* targetEnd, int* firstByte) {
    for (; !IsEnd(def->fieldType); ++def) {
        const uint32_t type = def->fieldType;
        if (!DATA_CHECK_OK(type < MP_FIELD_TYPES && type != MP_SRV_ALIGN, "message: field type %u cannot be read",
                           type))
            return UNPACK_INVALID;
        const uint32_t slot = MsgFieldGetSlotSize(type);
        if (IsPlain(type) && Left() < slot)
            return UNPACK_INCOMPLETE;
        if (slot > static_cast<size_t>(targetEnd - target)) {
            LogPrintfA(LOG_ERROR, "MsgUnpack: target buffer overflow");
            return UNPACK_INVALID;
        }
        const UnpackStatus status = Field(def, target, firstByte);
        if (status != UNPACK_DONE)
            return status;
        target += slot;
    }
    return UNPACK_DONE;
}

UnpackStatus CUnpacker::Field(const MsgFieldDef* def, uint8_t* slot, int* firstByte) {
    const uint32_t type = def->fieldType;
    if (IsPlain(type)) {
        const uint32_t bytes = MsgFieldGetSlotSize(type);
        std::memcpy(slot, m_src, bytes);
        m_src += bytes;
        return UNPACK_DONE;
    }
    switch (type) {
        case MP_DWORD_PACKED:
            return Packed(slot);
        case MP_DWORD3_PACKED:
            if (Left() < 12)
                return UNPACK_INCOMPLETE;
            std::memcpy(slot, m_src, 12);
            m_src += 12;
            return Packed(slot + 12);
        case MP_STRING:
        case MP_CSTRING:
            return String(def, slot);
        case MP_OPTIONAL:
        case MP_ARRAY_FIXED:
        case MP_ARRAY_VAR_SMALL:
        case MP_ARRAY_VAR_LARGE:
            return Array(def, slot);
        default:
            return Buffer(def, slot, firstByte);
    }
}

UnpackStatus CUnpacker::Packed(uint8_t* slot) {
    uint32_t value;
    const int used = MsgReadPacked(m_src, m_end, &value);
    if (used == 0)
        return UNPACK_INCOMPLETE;
    if (!DATA_CHECK_OK(used > 0, "message: packed integer longer than five bytes"))
        return UNPACK_INVALID;
    StoreAt(slot, value);
    m_src += used;
    return UNPACK_DONE;
}

UnpackStatus CUnpacker::String(const MsgFieldDef* def, uint8_t* slot) {
    const bool wide = def->fieldType == MP_STRING;
    const size_t unit = wide ? 2 : 1;
    // The terminator is looked for within the field's limit only: a string
    // that runs past it is invalid however many bytes follow.
    const size_t available = Left() / unit;
    const size_t limit = available < def->param ? available : def->param;
    size_t chars = 0;
    while (chars < limit && (wide ? (m_src[2 * chars] | m_src[2 * chars + 1]) : m_src[chars]))
        ++chars;
    if (chars == limit) {
        if (available < def->param)
            return UNPACK_INCOMPLETE;
        (void)DATA_CHECK_OK(false, "message: string without terminator within %u characters", def->param);
        return UNPACK_INVALID;
    }
    const size_t bytes = (chars + 1) * unit;
    const uint8_t* text = m_src;
    if (wide && (reinterpret_cast<uintptr_t>(text) & 1)) {
        uint8_t* copy = Allocate(bytes);
        std::memcpy(copy, text, bytes);
        text = copy;
    }
    StoreAt(slot, text);
    m_src += bytes;
    return UNPACK_DONE;
}

UnpackStatus CUnpacker::Elements(const MsgFieldDef* def, uint32_t count, uint8_t** out) {
    const uint32_t elemSize = def->defSize;
    if (!DATA_CHECK_OK(elemSize, "message: element definition without size"))
        return UNPACK_INVALID;
    *out = nullptr;
    if (!count)
        return UNPACK_DONE;
    uint8_t* elements = Allocate(size_t{count} * elemSize);
    if (!elements)
        return UNPACK_INVALID;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* target = elements + size_t{i} * elemSize;
        const UnpackStatus status = Run(def->refTypeDef, target, target + elemSize, nullptr);
        if (status != UNPACK_DONE)
            return status;
    }
    *out = elements;
    return UNPACK_DONE;
}

UnpackStatus CUnpacker::Array(const MsgFieldDef* def, uint8_t* slot) {
    uint8_t* elements = nullptr;
    UnpackStatus status;
    switch (def->fieldType) {
        case MP_OPTIONAL:
            if (Left() < 1)
                return UNPACK_INCOMPLETE;
            status = *m_src++ ? Elements(def, 1, &elements) : UNPACK_DONE;
            if (status == UNPACK_DONE)
                StoreAt(slot, elements);
            return status;
        case MP_ARRAY_FIXED:
            status = Elements(def, def->param, &elements);
            if (status == UNPACK_DONE)
                StoreAt(slot, elements);
            return status;
        default: {
            const bool large = def->fieldType == MP_ARRAY_VAR_LARGE;
            const size_t countBytes = large ? 2 : 1;
            if (Left() < countBytes)
                return UNPACK_INCOMPLETE;
            const uint32_t count = large ? LoadAt<uint16_t>(m_src) : m_src[0];
            if (!DATA_CHECK_OK(count <= def->param, "message: %u array elements, at most %u", count, def->param))
                return UNPACK_INVALID;
            m_src += countBytes;
            status = Elements(def, count, &elements);
            if (status != UNPACK_DONE)
                return status;
            if (large)
                StoreAt(slot, static_cast<uint16_t>(count));
            else
                slot[0] = static_cast<uint8_t>(count);
            StoreAt(slot + countBytes, elements);
            return UNPACK_DONE;
        }
    }
}

UnpackStatus CUnpacker::Buffer(const MsgFieldDef* def, uint8_t* slot, int* firstByte) {
    uint32_t length;
    size_t lengthBytes = 0;
    if (def->fieldType == MP_BUFFER_FIXED) {
        length = def->param;
    } else {
        lengthBytes = def->fieldType == MP_BUFFER_VAR_LARGE ? 2 : 1;
        if (Left() < lengthBytes)
            return UNPACK_INCOMPLETE;
        length = lengthBytes == 2 ? LoadAt<uint16_t>(m_src) : m_src[0];
        if (!DATA_CHECK_OK(length <= (def->param & MSG_PARAM_LENGTH_MASK), "message: buffer of %u bytes, at most %u",
                           length, def->param & MSG_PARAM_LENGTH_MASK))
            return UNPACK_INVALID;
    }
    if (Left() < lengthBytes + length)
        return UNPACK_INCOMPLETE;
    m_src += lengthBytes;
    uint8_t* data = nullptr;
    if (length) {
        data = Allocate(length);
        if (!data)
            return UNPACK_INVALID;
        std::memcpy(data, m_src, length);
        m_src += length;
    }
    if (firstByte && lengthBytes) {
        *firstByte = -1;
        if (length && (def->param & MSG_PARAM_REPORT_FIRST_BYTE))
            *firstByte = data[0];
    }
    if (lengthBytes == 2)
        StoreAt(slot, static_cast<uint16_t>(length));
    else if (lengthBytes == 1)
        slot[0] = static_cast<uint8_t>(length);
    StoreAt(slot + lengthBytes, static_cast<const uint8_t*>(data));
    return UNPACK_DONE;
}

// ---- Buffer forms ----

struct BufferArena {
    TArray<uint8_t>* buffer;
};

// Takes room from the reserved buffer without ever moving it, so that
// pointers into it stay valid.
void* BufferArenaAlloc(void* owner, size_t bytes) {
    TArray<uint8_t>* buffer = static_cast<BufferArena*>(owner)->buffer;
    const size_t at = (buffer->Count() + 7u) & ~size_t{7};
    if (at + bytes > buffer->Alloc())
        return nullptr;
    buffer->SetCount(static_cast<unsigned>(at + bytes));
    return buffer->Data() + at;
}

}  // namespace

unsigned MsgWritePacked(uint8_t* out, uint32_t value) {
    unsigned n = 0;
    while (value >= 0x80) {
        out[n++] = static_cast<uint8_t>(value | 0x80);
        value >>= 7;
    }
    out[n++] = static_cast<uint8_t>(value);
    return n;
}

int MsgReadPacked(const uint8_t* source, const uint8_t* sourceEnd, uint32_t* value) {
    int n = 0;
    while (true) {
        if (source + n >= sourceEnd)
            return 0;
        if (!(source[n] & 0x80))
            break;
        if (++n == 5)
            return -1;
    }
    // Rebuilt from the last byte back; bits past 32 are lost.
    uint32_t result = 0;
    for (int i = n; i >= 0; --i)
        result = (result << 7) | (source[i] & 0x7F);
    *value = result;
    return n + 1;
}

MsgResult Msg::MsgPack(const MsgFieldDef* def, const MsgPackContext& context) {
    ASSERT(def);
    ASSERT(!context.conn != !context.buffer);
    CPackWriter out(context);
    // The record cursor is kept here and stored back on the way out.
    const uint8_t* cursor = *context.cursor;
    MsgResult result = MsgResult::Ok();
    for (;; ++def) {
        const uint32_t type = def->fieldType;
        const uint32_t slot = type < MP_FIELD_TYPES ? MSG_SLOT_SIZES[type] : 0;
        if (context.end && cursor + slot > context.end) {
            result = PackFail("Bad size", __LINE__);
            break;
        }
        if (type == MP_END)
            break;
        if (type == MP_SRV_END) {
            if (context.conn)
                result = PackFail("MP_SRV_END", __LINE__);
            else {
                while (context.buffer->Count() % 4)
                    out.PutByte(0);
            }
            break;
        }
        // The common fields, which cannot fail, go straight out, a run of
        // them at a time.
        if (IsPlain(type)) {
            uint32_t run = slot;
            while (IsPlain(def[1].fieldType) &&
                   (!context.end || cursor + run + MSG_SLOT_SIZES[def[1].fieldType] <= context.end)) {
                ++def;
                run += MSG_SLOT_SIZES[def->fieldType];
            }
            out.Put(cursor, run);
            cursor += run;
            continue;
        }
        if (type == MP_DWORD_PACKED)
            out.PutPacked(LoadAt<uint32_t>(cursor));
        else {
            result = PackField(def, cursor, context, out);
            if (!result.IsSuccess())
                break;
        }
        cursor += slot;
    }
    *context.cursor = cursor;
    return result;
}

uint32_t Msg::MsgPackInPlace(MsgConn* conn, const MsgFieldDef* def, const uint8_t* record, const uint8_t* end) {
    if constexpr (std::endian::native != std::endian::little)
        return 0;
    uint8_t* const start = conn->sendBuffer + conn->sendCursor;
    uint8_t* const limit = conn->sendBuffer + MSG_SEND_BUFFER_BYTES - 1;
    uint8_t* at = start;
    const uint8_t* from = record;
    for (;; ++def) {
        const uint32_t type = def->fieldType;
        if (type == MP_END)
            break;
        if (type >= MP_FIELD_TYPES)
            return 0;
        const uint32_t slot = MSG_SLOT_SIZES[type];
        if (end && from + slot > end)
            return 0;
        const size_t room = static_cast<size_t>(limit - at);
        if (IsPlain(type)) {
            if (slot > room)
                return 0;
            CopySmall(at, from, slot);
            at += slot;
        } else if (type == MP_DWORD_PACKED) {
            if (room < 5)
                return 0;
            at += MsgWritePacked(at, LoadAt<uint32_t>(from));
        } else if (type == MP_DWORD3_PACKED) {
            if (room < 12 + 5)
                return 0;
            CopySmall(at, from, 12);
            const uint32_t fourth = LoadAt<uint32_t>(from + 12);
            // The fourth word travels only when its bit 30 marks it as used.
            at += 12 + MsgWritePacked(at + 12, (fourth & 0x40000000u) ? fourth : 0);
        } else if (type == MP_STRING) {
            // Units up to and with the terminator are copied as the text is
            // scanned; a terminator past param units, or past the room left,
            // is the general path's to judge.
            const auto* text = LoadAt<const char16_t*>(from);
            const uint32_t bound = std::min<size_t>(def->param, room / 2);
            uint32_t n = 0;
            if (text) {
                for (; n < bound; ++n) {
                    const char16_t unit = text[n];
                    StoreAt(at + 2 * n, unit);
                    if (!unit)
                        break;
                }
                if (n == bound)
                    return 0;
            } else if (bound)
                StoreAt(at, char16_t{0});
            else
                return 0;
            at += 2 * (size_t{n} + 1);
        } else if (type == MP_CSTRING) {
            const auto* text = LoadAt<const char*>(from);
            const uint32_t bound = std::min<size_t>(def->param, room);
            uint32_t n = 0;
            if (text) {
                for (; n < bound; ++n) {
                    const char unit = text[n];
                    at[n] = static_cast<uint8_t>(unit);
                    if (!unit)
                        break;
                }
                if (n == bound)
                    return 0;
            } else if (bound)
                at[0] = 0;
            else
                return 0;
            at += size_t{n} + 1;
        } else
            return 0;
        from += slot;
    }
    conn->sendCursor += static_cast<uint32_t>(at - start);
    return static_cast<uint32_t>(at - start);
}

void* MsgUnpack(const MsgFieldDef* def, const uint8_t** source, const uint8_t* sourceEnd, uint8_t* target,
                const uint8_t* targetEnd, MsgBlockHeap* heap, bool* invalid, int* firstByte) {
    ASSERT(def && source && invalid && heap);
    *invalid = false;
    if (!targetEnd) {
        LogPrintfA(LOG_ERROR, "MsgUnpack: targetTerm cannot be NULL");
        *invalid = true;
        return nullptr;
    }
    if (firstByte)
        *firstByte = -1;
    CUnpacker unpacker(*source, sourceEnd, heap);
    switch (unpacker.Run(def, target, targetEnd, firstByte)) {
        case UNPACK_DONE:
            *source = unpacker.Position();
            return target;
        case UNPACK_INVALID:
            *invalid = true;
            return nullptr;
        default:
            return nullptr;
    }
}

const uint8_t* MsgPackToBuffer(TArray<uint8_t>* buffer, MsgFieldDef* def, uint32_t recordBytes, const void* record,
                               uint32_t* packedBytes) {
    if (packedBytes)
        *packedBytes = 0;
    if (!def || !packedBytes || def[0].fieldType != MP_MSGID)
        return nullptr;
    ASSERT(buffer && record);
    MsgDefCacheSizes(def);
    buffer->Clear();
    buffer->GrowFor(def[0].maxSize);
    const auto* cursor = static_cast<const uint8_t*>(record);
    uint32_t count = 0;
    const MsgPackContext context = {nullptr, buffer, &cursor, cursor + recordBytes, &count, nullptr};
    if (!Msg::MsgPack(def, context).IsSuccess())
        return nullptr;
    if (count > MAX_WORD) {
        buffer->Free();
        return nullptr;
    }
    *packedBytes = count;
    return buffer->Data();
}

const void* MsgUnpackFromBuffer(TArray<uint8_t>* buffer, MsgFieldDef* def, uint32_t packedBytes,
                                const void* packed) {
    ASSERT(buffer && def);
    ASSERT(def[0].fieldType == MP_MSGID);
    MsgDefCacheSizes(def);
    buffer->Clear();
    // Record, element records and odd-address string copies: out-of-line
    // records are at most twice their wire size with 8-byte pointers.
    buffer->GrowFor(def[0].defSize + 3 * def[0].maxSize + 64);
    BufferArena arena = {buffer};
    MsgBlockHeap heap;
    heap.SetOutside(&BufferArenaAlloc, &arena);
    auto* record = static_cast<uint8_t*>(BufferArenaAlloc(&arena, def[0].defSize));
    if (!record)
        return nullptr;
    const auto* source = static_cast<const uint8_t*>(packed);
    bool invalid = false;
    void* result = MsgUnpack(def, &source, source + packedBytes, record, record + def[0].defSize, &heap, &invalid,
                             nullptr);
    // Element records and string copies make a record larger than its wire
    // form: a peer's message may unpack past what callers of this buffer take.
    DATA_CHECK(buffer->Count() < 64 * 1024, nullptr, "MsgUnpackFromBuffer: message %u unpacks to %u bytes",
               static_cast<unsigned>(def[0].param), buffer->Count());
    return result ? buffer->Data() : nullptr;
}

// ---- Block heap ----

void* MsgBlockHeap::Alloc(size_t bytes) {
    if (m_outside)
        return m_outside(m_outsideOwner, bytes);
    bytes = (bytes + 7) & ~size_t{7};
    if (m_current && m_current->capacity - m_current->used >= bytes) {
        void* p = m_current->Data() + m_current->used;
        m_current->used += bytes;
        return p;
    }
    // The smallest free block that is large enough: a heap that serves
    // records of varying sizes reuses what it has instead of growing at every
    // reset.
    Block** best = nullptr;
    for (Block** link = &m_free; *link; link = &(*link)->next) {
        if ((*link)->capacity >= bytes && (!best || (*link)->capacity < (*best)->capacity))
            best = link;
    }
    Block* block = best ? *best : nullptr;
    if (block) {
        ASSERT(!block->used);
        *best = block->next;
    } else {
        const size_t capacity = bytes > m_blockBytes ? bytes : m_blockBytes;
        block = static_cast<Block*>(MEM_ALLOC(sizeof(Block) + capacity, MemCategoryGetMsg()));
        block->capacity = capacity;
        block->used = 0;
    }
    block->next = m_used;
    m_used = block;
    m_current = block;
    block->used = bytes;
    return block->Data();
}

void MsgBlockHeap::Reset() {
    while (Block* block = m_used) {
        m_used = block->next;
        block->used = 0;
        block->next = m_free;
        m_free = block;
    }
    m_current = nullptr;
}

void MsgBlockHeap::Rewind(const Mark& mark) {
    // Blocks taken after the mark lie in front of its block.
    while (m_used && m_used != mark.block) {
        Block* block = m_used;
        m_used = block->next;
        block->used = 0;
        block->next = m_free;
        m_free = block;
    }
    m_current = m_used;
    if (m_used)
        m_used->used = mark.used;
}

void MsgBlockHeap::Free() {
    Reset();
    while (Block* block = m_free) {
        m_free = block->next;
        MEM_FREE(block);
    }
}
