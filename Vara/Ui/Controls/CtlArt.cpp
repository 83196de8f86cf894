// Artwork names and the placeholder materials.

#include "Vara/Ui/Controls/CtlArt.h"

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlDraw.h"
#include "Engine/Gr/GrMat.h"
#include "Services/File3/FileId.h"

namespace {

struct FrameArt {
    uint32_t frameId;
    TArray<CtlArtPiece> pieces;
};
TArray<FrameArt> s_frames;
GrMaterial* s_placeholder = nullptr;
bool s_placeholderTried = false;

FrameArt* Find(uint32_t frameId) {
    for (FrameArt& art : s_frames)
        if (art.frameId == frameId)
            return &art;
    return nullptr;
}

GrMaterial* Placeholder() {
    if (!s_placeholder && !s_placeholderTried) {
        s_placeholderTried = true;
        s_placeholder = CtlMaterialCreateSolid(0xFFFFFFFF);
    }
    return s_placeholder;
}

}  // namespace

CtlArtName CtlArtFileName(uint32_t fileId) {
    CtlArtName name{};
    if (fileId)
        FileConvertIdToPath(fileId, 0, name.chars);
    return name;
}

uint32_t CtlArtFileId(const char16_t* name) { return name && name[0] ? FileConvertPathToId(name, nullptr) : 0; }

void CtlArtBeginContent(uint32_t frameId) {
    if (FrameArt* art = Find(frameId))
        art->pieces.Clear();
}

void CtlArtAddQuad(uint32_t frameId, FrameContentParams* params, uint32_t kind, const uint32_t* files,
                   uint32_t fileCount) {
    ASSERTMSG(fileCount <= CTL_ART_MAX_FILES, "fileCount <= CTL_ART_MAX_FILES");
    FrameArt* art = Find(frameId);
    if (!art) {
        art = &s_frames.New();
        art->frameId = frameId;
    }
    CtlArtPiece piece{params->layer, kind, {}, params->color, params->modelRect};
    for (uint32_t i = 0; i < fileCount; ++i)
        piece.files[i] = files[i];
    art->pieces.Add(piece);
    // Without a device there is no material, and nothing to draw.
    GrMaterial* material = Placeholder();
    if (!material)
        return;
    params->material = material;
    if (!(params->materialDims.x < INFINITY))
        params->materialDims = Coord2f{4, 4};
    FrameAddContentModel(frameId, *params);
    params->material = nullptr;
}

const CtlArtPiece* CtlArtGetPieces(uint32_t frameId, uint32_t* count) {
    const FrameArt* art = Find(frameId);
    *count = art ? art->pieces.Count() : 0;
    return art ? art->pieces.begin() : nullptr;
}

void CtlArtForget(uint32_t frameId) {
    for (unsigned i = 0; i < s_frames.Count(); ++i)
        if (s_frames[i].frameId == frameId) {
            s_frames.RemoveAt(i);
            break;
        }
    if (!s_frames.Count()) {
        s_frames.Free();
        // The placeholder belongs to the device that made it; with no frame
        // left to draw it, it goes and the next device makes its own.
        if (s_placeholder)
            s_placeholder->Release();
        s_placeholder = nullptr;
        s_placeholderTried = false;
    }
}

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
