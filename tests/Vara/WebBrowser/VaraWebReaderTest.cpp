// Game pictures by address: the address forms and what they may name, and
// pictures read from a test archive, answered as PNG files whose pixels are
// the source's.

#include "Vara/WebBrowser/VaraWebReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Img/Img.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Services/File3/FileId.h"
#include "tests/Services/Asset/AssetTestArchives.h"

namespace {

using namespace VaraWeb;

// Checks how picture addresses are parsed and how the reader answers them with PNG data. An
// address leads to an archive file, to an item whose icon names such a file, or to a guild whose
// emblem comes from a source object. The fixture stores small generated pictures in a test
// archive, drives the reader until the answer object has its reply, then decodes the PNG and
// compares it with the same generated pixels. The icon and emblem sources are set globally, not
// per reader, so the fixture clears them after each test.
std::u16string Encoded(uint32_t id) {
    char16_t name[FILE_ID_PATH_CHARS] = {};
    FileConvertIdToPath(id, 0, name);
    return name;
}

// Guid text without braces; it goes into the addresses and is also parsed by GuidFromStr for the
// comparison at the end.
constexpr char16_t GUILD[] = u"6f9619ff-8b86-d011-b42d-00c04fc964ff";

TEST(VaraWebResourcePath, ReadsTheThreeKindsAndNamesArchiveFilesOnly) {
    const std::u16string guild = GUILD;
    struct Case {
        std::u16string address;
        bool ok;
        unsigned kind;
        std::u16string file;
        uint32_t id;
    };
    // Numbers may be decimal, hexadecimal or octal: 100, 0x64 and 0144 (64 + 32 + 4) all name file
    // 100. A query or fragment is cut off. A refused address still reports the kind its first part
    // names, so "ttex/abc" fails as a texture while "sound/1" is unknown.
    const Case cases[] = {
        {u"ttex/100", true, RESOURCE_TTEX, Encoded(100), 0},
        {u"ttex/0x64", true, RESOURCE_TTEX, Encoded(100), 0},
        {u"ttex/0144", true, RESOURCE_TTEX, Encoded(100), 0},
        {u"ttex/100?v=3#top", true, RESOURCE_TTEX, Encoded(100), 0},
        {u"ttex/" + Encoded(4242), true, RESOURCE_TTEX, Encoded(4242), 0},
        // Names that are no archive file never reach the loader.
        {u"ttex/abc", false, RESOURCE_TTEX, u"", 0},
        {u"ttex/../../etc/passwd", false, RESOURCE_TTEX, u"", 0},
        {u"ttex//etc/passwd", false, RESOURCE_TTEX, u"", 0},
        {u"ttex/12abc", false, RESOURCE_TTEX, u"", 0},
        {u"ttex/" + Encoded(4242) + u"/x", false, RESOURCE_TTEX, u"", 0},
        {u"ttex/0", false, RESOURCE_TTEX, u"", 0},
        {u"ttex/", false, RESOURCE_TTEX, u"", 0},
        {u"item/12", true, RESOURCE_ITEM, u"", 12},
        {u"item/0x10", true, RESOURCE_ITEM, u"", 16},
        {u"item/0", false, RESOURCE_ITEM, u"", 0},
        {u"item/x", false, RESOURCE_ITEM, u"", 0},
        {u"guild/" + guild + u"/emblem.png", true, RESOURCE_GUILD, u"", 0},
        {u"guild/" + guild + u"/emblem", true, RESOURCE_GUILD, u"", 0},
        {u"guild/" + guild + u"/banner", false, RESOURCE_GUILD, u"", 0},
        {u"guild/" + guild + u"x/emblem", false, RESOURCE_GUILD, u"", 0},
        {u"guild/6f9619ff-8b86-d011-b42d-00c04fc964fz/emblem", false, RESOURCE_GUILD, u"", 0},
        {u"guild/emblem", false, RESOURCE_GUILD, u"", 0},
        {u"sound/1", false, RESOURCE_UNKNOWN, u"", 0},
        {u"ttexttexttexttex/1", false, RESOURCE_UNKNOWN, u"", 0},
        {u"ttex", false, RESOURCE_UNKNOWN, u"", 0},
        {u"", false, RESOURCE_UNKNOWN, u"", 0},
    };
    for (const Case& c : cases) {
        // Narrowed for the failure message only; a character above 0xFF loses its high byte there.
        const std::string shown(c.address.begin(), c.address.end());
        ResourcePath path;
        EXPECT_EQ(ResourceParsePath(c.address.c_str(), &path), c.ok) << shown;
        EXPECT_EQ(ResourceKindOf(c.address.c_str()), c.kind) << shown;
        // For a refused address only the verdict and the kind are checked, not what the path
        // object holds.
        if (!c.ok)
            continue;
        EXPECT_EQ(std::u16string(path.file.Str()), c.file) << shown;
        EXPECT_EQ(path.id, c.id) << shown;
    }
    ResourcePath path;
    // The table has no column for the guid, so its bytes are compared here against a separate
    // parse of the same text.
    ASSERT_TRUE(ResourceParsePath((u"guild/" + guild + u"/emblem.png").c_str(), &path));
    Guid expected{};
    ASSERT_TRUE(GuidFromStr(GUILD, &expected));
    EXPECT_EQ(std::memcmp(&path.guild, &expected, sizeof expected), 0);
}

// One kit response: what it was answered with.
class CAnswer final : public IWebLoadHandler {
public:
    void OnData(const void* data, uint32_t size) override {
        // Data and failure raise the same counter, which lets Read insist on exactly one reply of
        // either sort.
        ++answers;
        // Copied, so that the picture can be decoded after this call has returned.
        bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }
    void OnFailed() override {
        ++answers;
        failed = true;
    }
    int answers = 0;
    bool failed = false;
    std::vector<uint8_t> bytes;
};

std::vector<uint32_t> Pixels(uint32_t width, uint32_t height) {
    std::vector<uint32_t> argb(width * height);
    // The colour follows from the index, and every third pixel is opaque while the others have
    // alpha 0x80. Pixel 0 is 0xFF000000, pixel 1 is 0x80102030 and pixel 3 is 0xFF306090, so
    // shifted pixels, swapped channels or lost alpha all show up in the comparison.
    for (uint32_t i = 0; i < argb.size(); ++i)
        argb[i] = 0x80000000u | (i * 0x00102030u & 0xFFFFFF) | (i % 3 == 0 ? 0x7F000000u : 0);
    return argb;
}

std::vector<uint8_t> Encode(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height, const char16_t* name) {
    TArray<uint8_t> bytes;
    const uint8_t* levels[1] = {reinterpret_cast<const uint8_t*>(argb.data())};
    // The name is the only argument that tells a PNG request from a TGA one. EXPECT is used
    // because a fatal ASSERT does not compile in a function that returns a value.
    EXPECT_TRUE(GrImageEncode(&bytes, name, levels, GR_FORMAT_ARGB_8888, {width, height}, 1, 0, 0));
    return std::vector<uint8_t>(bytes.Data(), bytes.Data() + bytes.Count());
}

// The ARGB pixels of a PNG answer.
std::vector<uint32_t> Decoded(const std::vector<uint8_t>& png, uint32_t* width, uint32_t* height) {
    ImgBits bits = nullptr;
    GrImageDecodeArgs args{};
    args.bits = &bits;
    args.options = GR_IMAGE_DECODE_LIMIT_LEVELS;
    // The size is tested before the signature bytes are read. On failure the result is empty and
    // width and height stay untouched, so the caller's comparison fails.
    if (png.size() < 8 || std::memcmp(png.data(), "\x89PNG", 4) != 0 ||
        !GrImageDecode(static_cast<uint32_t>(png.size()), png.data(), &args))
        return {};
    *width = args.dims.x;
    *height = args.dims.y;
    std::vector<uint32_t> out(args.dims.x * args.dims.y);
    ImgBits argb = GrImageAlloc(GR_FORMAT_ARGB_8888, args.dims, 1, -1, 0);
    // The decoder may deliver another pixel format, so the picture is converted to ARGB before it
    // is compared.
    GrImageBlt(argb, GR_FORMAT_ARGB_8888, bits, args.format, args.dims, 1, 0);
    std::memcpy(out.data(), argb[0], out.size() * 4);
    // The converted copy and the decoded picture are separate allocations, and both are released
    // here.
    GrImageFree(argb);
    GrImageFree(bits);
    return out;
}

const char16_t* IconOf(uint32_t itemId) {
    // Static, so the pointer handed out stays valid after the return. Item 7 gets file 101 as its
    // icon; other items get null, which means no icon.
    static const std::u16string icon = Encoded(101);
    return itemId == 7 ? icon.c_str() : nullptr;
}

class CEmblems final : public IEmblemSource {
public:
    // The guid is ignored: whoever asks gets the same 4 by 4 picture, and the counter tells how
    // often that happened.
    bool GetEmblem(const Guid&, TArray<uint32_t>* argb, uint32_t* width, uint32_t* height) override {
        ++asked;
        for (uint32_t pixel : Pixels(4, 4))
            argb->Add(pixel);
        *width = *height = 4;
        return true;
    }
    int asked = 0;
};

class VaraWebReaderTest : public AssetTestArchives {
protected:
    void SetUp() override {
        AssetTestArchives::SetUp();
        ImgStartup();
        // Three files: a PNG of 5 by 3, a TGA of 2 by 6, and eight bytes that are no picture. The
        // differing sizes tell the first two apart in the answers.
        m_content[LOCAL_FIRST] = Encode(Pixels(5, 3), 5, 3, u"a.png");
        m_content[LOCAL_FIRST + 1] = Encode(Pixels(2, 6), 2, 6, u"b.tga");
        m_content[LOCAL_FIRST + 2] = {1, 2, 3, 4, 5, 6, 7, 8};
        Build(0, 3);
        m_reader = new CVaraReader;
        ResourceSetItemIconSource(&IconOf);
    }
    void TearDown() override {
        // The reader is let go first, while the sources and the archive it reads from are still
        // there.
        m_reader.Reset();
        ResourceSetItemIconSource(nullptr);
        ResourceSetEmblemSource(nullptr);
        AssetTestArchives::TearDown();
    }
    // Reads and updates until the answer came.
    TRef<CAnswer> Read(const std::u16string& address) {
        TRef<CAnswer> answer(new CAnswer);
        // CanRead judges by the kind alone: it also accepts addresses such as "ttex/abc" or
        // "item/0", which then fail in Read.
        EXPECT_TRUE(m_reader->CanRead(address.c_str()));
        // The file handler reads with the whole address.
        m_reader->Read((u"coui://" + address).c_str(), answer.Get());
        // Bounded, so an answer that never comes ends in the failed count below instead of a hang.
        // A reply given within Read itself skips the loop.
        for (int i = 0; i < 200 && !answer->answers; ++i) {
            Drain();
            m_reader->Update();
        }
        EXPECT_EQ(answer->answers, 1);
        return answer;
    }
    void ExpectPicture(const CAnswer& answer, uint32_t width, uint32_t height) {
        ASSERT_FALSE(answer.failed);
        uint32_t w = 0, h = 0;
        const std::vector<uint32_t> pixels = Decoded(answer.bytes, &w, &h);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        // The expected pixels follow from the size alone, since the stored files were generated by
        // the same function.
        EXPECT_EQ(pixels, Pixels(width, height));
    }
    TRef<CVaraReader> m_reader;
};

}  // namespace

