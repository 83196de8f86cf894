// Artwork names and the controls' materials.

#include "Vara/Ui/Controls/CtlArt.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Controls/CtlDraw.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Services/File3/FileId.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"

namespace {

// By frame id: a busy interface has hundreds of drawing frames.
TSortedArray<TArray<CtlArtPiece>> s_frames;
// Made on first use by Placeholder and released either at exit or by CtlArtForget when the last
// frame goes. The flag below remembers a failed attempt, so creation is not repeated for each
// quad; both are reset together.
GrMaterial* s_placeholder = nullptr;
bool s_placeholderTried = false;

TArray<CtlArtPiece>* Find(uint32_t frameId) {
    auto* entry = s_frames.Find(frameId);
    return entry ? &entry->value : nullptr;
}

// The pointer is borrowed: s_placeholder keeps the reference, and callers must not release it.
// Null when creation failed.
GrMaterial* Placeholder() {
    if (!s_placeholder && !s_placeholderTried) {
        s_placeholderTried = true;
        s_placeholder = CtlMaterialCreateSolid(0xFFFFFFFF);
        // It goes before the device it was made on (a device made again
        // later gets a placeholder of its own).
        if (s_placeholder)
            StartupRegisterExit([] {
                // CtlArtForget may have released it already, so null is normal here.
                if (s_placeholder)
                    s_placeholder->Release();
                s_placeholder = nullptr;
                s_placeholderTried = false;
            });
    }
    return s_placeholder;
}

// The meshes' materials by art file: texture times vertex colour, blended
// by its alpha. Kept while the interface runs; they go with the device.
struct MeshMaterial {
    uint32_t file;
    // Holds one reference, or null for a file whose material could not be made.
    GrMaterial* material;
};
TArray<MeshMaterial> s_meshMaterials;
// Keeps the exit handler from being registered once per material; the handler clears it so that a
// later start registers again.
bool s_meshExitRegistered = false;

void ReleaseMeshMaterials() {
    for (const MeshMaterial& entry : s_meshMaterials)
        if (entry.material)
            entry.material->Release();
    s_meshMaterials.Clear();
}

// Returns a borrowed pointer, since the list keeps the reference. The search is linear over the
// files used by meshes so far.
GrMaterial* MeshMaterialOf(uint32_t file) {
    CMaterialCache* cache = MaterialCacheGet();
    if (!cache->IsInitialized()) {
        // Without a running interface the kept materials are stale, so they are dropped and will
        // be made afresh later.
        ReleaseMeshMaterials();
        return nullptr;
    }
    for (const MeshMaterial& entry : s_meshMaterials)
        if (entry.file == file)
            return entry.material;
    const CtlArtName name = CtlArtFileName(file);
    GrTexture* texture = cache->GetFileTexture(name.chars);
    GrMaterial* material =
        texture ? GrMaterialCreateFromTexture(texture, GR_MAT_VARIANT_VERTEX_BLENDED, 0, 0) : nullptr;
    // The texture reference is needed only while the material is made, and goes whether or not
    // that worked.
    if (texture)
        texture->Release();
    // A null material is stored too, so a file that failed is not loaded again until the list is
    // cleared.
    s_meshMaterials.Add({file, material});
    if (!s_meshExitRegistered) {
        s_meshExitRegistered = true;
        StartupRegisterExit([] {
            ReleaseMeshMaterials();
            s_meshExitRegistered = false;
        });
    }
    return material;
}

}  // namespace

// A packed id carries two characters, the low 16 bits first: 0xBBBBAAAA gives 0xAAAA, then 0xBBBB.
// Any other nonzero id becomes a file path, and 0 leaves the name empty.
CtlArtName CtlArtFileName(uint32_t fileId) {
    CtlArtName name{};
    if (CtlArtIsPackedName(fileId)) {
        name.chars[0] = static_cast<char16_t>(fileId & 0xFFFF);
        name.chars[1] = static_cast<char16_t>(fileId >> 16);
    } else if (fileId) {
        FileConvertIdToPath(fileId, 0, name.chars);
    }
    return name;
}

uint32_t CtlArtFileId(const char16_t* name) { return name && name[0] ? FileConvertPathToId(name, nullptr) : 0; }

// Empties the frame's record but keeps its entry, so the pieces recorded next need no new
// insertion.
void CtlArtBeginContent(uint32_t frameId) {
    if (TArray<CtlArtPiece>* pieces = Find(frameId))
        pieces->Clear();
}

