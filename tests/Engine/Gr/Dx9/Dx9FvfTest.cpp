// Format codes and vertex declarations on the null device: the code of a
// vertex format, the elements of a code's declaration, and one declaration
// per code for the device's life.

#include <vector>

#include "Engine/Gr/Dx9/Dx9Fvf.h"
#include "Engine/Gr/GrFvf.h"
#include "tests/Engine/Gr/GrTestSupport.h"
#include "tests/Support/TestAssertion.h"

namespace {

class Dx9FvfTest : public GrDeviceTest {
protected:
    // The elements of the declaration that code sets, end marker excluded.
    std::vector<D3DVERTEXELEMENT9> ElementsOf(uint32_t code) {
        // Goes through the device rather than the cache: the code's declaration is set, then the
        // current one is read back. If none is set, the result is an empty list.
        Dx9FvfSetDeclaration(Context(), code);
        IDirect3DVertexDeclaration9* declaration = nullptr;
        EXPECT_EQ(Context()->device->GetVertexDeclaration(&declaration), D3D_OK);
        // Direct3D allows MAXD3DDECLLENGTH elements, and the end marker needs one more place.
        std::vector<D3DVERTEXELEMENT9> elements(MAXD3DDECLLENGTH + 1);
        uint32_t count = static_cast<uint32_t>(elements.size());
        if (!declaration)
            return {};
        EXPECT_EQ(declaration->GetDeclaration(elements.data(), &count), D3D_OK);
        // GetVertexDeclaration adds a reference that the caller has to give back.
        declaration->Release();
        // The count includes the end marker, so a declaration of five elements reports 6 and is
        // cut to 5.
        elements.resize(count - 1);
        return elements;
    }
};

// An expected element without the method field, which is compared with the default method for all
// of them.
struct Element {
    uint16_t stream;
    uint16_t offset;
    uint8_t type;
    uint8_t usage;
    uint8_t usageIndex;
};

void ExpectElements(const std::vector<D3DVERTEXELEMENT9>& actual, const std::vector<Element>& expected) {
    // Stops this helper on a size mismatch, so the loop cannot index past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].stream, expected[i].stream);
        EXPECT_EQ(actual[i].offset, expected[i].offset);
        EXPECT_EQ(actual[i].type, expected[i].type);
        EXPECT_EQ(actual[i].method, D3DDECLMETHOD_DEFAULT);
        EXPECT_EQ(actual[i].usage, expected[i].usage);
        EXPECT_EQ(actual[i].usageIndex, expected[i].usageIndex);
    }
}

}  // namespace

TEST_F(Dx9FvfTest, FormatCodesOfVertexFormats) {
    // The first format has one bit per texture set where the code has a count. 0x319 holds
    // position, normal, colour and two set bits, giving 0x2 + 0x10 + 0x40 + 0x200 = 0x252. 0xFF01
    // holds eight set bits, giving 0x800 + 0x2. Half sets are counted apart, from bit 24 up.
    const struct {
        uint32_t gr;
        uint32_t code;
    } cases[] = {
        {0x319, 0x252},                        // position, normal, colour, two float sets
        {0x07, 0x88006},                       // position with bone indices, weights
        {0x81, 0x40002},                       // packed frame
        {0x69, 0x2 | 0x10 | 0x10000 | 0x20000},  // normal, tangent, bitangent
        {0x30009, 0x2 | 0x10 | 2u << 24},      // two half sets
        {0xFF01, 0x802},                       // eight float sets
        {0x05 | 0x100, 0x8106},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dx9FvfFromGrFvf(c.gr), c.code) << std::hex << c.gr;
    EXPECT_ASSERTION(Dx9FvfFromGrFvf(GR_FVF_POSITION | GR_FVF_NORMAL_COMPRESSED), "currFlag");
    // A packed frame already holds normal, tangent and bitangent, so it may not be combined with
    // any of them.
    EXPECT_ASSERTION(Dx9FvfFromGrFvf(GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TANGENT_FRAME),
                     "!(grfvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT))");
}