TEST_F(VaraWebReaderTest, TexturesAndIconsAreAnsweredAsPngsOfTheirPixels) {
    ExpectPicture(*Read(u"ttex/" + std::u16string(u"100")), 5, 3);
    // The source is a TGA, but Decoded accepts only the PNG signature, so this also proves the
    // conversion.
    ExpectPicture(*Read(u"ttex/" + Encoded(LOCAL_FIRST + 1)), 2, 6);
    ExpectPicture(*Read(u"item/7"), 2, 6);
    // Data that is no picture, a file the archive lacks, an item without an
    // icon and an item id of 0 fail, once each.
    EXPECT_TRUE(Read(u"ttex/102")->failed);
    EXPECT_TRUE(Read(u"ttex/4000")->failed);
    EXPECT_TRUE(Read(u"item/8")->failed);
    EXPECT_TRUE(Read(u"item/0")->failed);
    EXPECT_TRUE(Read(u"ttex/abc")->failed);
    EXPECT_FALSE(m_reader->CanRead(u"file/index.html"));
}

TEST_F(VaraWebReaderTest, EmblemsComeFromTheEmblemSourceInTheNextUpdate) {
    CEmblems emblems;
    ResourceSetEmblemSource(&emblems);
    TRef<CAnswer> answer(new CAnswer);
    // The Read helper is bypassed because it would update at once; the waiting state has to be
    // seen before the first Update.
    m_reader->Read((u"guild/" + std::u16string(GUILD) + u"/emblem.png").c_str(), answer.Get());
    EXPECT_EQ(answer->answers, 0);
    EXPECT_EQ(m_reader->PendingEmblems(), 1u);
    m_reader->Update();
    EXPECT_EQ(emblems.asked, 1);
    EXPECT_EQ(m_reader->PendingEmblems(), 0u);
    ExpectPicture(*answer, 4, 4);
    // An unknown last part still counts as a guild address, so the reader takes it and answers
    // with a failure.
    EXPECT_TRUE(Read(u"guild/" + std::u16string(GUILD) + u"/banner")->failed);
    // Without an emblem the default emblem file is read; this archive has none.
    ResourceSetEmblemSource(nullptr);
    EXPECT_TRUE(Read(u"guild/" + std::u16string(GUILD) + u"/emblem")->failed);
}

TEST(VaraWebResourcePng, RefusesPicturesOverTheSideLimitAndUndecodableData) {
    // This test does not use the fixture, so it has to start the image code itself.
    ImgStartup();
    std::vector<uint32_t> wide(4097, 0xFF00FF00u);
    TArray<uint8_t> png;
    // The longest side allowed is 4096: 4097 by 1 is refused, and the same buffer passes at 4096
    // by 1.
    EXPECT_FALSE(ResourceEncodeArgbPng(wide.data(), 4097, 1, &png));
    EXPECT_TRUE(ResourceEncodeArgbPng(wide.data(), 4096, 1, &png));
    // The limit also holds for encoded files, whose size is known only from their content.
    const std::vector<uint8_t> big = Encode(std::vector<uint32_t>(4097 * 2, 0xFFFFFFFFu), 4097, 2, u"x.tga");
    EXPECT_FALSE(ResourceEncodePng(big.data(), static_cast<uint32_t>(big.size()), &png));
    // The first four bytes are those of a PNG but nothing usable follows, so matching the start is
    // not enough.
    const uint8_t junk[] = {0x89, 'P', 'N', 'G', 0, 0, 0, 0};
    EXPECT_FALSE(ResourceEncodePng(junk, sizeof junk, &png));
}