// Only notes the quad for later lookup and draws nothing. File slots beyond fileCount stay 0.
void CtlArtRecordQuad(uint32_t frameId, const FrameContentParams& params, uint32_t kind, const uint32_t* files,
                      uint32_t fileCount) {
    ASSERTMSG(fileCount <= CTL_ART_MAX_FILES, "fileCount <= CTL_ART_MAX_FILES");
    TArray<CtlArtPiece>* pieces = Find(frameId);
    if (!pieces)
        pieces = &s_frames.Insert(frameId).value;
    CtlArtPiece piece{params.layer, kind, {}, params.color, params.modelRect};
    for (uint32_t i = 0; i < fileCount; ++i)
        piece.files[i] = files[i];
    pieces->Add(piece);
}

void CtlArtAddQuad(uint32_t frameId, FrameContentParams* params, uint32_t kind, const uint32_t* files,
                   uint32_t fileCount) {
    // Recording comes before the early returns, so the pieces also list quads that are clear or
    // have no material.
    CtlArtRecordQuad(frameId, *params, kind, files, fileCount);
    // Every built-in shader scales its alpha by the quad's colour and blends
    // by it: a clear colour draws nothing, and its quad is left out. (No
    // one changes a content quad's colour after it is made, and a frame's
    // opacity keeps a clear alpha clear.)
    if (!(params->color >> 24))
        return;
    // Without a device there is no material, and nothing to draw.
    GrMaterial* material = Placeholder();
    if (!material)
        return;
    // The interface's materials once it runs; before (controls made
    // without the interface) the white placeholder stands in.
    GrMaterial* art = nullptr;
    if (CMaterialCache* cache = MaterialCacheGet(); cache->IsInitialized()) {
        CtlArtName names[CTL_ART_MAX_FILES];
        // The list points into names, so both must live until the cache has been asked for the
        // material.
        const char16_t* list[CTL_ART_MAX_FILES] = {};
        uint32_t named = 0;
        // The first zero id ends the list: {5, 0, 9} uses file 5 alone.
        for (uint32_t i = 0; i < fileCount && files[i]; ++i) {
            names[i] = CtlArtFileName(files[i]);
            list[named++] = names[i].chars;
        }
        art = named ? cache->GetFileMaterial(list, named, kind) : cache->GetSolidMaterial(0xFFFFFFFF, 2);
        if (!art)
            return;
    }
    params->material = art ? art : material;
    // Written as a negated comparison so that NaN is replaced as well as infinity. Only x is
    // tested, but both dimensions are set.
    if (!(params->materialDims.x < INFINITY))
        params->materialDims = Coord2f{4, 4};
    FrameAddContentModel(frameId, *params);
    // The params belong to the caller, and the reference is released next, so the pointer must not
    // stay behind. The placeholder is not released here because s_placeholder owns it.
    params->material = nullptr;
    if (art)
        art->Release();
}

// Takes a material the caller owns and does not release it. Unlike CtlArtAddQuad it adds clear
// quads too; with a null material the piece is only recorded.
void CtlArtAddMaterialQuad(uint32_t frameId, FrameContentParams* params, uint32_t kind, uint32_t file,
                           GrMaterial* material) {
    TArray<CtlArtPiece>* pieces = Find(frameId);
    if (!pieces)
        pieces = &s_frames.Insert(frameId).value;
    pieces->Add(CtlArtPiece{params->layer, kind, {file}, params->color, params->modelRect});
    if (!material)
        return;
    params->material = material;
    if (!(params->materialDims.x < INFINITY))
        params->materialDims = Coord2f{4, 4};
    FrameAddContentModel(frameId, *params);
    params->material = nullptr;
}

void CtlArtAddMesh(uint32_t frameId, uint32_t layer, uint32_t file, const FrameContentMeshVertex* vertices,
                   uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount) {
    // An empty mesh leaves no record either, and the bounds below need a first vertex to start
    // from.
    if (!vertexCount || !indexCount)
        return;
    // Starting at a vertex rather than at zero keeps the origin out of the box: (2, 3) and (5, 1)
    // give 2, 1 to 5, 3.
    Rect2f bounds{vertices[0].x, vertices[0].y, vertices[0].x, vertices[0].y};
    for (uint32_t i = 1; i < vertexCount; ++i) {
        bounds.x0 = vertices[i].x < bounds.x0 ? vertices[i].x : bounds.x0;
        bounds.y0 = vertices[i].y < bounds.y0 ? vertices[i].y : bounds.y0;
        bounds.x1 = vertices[i].x > bounds.x1 ? vertices[i].x : bounds.x1;
        bounds.y1 = vertices[i].y > bounds.y1 ? vertices[i].y : bounds.y1;
    }
    TArray<CtlArtPiece>* pieces = Find(frameId);
    if (!pieces)
        pieces = &s_frames.Insert(frameId).value;
    // Recorded even if no material can be had for the file. The colour is noted as white, since
    // the mesh brings its colours in its vertices.
    pieces->Add(CtlArtPiece{layer, 0, {file}, 0xFFFFFFFFu, bounds});
    if (GrMaterial* material = MeshMaterialOf(file))
        FrameAddContentMesh(frameId, layer, material, vertices, vertexCount, indices, indexCount);
}

