#pragma once
// The text store's data object: a stretch of an edit box's text handed to a
// text service as a data object with one format, the text as UTF-16 in one
// memory block. This platform has no system data-object interface; the
// object keeps that interface's shape (slot order, result codes, reference
// counting) so that the text store's callers look alike everywhere. One
// thread only: the count is not interlocked.

#include <cstdint>

using ImeResult = uint32_t;
constexpr ImeResult IME_S_OK = 0;
constexpr ImeResult IME_E_NOTIMPL = 0x80004001u;
constexpr ImeResult IME_E_NOINTERFACE = 0x80004002u;
constexpr ImeResult IME_E_OUTOFMEMORY = 0x8007000Eu;
constexpr ImeResult IME_DV_E_TYMED = 0x80040069u;
constexpr ImeResult IME_DV_E_DVASPECT = 0x8004006Bu;
constexpr ImeResult IME_DV_E_FORMATETC = 0x80040064u;

constexpr uint16_t IME_CF_TEXT = 1;
constexpr uint16_t IME_CF_UNICODETEXT = 13;
constexpr uint32_t IME_DVASPECT_CONTENT = 1;
constexpr uint32_t IME_DVASPECT_THUMBNAIL = 2;
constexpr uint32_t IME_TYMED_HGLOBAL = 1;
constexpr uint32_t IME_TYMED_ISTREAM = 4;

struct ImeGuid {
    uint32_t words[4];
    bool operator==(const ImeGuid&) const = default;
};
// The identities of the two interfaces the object answers for.
extern const ImeGuid IME_IID_IUNKNOWN;
extern const ImeGuid IME_IID_IDATAOBJECT;

struct ImeFormatEtc {
    uint16_t format;
    void* targetDevice;
    uint32_t aspect;
    int32_t index;
    uint32_t tymed;
};
// A storage medium: a memory block the receiver owns (freed with
// ImeGlobalFree).
struct ImeStgMedium {
    uint32_t tymed;
    void* global;
    void* releaseOwner;
};

// The data-object interface, in its slot order.
class IImeDataObject {
public:
    virtual ImeResult QueryInterface(const ImeGuid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual ImeResult GetData(const ImeFormatEtc* format, ImeStgMedium* medium) = 0;
    virtual ImeResult GetDataHere(const ImeFormatEtc* format, ImeStgMedium* medium) = 0;
    virtual ImeResult QueryGetData(const ImeFormatEtc* format) = 0;
    virtual ImeResult GetCanonicalFormatEtc(const ImeFormatEtc* in, ImeFormatEtc* out) = 0;
    virtual ImeResult SetData(const ImeFormatEtc* format, ImeStgMedium* medium, int32_t release) = 0;
    virtual ImeResult EnumFormatEtc(uint32_t direction, void** out) = 0;
    virtual ImeResult DAdvise(const ImeFormatEtc* format, uint32_t flags, void* sink, uint32_t* connection) = 0;
    virtual ImeResult DUnadvise(uint32_t connection) = 0;
    virtual ImeResult EnumDAdvise(void** out) = 0;

protected:
    ~IImeDataObject() = default;
};

// Makes the object for count characters of text (null or empty: no text
// block); the receiver holds the only reference.
ImeResult ImeTextDataObjectCreate(const char16_t* text, uint32_t count, IImeDataObject** out);
// Memory blocks of the objects and of what GetData hands out.
void ImeGlobalFree(void* block);
// Text blocks alive now (tests).
uint32_t ImeTextDataObjectGetBlockCount();