TEST_F(Dx9FvfTest, DeclarationsFollowTheCodeAndAreMadeOncePerCode) {
    ASSERT_NE(Create(), nullptr);
    // Calls counts from the latest mark, which keeps device creation out of the totals below.
    Mark("declarations");
    constexpr uint8_t F2 = D3DDECLTYPE_FLOAT2, F3 = D3DDECLTYPE_FLOAT3, F4 = D3DDECLTYPE_FLOAT4;
    constexpr uint8_t COLOR = D3DDECLTYPE_D3DCOLOR;
    // Offsets add up the sizes before them: 12 for position, 12 for the normal, 4 for the colour
    // and 8 for the first texture set, which puts the second at 36.
    ExpectElements(ElementsOf(0x252), {{0, 0, F3, D3DDECLUSAGE_POSITION, 0},
                                       {0, 12, F3, D3DDECLUSAGE_NORMAL, 0},
                                       {0, 24, COLOR, D3DDECLUSAGE_COLOR, 0},
                                       {0, 28, F2, D3DDECLUSAGE_TEXCOORD, 0},
                                       {0, 36, F2, D3DDECLUSAGE_TEXCOORD, 1}});
    ExpectElements(ElementsOf(0x88006), {{0, 0, F3, D3DDECLUSAGE_POSITION, 0},
                                         {0, 12, COLOR, D3DDECLUSAGE_BLENDWEIGHT, 0},
                                         {0, 16, D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES, 0}});
    // Each packed vector takes one 4-byte colour, so the frame ends at 24 bytes where three float
    // vectors would end at 48.
    ExpectElements(ElementsOf(0x40002), {{0, 0, F3, D3DDECLUSAGE_POSITION, 0},
                                         {0, 12, COLOR, D3DDECLUSAGE_NORMAL, 0},
                                         {0, 16, COLOR, D3DDECLUSAGE_TANGENT, 0},
                                         {0, 20, COLOR, D3DDECLUSAGE_BINORMAL, 0}});
    // Instance rows follow the last texture set of stream 0, halves included.
    const uint32_t instanced = 0x102 | 1u << D3DFVF_TEXCOUNT_F16_SHIFT | D3DFVF_INSTANCE_TRANSFORM |
                               D3DFVF_INSTANCE_COLOR;
    // Stream 1 starts again at offset 0, but texture indices run on across streams: the float set
    // takes 0, the half set 1 and the three 16-byte rows 2 to 4. The instance colour follows at 48
    // with usage index 1.
    ExpectElements(ElementsOf(instanced), {{0, 0, F3, D3DDECLUSAGE_POSITION, 0},
                                           {0, 12, F2, D3DDECLUSAGE_TEXCOORD, 0},
                                           {0, 20, D3DDECLTYPE_FLOAT16_2, D3DDECLUSAGE_TEXCOORD, 1},
                                           {1, 0, F4, D3DDECLUSAGE_TEXCOORD, 2},
                                           {1, 16, F4, D3DDECLUSAGE_TEXCOORD, 3},
                                           {1, 32, F4, D3DDECLUSAGE_TEXCOORD, 4},
                                           {1, 48, COLOR, D3DDECLUSAGE_COLOR, 1}});
    // Again, in another order: nothing new is made.
    for (const uint32_t code : {0x40002u, instanced, 0x252u, 0x88006u, 0x252u})
        Dx9FvfSetDeclaration(Context(), code);
    // Four distinct codes were used, so four declarations exist. The set count is 4 from the
    // comparisons plus 5 from the loop, as a cached declaration is still set on the device.
    EXPECT_EQ(Calls(D3D9_NULL_CreateVertexDeclaration), 4u);
    EXPECT_EQ(Calls(D3D9_NULL_SetVertexDeclaration), 9u);
    EXPECT_EQ(Dx9FvfGetDeclarationCount(Context()), 4u);
    EXPECT_ASSERTION(Dx9FvfSetDeclaration(Context(), 0x40012),
                     "!(fvf & D3DFVF_TANGENT_FRAME) || !(fvf & (D3DFVF_NORMAL | D3DFVF_TANGENT | D3DFVF_BITANGENT))");
}

TEST_F(Dx9FvfTest, ARefusedDeclarationSetsNothingAndIsTriedAgain) {
    // Makes the first declaration creation fail; the next one goes through.
    m_faults.push_back({D3D9_NULL_CreateVertexDeclaration, 0, 1, D3DERR_INVALIDCALL});
    ASSERT_NE(Create(), nullptr);
    Mark("refused");
    Dx9FvfSetDeclaration(Context(), 0x12);
    EXPECT_EQ(Calls(D3D9_NULL_SetVertexDeclaration), 0u);
    // A failed creation leaves no entry in the cache, so the same code is tried again at the next
    // call instead of staying refused.
    EXPECT_EQ(Dx9FvfGetDeclarationCount(Context()), 0u);
    Dx9FvfSetDeclaration(Context(), 0x12);
    EXPECT_EQ(Calls(D3D9_NULL_CreateVertexDeclaration), 2u);
    EXPECT_EQ(Calls(D3D9_NULL_SetVertexDeclaration), 1u);
    EXPECT_EQ(Dx9FvfGetDeclarationCount(Context()), 1u);
    Dx9FvfDestroyDeclarationCache(Context());
    // After the cache is emptied the code counts as new, hence the third creation below.
    EXPECT_EQ(Dx9FvfGetDeclarationCount(Context()), 0u);
    Dx9FvfSetDeclaration(Context(), 0x12);
    EXPECT_EQ(Calls(D3D9_NULL_CreateVertexDeclaration), 3u);
}