// For pieces without artwork: all file slots are 0, and nothing is added to the frame's content.
void CtlArtRecordPiece(uint32_t frameId, uint32_t layer, const Rect2f& rect, uint32_t color) {
    TArray<CtlArtPiece>* pieces = Find(frameId);
    if (!pieces)
        pieces = &s_frames.Insert(frameId).value;
    pieces->Add(CtlArtPiece{layer, 0, {}, color, rect});
}

void CtlArtAddFiles(uint32_t frameId, uint32_t layer, const Rect2f& rect, uint32_t color, uint32_t kind,
                    std::initializer_list<uint32_t> files, Coord2f materialDims) {
    FrameContentParams params;
    params.SetLayer(layer);
    params.SetModelRect(rect);
    params.SetColor(color);
    params.materialDims = materialDims;
    uint32_t ids[CTL_ART_MAX_FILES]{};
    uint32_t count = 0;
    // Files beyond CTL_ART_MAX_FILES are dropped silently, which keeps the count within what
    // CtlArtRecordQuad asserts.
    for (uint32_t f : files)
        if (count < CTL_ART_MAX_FILES)
            ids[count++] = f;
    CtlArtAddQuad(frameId, &params, kind, ids, count);
}

// Text is stored with its terminator, so "ab" takes 3 elements, while null and empty text both
// leave the array empty.
void CtlCopyText(TArray<char16_t>* to, const char16_t* text) {
    if (!text || !text[0]) {
        to->Clear();
        return;
    }
    to->Assign(text, StrLen(text) + 1);
}

bool CtlSameText(const TArray<char16_t>& stored, const char16_t* text) {
    // A lone terminator counts as empty, just like no elements at all.
    const bool storedEmpty = stored.Count() <= 1;
    const bool textEmpty = !text || !text[0];
    if (storedEmpty || textEmpty)
        return storedEmpty == textEmpty;
    unsigned i = 0;
    for (; text[i] && i < stored.Count(); ++i)
        if (stored[i] != text[i])
            return false;
    // The stored text must end where the other does: stored "abc" against "ab" stops at index 2,
    // finds 'c' and differs.
    return i < stored.Count() && stored[i] == 0;
}

// The pointer leads into the frame's own array, so it holds only until that frame's pieces are
// changed or forgotten. A frame without an entry gives null and count 0.
const CtlArtPiece* CtlArtGetPieces(uint32_t frameId, uint32_t* count) {
    TArray<CtlArtPiece>* pieces = Find(frameId);
    *count = pieces ? pieces->Count() : 0;
    return pieces ? pieces->begin() : nullptr;
}

// Call it when a frame goes, or its pieces stay in the table. The cleanup below runs whenever the
// table is empty, even if this frame had no entry. Mesh materials are left alone.
void CtlArtForget(uint32_t frameId) {
    unsigned index = 0;
    if (auto* entry = s_frames.Find(frameId, &index)) {
        entry->value.Free();
        s_frames.RemoveAt(index);
    }
    if (!s_frames.Count()) {
        s_frames.Entries().Free();
        // The placeholder belongs to the device that made it; with no frame
        // left to draw it, it goes and the next device makes its own.
        if (s_placeholder)
            s_placeholder->Release();
        s_placeholder = nullptr;
        s_placeholderTried = false;
    }
}

// Returns the first match in the order of recording. Unused slots hold 0, so file id 0 matches a
// piece with a free slot.
const CtlArtPiece* CtlArtFindPiece(uint32_t frameId, uint32_t layer, uint32_t fileId) {
    uint32_t count = 0;
    const CtlArtPiece* pieces = CtlArtGetPieces(frameId, &count);
    for (uint32_t i = 0; i < count; ++i)
        if (pieces[i].layer == layer)
            for (uint32_t f : pieces[i].files)
                if (f == fileId)
                    return &pieces[i];
    return nullptr;
}
