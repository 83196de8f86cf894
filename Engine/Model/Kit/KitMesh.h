#pragma once
// Kit meshes: vertex data whose layout is a kit type (one member per vertex
// component, named as the kit names them), and the engine vertex format that
// such a layout maps to.

#include <cstdint>

#include "Engine/Model/Kit/KitData.h"

// In a blob the vertices are a variant array: their type is stored in the
// blob beside them.
#pragma pack(push, 1)
struct KitVertexData {
    const KitMemberDef* vertexType;  // null: no vertices
    uint32_t vertexCount;
    uint8_t* vertices;
};
struct KitMesh {
    const char* name;
    KitVertexData* primaryVertexData;  // null: no vertices
};
#pragma pack(pop)
extern const KitMemberDef KIT_VERTEX_DATA_TYPE[];
extern const KitMemberDef KIT_MESH_TYPE[];

// A vertex type has at most this many components before its end marker.
constexpr unsigned MAX_GRANNY_VERTEX_ELEMENTS = 16;

// The engine vertex format bits of the layout, by component name (ASCII case
// ignored, the first row of the name table that matches). A mesh without
// vertices gives 0. False, with a logged reason, for a component name the
// table does not know or more than 15 components: the layout comes from
// model data, so the mesh is dropped rather than the program stopped.
bool ModelUtilGetVertexFormat(const KitVertexData& vertexData, uint32_t* fvf);
bool ModelUtilGetVertexFormat(const KitMesh& mesh, uint32_t* fvf);
