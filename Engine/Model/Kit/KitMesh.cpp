// Kit vertex layouts to engine vertex formats.

#include "Engine/Model/Kit/KitMesh.h"

#include "Core/Basics/DataCheck.h"

// Maps a vertex layout, stored as a kit type, to a mask of engine format bits, one table lookup
// per component. The two member arrays describe the packed structs KitVertexData and KitMesh field
// by field, so their order has to follow the structs. The mesh overload answers 0 for a mesh
// without vertex data and hands the rest to the layout overload, which does the search.
const KitMemberDef KIT_VERTEX_DATA_TYPE[] = {
    {KIT_MEMBER_REFERENCE_TO_VARIANT_ARRAY, "Vertices", nullptr, 0},
    {},
};
const KitMemberDef KIT_MESH_TYPE[] = {
    {KIT_MEMBER_STRING, "Name", nullptr, 0},
    {KIT_MEMBER_REFERENCE, "PrimaryVertexData", KIT_VERTEX_DATA_TYPE, 0},
    {},
};

namespace {

struct VertexComponent {
    const char* name;
    uint32_t fvfBit;
};

// Names repeat: the first row wins, so "Position" is always 0x1 and the
// compressed rows only document the kit's other encodings.
constexpr VertexComponent VERTEX_COMPONENTS[] = {
    {"Position", 0x1},
    {"Position", 0x10000000},
    {"BoneWeights", 0x2},
    {"BoneIndices", 0x4},
    {"Normal", 0x8},
    {"Normal", 0x4000000},
    {"DiffuseColor", 0x10},
    {"DiffuseColor0", 0x10},
    {"Tangent", 0x20},
    {"Binormal", 0x40},
    {"TangentFrame", 0x80},
    {"TangentFrame", 0x20000000},
    {"TextureCoordinates0", 0x100},
    {"TextureCoordinates1", 0x200},
    {"TextureCoordinates2", 0x400},
    {"TextureCoordinates3", 0x800},
    {"TextureCoordinates4", 0x1000},
    {"TextureCoordinates5", 0x2000},
    {"TextureCoordinates6", 0x4000},
    {"TextureCoordinates7", 0x8000},
    {"TextureCoordinatesF16_0", 0x10000},
    {"TextureCoordinatesF16_1", 0x20000},
    {"TextureCoordinatesF16_2", 0x40000},
    {"TextureCoordinatesF16_3", 0x80000},
    {"TextureCoordinatesF16_4", 0x100000},
    {"TextureCoordinatesF16_5", 0x200000},
    {"TextureCoordinatesF16_6", 0x400000},
    {"TextureCoordinatesF16_7", 0x800000},
};
static_assert(sizeof VERTEX_COMPONENTS / sizeof VERTEX_COMPONENTS[0] == 28);

// Folds only ASCII A to Z, so the result does not depend on the locale. The loop stops at the
// shorter string's end, and the final comparison holds only if both ended there: "Normal" against
// "Normals" compares 0 with 's' and fails.
bool SameNameNoCase(const char* a, const char* b) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (; *a && *b; ++a, ++b)
        if (fold(*a) != fold(*b))
            return false;
    return *a == *b;
}

}  // namespace

// Components that map to the same bit simply merge. On failure *fvf keeps the bits gathered so
// far, so it is meaningful only when the result is true.
bool ModelUtilGetVertexFormat(const KitVertexData& vertexData, uint32_t* fvf) {
    *fvf = 0;
    if (!vertexData.vertexType)
        return true;
    unsigned elemIndex = 0;
    for (const KitMemberDef* member = vertexData.vertexType; member->kind != KIT_MEMBER_END; ++member, ++elemIndex) {
        // The sixteenth component arrives with elemIndex 15 and is refused, which also bounds the
        // walk over a type that lacks its end record.
        DATA_CHECK(elemIndex < MAX_GRANNY_VERTEX_ELEMENTS - 1, false,
                   "kit data: a vertex type with more than %u components", MAX_GRANNY_VERTEX_ELEMENTS - 1);
        // The comparison dereferences both names, so a null one has to be replaced first.
        const char* name = member->name ? member->name : "";
        const VertexComponent* found = nullptr;
        for (const VertexComponent& row : VERTEX_COMPONENTS)
            if (SameNameNoCase(name, row.name)) {
                found = &row;
                break;
            }
        DATA_CHECK(found, false, "Unknown granny vertex attribute - %s", name);
        *fvf |= found->fvfBit;
    }
    return true;
}

bool ModelUtilGetVertexFormat(const KitMesh& mesh, uint32_t* fvf) {
    if (!mesh.primaryVertexData) {
        *fvf = 0;
        return true;
    }
    return ModelUtilGetVertexFormat(*mesh.primaryVertexData, fvf);
}
