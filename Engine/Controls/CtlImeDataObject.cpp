// The text store's data object with its one text format.

#include "Engine/Controls/CtlImeDataObject.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/include/CoreMem.h"

// Wraps a private copy of some text in a reference-counted object that offers it in a single
// format. Creation copies the text into a block the object owns; GetData makes a further copy for
// the receiver, while GetDataHere fills a block the caller brings. Blocks made here go back
// through ImeGlobalFree, because allocation and release share one live count.
const ImeGuid IME_IID_IUNKNOWN{{0x00000000u, 0x00000000u, 0x000000C0u, 0x46000000u}};
const ImeGuid IME_IID_IDATAOBJECT{{0x0000010Eu, 0x00000000u, 0x000000C0u, 0x46000000u}};

namespace {

uint32_t s_blocks;

// A block of count characters and a terminator.
char16_t* NewBlock(const char16_t* text, uint32_t count) {
    // One extra unit holds the terminator, so 3 characters take 8 bytes. The source needs no
    // terminator of its own, which lets a stretch be cut from the middle of a longer text.
    auto* block = static_cast<char16_t*>(MEM_ALLOC((count + 1) * sizeof(char16_t), MemCategoryGetEngine()));
    if (!block)
        return nullptr;
    MemCopy(block, text, count * sizeof(char16_t));
    block[count] = 0;
    // Counted only once the allocation has succeeded, so a failed one needs no undoing.
    ++s_blocks;
    return block;
}

class CImeTextDataObject final : public IImeDataObject {
public:
    ImeResult QueryInterface(const ImeGuid& iid, void** out) override {
        *out = nullptr;
        if (!(iid == IME_IID_IUNKNOWN) && !(iid == IME_IID_IDATAOBJECT))
            return IME_E_NOINTERFACE;
        *out = static_cast<IImeDataObject*>(this);
        // The pointer handed out carries its own reference, which the caller must release.
        AddRef();
        return IME_S_OK;
    }
    uint32_t AddRef() override { return ++m_refs; }
    // The last release frees the text block before the object itself. It returns a literal 0
    // because the count is gone with the object by then.
    uint32_t Release() override {
        ASSERTMSG(m_refs, "m_refCount");
        if (--m_refs)
            return m_refs;
        if (m_text) {
            ImeGlobalFree(m_text);
            m_text = nullptr;
        }
        MemDelete(this);
        return 0;
    }
    ImeResult GetData(const ImeFormatEtc* format, ImeStgMedium* medium) override {
        const ImeResult ok = Check(format);
        if (ok != IME_S_OK)
            return ok;
        // The receiver owns a block of its own.
        const uint32_t count = m_text ? m_count : 0;
        // An object without text still yields a valid block, holding just the terminator. The
        // medium is written only after the copy succeeds.
        char16_t* copy = NewBlock(m_text ? m_text : u"", count);
        if (!copy)
            return IME_E_OUTOFMEMORY;
        *medium = ImeStgMedium{IME_TYMED_HGLOBAL, copy, nullptr};
        return IME_S_OK;
    }
    ImeResult GetDataHere(const ImeFormatEtc* format, ImeStgMedium* medium) override {
        const ImeResult ok = Check(format);
        if (ok != IME_S_OK)
            return ok;
        if (medium->tymed != IME_TYMED_HGLOBAL || !medium->global)
            return IME_DV_E_TYMED;
        // The medium carries no size, so the caller's block must have room for the text and its
        // terminator: 5 characters need 12 bytes.
        MemCopy(medium->global, m_text ? m_text : u"", (m_text ? m_count : 0) * sizeof(char16_t));
        static_cast<char16_t*>(medium->global)[m_text ? m_count : 0] = 0;
        return IME_S_OK;
    }
    ImeResult QueryGetData(const ImeFormatEtc* format) override {
        if (!(format->aspect & IME_DVASPECT_CONTENT))
            return IME_DV_E_DVASPECT;
        if (format->format == m_offered.format && (format->tymed & m_offered.tymed))
            return IME_S_OK;
        // A format other than the offered one is a medium mismatch too.
        return IME_DV_E_TYMED;
    }
    ImeResult GetCanonicalFormatEtc(const ImeFormatEtc*, ImeFormatEtc* out) override {
        if (out)
            out->targetDevice = nullptr;
        return IME_E_NOTIMPL;
    }
    ImeResult SetData(const ImeFormatEtc*, ImeStgMedium*, int32_t) override { return IME_E_NOTIMPL; }
    ImeResult EnumFormatEtc(uint32_t, void**) override { return IME_E_NOTIMPL; }
    ImeResult DAdvise(const ImeFormatEtc*, uint32_t, void*, uint32_t*) override { return IME_E_NOTIMPL; }
    ImeResult DUnadvise(uint32_t) override { return IME_E_NOTIMPL; }
    ImeResult EnumDAdvise(void**) override { return IME_E_NOTIMPL; }

    uint32_t m_refs = 1;
    ImeFormatEtc m_offered{IME_CF_UNICODETEXT, nullptr, IME_DVASPECT_CONTENT, -1, IME_TYMED_HGLOBAL};
    char16_t* m_text = nullptr;
    uint32_t m_count = 0;

private:
    // The format is compared before the medium, so a request wrong in both gets the format error.
    // Aspect and index play no part here.
    ImeResult Check(const ImeFormatEtc* format) const {
        if (format->format != m_offered.format)
            return IME_DV_E_FORMATETC;
        if (!(format->tymed & IME_TYMED_HGLOBAL))
            return IME_DV_E_TYMED;
        return IME_S_OK;
    }
};

}  // namespace

ImeResult ImeTextDataObjectCreate(const char16_t* text, uint32_t count, IImeDataObject** out) {
    *out = nullptr;
    // The new object starts with one reference, which the holder adopts. QueryInterface below adds
    // the receiver's, and the holder drops its own on return, leaving exactly one. On the
    // out-of-memory path the same drop destroys the object, and the receiver keeps the null set
    // above.
    const TRef<CImeTextDataObject> object =
        TRef<CImeTextDataObject>::Adopt(MemNew<CImeTextDataObject>(MemCategoryGetEngine()));
    if (text && count) {
        object->m_text = NewBlock(text, count);
        object->m_count = count;
        if (!object->m_text)
            return IME_E_OUTOFMEMORY;
    }
    void* handed = nullptr;
    object->QueryInterface(IME_IID_IDATAOBJECT, &handed);
    *out = static_cast<IImeDataObject*>(handed);
    return IME_S_OK;
}

void ImeGlobalFree(void* block) {
    if (!block)
        return;
    // A block freed twice or allocated elsewhere would upset the count, which must be above zero
    // here.
    ASSERTMSG(s_blocks, "s_blocks");
    --s_blocks;
    MEM_FREE(block);
}

uint32_t ImeTextDataObjectGetBlockCount() { return s_blocks; }
