/*
 * Checks how art paths are normalised into keys and how the one shared serializer behaves when no
 * content library can be loaded. The loader and the assistant are hooks set through free
 * functions, so the second test installs its own, runs a load that has to fail, then asks for
 * texture facts. It clears both hooks and destroys the serializer at the end, because that state
 * outlives a test.
 */
#include "Services/ArtCatalog/ArtSerializer.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/LogCapture.h"

namespace {

std::u16string Normalized(const char* path) {
    TString<char16_t> out;
    ArtNormalizePath(path, &out);
    return out.Str();
}

TEST(ArtSerializer, SpellingsOfOnePathShareOneKey) {
    EXPECT_EQ(Normalized("./Art/Textures/Rock.dds"), u"Art\\Textures\\Rock.dds");
    EXPECT_EQ(Normalized(".\\Art\\Textures\\Rock.dds"), u"Art\\Textures\\Rock.dds");
    EXPECT_EQ(Normalized("/Art/Textures/Rock.dds"), u"Art\\Textures\\Rock.dds");
    EXPECT_EQ(Normalized("Art/Textures/Rock.dds"), u"Art\\Textures\\Rock.dds");
    // Only one dot and one separator are left out.
    EXPECT_EQ(Normalized("../Art"), u".\\Art");
    // With no dot in front, the first slash is dropped and the second stays, turned into a
    // backslash.
    EXPECT_EQ(Normalized("//Art"), u"\\Art");
    EXPECT_EQ(Normalized(""), u"");
}

// Answers every texture query with 256 by 128 and counts the calls, which shows that the
// serializer really asked it.
class CTestAssistant : public IArtAssistant {
public:
    bool GetTextureInfo(const char16_t*, ArtTextureFacts* facts) override {
        ++calls;
        facts->width = 256;
        facts->height = 128;
        return true;
    }
    int calls = 0;
};

TEST(ArtSerializer, WithoutTheReflectionLibraryTheLoadEndsLoggedAndTheAssistantAnswers) {
    CLogCapture log;
    ArtSerializerSetLoader([](const char16_t*) -> ArtFactoryProc { return nullptr; });
    CArtSerializer* serializer = ArtSerializerGet();
    EXPECT_EQ(ArtSerializerGet(), serializer);
    serializer->SetContentPath(u"/content/Vl2");
    EXPECT_EQ(serializer->GetCompletionCount(), 0u);
    ArtSerializerLoad();
    // A load that fails still counts as completed, so code waiting on the count is not left
    // hanging.
    EXPECT_EQ(serializer->GetCompletionCount(), 1u);
    const auto lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Error:Unable to load definitions for content from path /content/Vl2");
    // Only the prefix is compared, since the measured time differs from run to run.
    EXPECT_EQ(lines[1].rfind("Perf:Content Load Time ", 0), 0u) << lines[1];

    ArtTextureFacts facts;
    ArtSerializerSetAssistant(nullptr);
    EXPECT_FALSE(serializer->GetTextureInfo(u"Art\\Rock.dds", &facts));
    CTestAssistant assistant;
    ArtSerializerSetAssistant(&assistant);
    EXPECT_TRUE(serializer->GetTextureInfo(u"Art\\Rock.dds", &facts));
    EXPECT_EQ(facts.width, 256u);
    EXPECT_EQ(assistant.calls, 1);
    EXPECT_EQ(serializer->GetKind(u"Art\\Rock.dds"), ART_KIND_OTHER);
    // The assistant lives on this stack frame, so it is unhooked before the frame ends.
    ArtSerializerSetAssistant(nullptr);
    ArtSerializerSetLoader(nullptr);
    ArtSerializerDestroy();
}

}  // namespace
