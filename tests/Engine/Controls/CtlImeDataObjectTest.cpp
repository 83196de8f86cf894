// The text store's data object: its interfaces, its one format, its
// reference count and the text block it frees.

#include "Engine/Controls/CtlImeDataObject.h"
#include "tests/Engine/Controls/CtlEditTestSupport.h"

namespace {

using CtlImeDataObjectTest = CtlEditTest;

// Asks for several format descriptions first and then fetches the text with the one that is
// accepted. The object is released at the end, and the block count shows that nothing of it
// remains.
TEST_F(CtlImeDataObjectTest, OnlyUnicodeTextInAMemoryBlockIsOffered) {
    IImeDataObject* object = nullptr;
    ASSERT_EQ(ImeTextDataObjectCreate(u"abc", 3, &object), IME_S_OK);
    struct Case {
        uint16_t format;
        uint32_t aspect, tymed;
        ImeResult result;
    };
    // The rows also fix the order of the checks. The aspect comes first: the last row has
    // everything wrong and still answers with the aspect error. A wrong text format gets the same
    // answer as a wrong medium. The medium is a mask, so the memory block bit is enough even when
    // a stream is allowed too.
    constexpr Case CASES[] = {
        {IME_CF_UNICODETEXT, IME_DVASPECT_CONTENT, IME_TYMED_HGLOBAL | IME_TYMED_ISTREAM, IME_S_OK},
        {IME_CF_UNICODETEXT, IME_DVASPECT_CONTENT, IME_TYMED_ISTREAM, IME_DV_E_TYMED},
        {IME_CF_TEXT, IME_DVASPECT_CONTENT, IME_TYMED_HGLOBAL, IME_DV_E_TYMED},
        {IME_CF_UNICODETEXT, IME_DVASPECT_THUMBNAIL, IME_TYMED_HGLOBAL, IME_DV_E_DVASPECT},
        {IME_CF_TEXT, IME_DVASPECT_THUMBNAIL, IME_TYMED_ISTREAM, IME_DV_E_DVASPECT},
    };
    for (const Case& c : CASES) {
        // The index 7 does not affect the answer; the first row is accepted with it.
        ImeFormatEtc format{c.format, nullptr, c.aspect, 7, c.tymed};
        EXPECT_EQ(object->QueryGetData(&format), c.result) << c.format << " " << c.aspect << " " << c.tymed;
    }
    ImeFormatEtc format{IME_CF_UNICODETEXT, nullptr, IME_DVASPECT_CONTENT, -1, IME_TYMED_HGLOBAL};
    ImeStgMedium medium{};
    EXPECT_EQ(object->SetData(&format, &medium, 1), IME_E_NOTIMPL);
    EXPECT_EQ(object->EnumFormatEtc(1, nullptr), IME_E_NOTIMPL);
    ASSERT_EQ(object->GetData(&format, &medium), IME_S_OK);
    // Only three characters were passed at creation, so reading the block as a string relies on
    // the terminator the object adds.
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(medium.global)), u"abc");
    // The fetched block belongs to the caller and is freed separately from the object.
    ImeGlobalFree(medium.global);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(ImeTextDataObjectGetBlockCount(), 0u);
}

// Creation counts one reference and the two successful queries add one each, so three releases
// answer 2, 1 and 0.
TEST_F(CtlImeDataObjectTest, InterfacesRaiseTheCountAndTheLastReleaseFreesTheObject) {
    IImeDataObject* object = nullptr;
    ASSERT_EQ(ImeTextDataObjectCreate(u"abc", 3, &object), IME_S_OK);
    EXPECT_EQ(ImeTextDataObjectGetBlockCount(), 1u);
    void* asData = nullptr;
    void* asUnknown = nullptr;
    EXPECT_EQ(object->QueryInterface(IME_IID_IDATAOBJECT, &asData), IME_S_OK);
    EXPECT_EQ(object->QueryInterface(IME_IID_IUNKNOWN, &asUnknown), IME_S_OK);
    EXPECT_EQ(asData, asUnknown);
    // Starts out non-null, so the check below proves that a failed query clears its output. It
    // adds no reference either, or the first release would answer 3.
    void* other = &asData;
    EXPECT_EQ(object->QueryInterface(ImeGuid{{1, 2, 3, 4}}, &other), IME_E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(object->Release(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(object->Release(), 0u);  // only the destroying call answers 0
    EXPECT_EQ(ImeTextDataObjectGetBlockCount(), 0u);

    // An empty text has no block to free.
    ASSERT_EQ(ImeTextDataObjectCreate(u"", 0, &object), IME_S_OK);
    EXPECT_EQ(ImeTextDataObjectGetBlockCount(), 0u);
    EXPECT_EQ(object->Release(), 0u);
}

// Both boxes go through the same call; the password box still succeeds and hands out an object,
// but its text is empty.
TEST_F(CtlImeDataObjectTest, TheEditBoxHandsOutItsTextButNeverAPassword) {
    const uint32_t box = Box(), password = Box(CTL_EDIT_STYLE_PASSWORD);
    CtlEditSetText(box, u"hello");
    CtlEditSetText(password, u"secret");
    ImeFormatEtc format{IME_CF_UNICODETEXT, nullptr, IME_DVASPECT_CONTENT, -1, IME_TYMED_HGLOBAL};
    for (uint32_t id : {box, password}) {
        IImeDataObject* object = nullptr;
        // The range 1 to 99 reaches past the end and is cut at the text's length, so "hello" gives
        // "ello".
        ASSERT_EQ(CtlEditGetFormattedText(id, 1, 99, &object), IME_S_OK);
        ImeStgMedium medium{};
        ASSERT_EQ(object->GetData(&format, &medium), IME_S_OK);
        EXPECT_EQ(std::u16string(static_cast<const char16_t*>(medium.global)), id == box ? u"ello" : u"");
        ImeGlobalFree(medium.global);
        object->Release();
    }
}

}  // namespace
