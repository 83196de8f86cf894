#pragma once
// The game controls' artwork: archive files named by their ids and the
// materials made of them, which come from the interface's material cache
// (the material kind is the cache's shader) while the interface runs and
// are a white placeholder before. Each control records the pieces it drew
// (layer, material kind, file ids, colour, rect) per frame so that tools
// and tests can name what a frame shows.
//
// Client context thread only.

#include <cstdint>
#include <initializer_list>

#include "Core/Collections/Array.h"
#include "Engine/Frame/FrameContent.h"

// Encoded names: FILE_ID_PATH_CHARS characters with the terminator.
struct CtlArtName {
    char16_t chars[4];
};
// The controls name their own art in two forms: a file id, or the name's
// two characters packed in one number (the second in the high half, as in
// 0x01030659). A number of 0x01000000 or more whose low half is a name
// character (0x100 or more) is the packed form; any other is a file id.
constexpr bool CtlArtIsPackedName(uint32_t value) { return value >= 0x01000000 && (value & 0xFFFF) >= 0x100; }
CtlArtName CtlArtFileName(uint32_t fileId);
// 0 for an empty or plain name.
uint32_t CtlArtFileId(const char16_t* name);

constexpr uint32_t CTL_ART_MAX_FILES = 4;

class GrMaterial;

struct CtlArtPiece {
    uint32_t layer;
    uint32_t kind;  // the composite material's kind
    uint32_t files[CTL_ART_MAX_FILES];  // 0 past the last
    uint32_t color;
    Rect2f rect;
};

// Forgets what the frame drew; every control calls it first in its content
// message.
void CtlArtBeginContent(uint32_t frameId);
// Adds one quad with the params' layer, colour, rect and texture transforms
// and the material of the files. A quad of a clear colour (alpha 0) shows
// nothing: it is recorded as a piece but not drawn.
void CtlArtAddQuad(uint32_t frameId, FrameContentParams* params, uint32_t kind, const uint32_t* files,
                   uint32_t fileCount);
// Records the quad as a piece without drawing it: what a control leaves
// out because it knows it shows nothing (an empty wipe).
void CtlArtRecordQuad(uint32_t frameId, const FrameContentParams& params, uint32_t kind, const uint32_t* files,
                      uint32_t fileCount);
// The same with a material the control made itself (over textures of its
// own); the file is what the frame's record names.
void CtlArtAddMaterialQuad(uint32_t frameId, FrameContentParams* params, uint32_t kind, uint32_t file,
                           GrMaterial* material);
// A mesh of triangles over the file's art (frame-local units, y upward),
// each vertex in its own colour and alpha, recorded as one piece over the
// vertices' bounds. The art is drawn only while the interface runs.
void CtlArtAddMesh(uint32_t frameId, uint32_t layer, uint32_t file, const FrameContentMeshVertex* vertices,
                   uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount);
// Records a piece the frame drew another way (a text run) without adding
// a quad: what tools and tests read of it.
void CtlArtRecordPiece(uint32_t frameId, uint32_t layer, const Rect2f& rect, uint32_t color);
// One quad over the rect in one colour with the files' material.
void CtlArtAddFiles(uint32_t frameId, uint32_t layer, const Rect2f& rect, uint32_t color, uint32_t kind,
                    std::initializer_list<uint32_t> files, Coord2f materialDims);
// The controls keep their file names and texts as zero-terminated copies;
// null and empty both leave the copy empty (no terminator).
void CtlCopyText(TArray<char16_t>* to, const char16_t* text);
// Whether a kept copy holds the text (null and empty are the same).
bool CtlSameText(const TArray<char16_t>& stored, const char16_t* text);
// The pieces the frame drew at its last content build.
const CtlArtPiece* CtlArtGetPieces(uint32_t frameId, uint32_t* count);
// Drops the frame's record (on destroy).
void CtlArtForget(uint32_t frameId);
// The first piece of the layer that names the file, or null.
const CtlArtPiece* CtlArtFindPiece(uint32_t frameId, uint32_t layer, uint32_t fileId);
