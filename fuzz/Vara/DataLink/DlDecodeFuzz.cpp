// Arbitrary link codes: the first byte picks whether the rest is a link
// record (written as Base64 first, so every record shape is reached) or the
// code's own UTF-16 text. A link that decodes shows valid coded text and
// holds one reference; the records it names are the test content's.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/Content.h"
#include "Vara/DataLink/DlApi.h"
#include "Vara/DataLink/DlDecode.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/DataLink/DlTestContent.h"
#include "tests/Vara/DataLink/DlTestSupport.h"

namespace {

constexpr uint32_t FILE_ID = 7000;
PropContext* s_context = nullptr;
CTestContentArchive s_archive;
std::string s_folder;

// A null link is a refused code and passes. A decoded one must carry exactly one reference, and
// this function releases it, so a caller must not touch the link afterwards.
void Check(CDataLink* link) {
    if (!link)
        return;
    if (link->RefCount() != 1 || link->DisplayText().IsEmpty() || !TextValidateCoded(link->DisplayText().words))
        __builtin_trap();
    link->Release();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    TextStartup();
    ContentStartup();
    TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    s_context = PropContextCreate(0);
    PropContextSet(s_context);
    char folder[] = "/tmp/vl-dlfuzz-XXXXXX";
    CContentPackBuilder pack(0);
    DlTest::DlTestWriteContent(&pack);
    // mkdtemp fills in the X's in place, so the name has to be a writable array. The finished name
    // is copied to s_folder inside the condition, before the archive opens, because the exit
    // handler needs it to delete the file and the folder.
    if (!mkdtemp(folder) || !s_archive.Open((s_folder = folder) + "/Links.dat") || !s_archive.Write(FILE_ID, pack) ||
        !CTestContentArchive::Load(FILE_ID))
        std::abort();
    std::atexit([] {
        // The context is taken out of use before it is destroyed, and the file goes before the
        // folder, since rmdir only removes an empty one.
        PropContextSet(nullptr);
        PropContextDestroy(s_context);
        s_archive.Close();
        unlink((s_folder + "/Links.dat").c_str());
        rmdir(s_folder.c_str());
    });
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        using namespace DlTest;
        const Bytes records[] = {
            {0, 34},
            Cat({{1}, Le32(12345)}),
            Cat({{2, 1}, Le32(SWORD | 7u << 29), Le32(SWORD_SKIN), Le32(RUNE), Le32(0)}),
            Cat({{2, 1}, Le32(COAT | 1u << 31 | 1u << 28), Le32(COAT_SKIN), Le32(1), Le32(2)}),
            Cat({{3}, Wide(TextEncodeStr(1234).words)}),
            Cat({{4}, Le32(POI)}),
            Cat({{5}, Bytes(16, 7)}),
            Cat({{6}, Le32(SKILL)}),
            Cat({{8}, Bytes(16, 1), Wide(u"Ann Lee.1234")}),
            Cat({{9}, Le32(RECIPE)}),
            Cat({{12}, Le32(OBJECTIVE), Le32(MAP)}),
        };
        // The leading 0 sends the seed down the record branch below; the single text seed leads
        // with 1.
        for (const Bytes& record : records)
            seeds.Add(Cat({{0}, record}));
        seeds.Add(Cat({{1}, Wide(u"AgEAAAAA")}));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The record branch reads data[1] without a further check, so two bytes are the least it can
    // take; its payload is then empty.
    if (size < 2 || size > 2048)
        return 0;
    if (data[0] & 1) {
        std::u16string code;
        // Units are read low byte first, so 41 00 becomes u'A'. A last byte without a partner is
        // dropped: with size 4, bytes 1 and 2 make one unit and byte 3 is ignored.
        for (size_t i = 1; i + 1 < size; i += 2)
            code.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
        Check(DataLinkDecode(code.c_str()));
    } else {
        DataLinkText text;
        DataLinkEncodeRecord(&text, data[1], data + 2, static_cast<unsigned>(size - 2));
        Check(DataLinkDecode(text.Data()));
    }
    TextFrameEnd();
    return 0;
}
