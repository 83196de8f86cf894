#pragma once
// Image lists: one art texture (a page) cut into a grid of equal images
// addressed by index, row by row from the page's top texel row; the content
// call that draws one of them; and the image-list control, a frame that
// shows one image of a list.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/RefCount.h"
#include "Engine/Frame/Frame.h"

class GrMaterial;
class GrTexture;
struct MemAccess;

class FrameImgList {
public:
    void AddRef() { m_refCount.AddRef(); }
    void Release();
    uint32_t RefCount() const { return m_refCount.Count(); }

    uintptr_t m_value = 0;  // the creator's; nothing here reads it
    TArray<GrTexture*> m_fileTextures{64};
    TArray<GrTexture*> m_textures{64};
    TArray<GrMaterial*> m_materials{64};
    Coord2u imgDims{0, 0};
    Coord2u m_pageDims{0, 0};
    uint32_t m_nextIndex = 0;
    TArray<uint32_t> m_releasedIndices{64};
    uint32_t m_materialFlags = 0;
    uint32_t m_materialSortOrder = 0;

private:
    friend struct MemAccess;
    friend FrameImgList* FrameImgListCreate(uintptr_t, Coord2u, Coord2u, const char16_t*, uint32_t);
    FrameImgList() = default;
    ~FrameImgList();
    CRefCount m_refCount{1};
};

// One reference for the caller. The art loads in the background.
FrameImgList* FrameImgListCreate(uintptr_t value, Coord2u imgDims, Coord2u artDims, const char16_t* artFilename,
                                 uint32_t imageCount);
// The page material of the image (a new reference for the caller) and its
// texture rectangle, inset by half a texel on every side.
GrMaterial* FrameImgListGetImage(FrameImgList* imgList, uint32_t index, Coord2f* texDims, Coord2f* texPos);
Coord2f FrameImgListGetDims(const FrameImgList* imgList);
// The texel position of an image on its page; the page number.
uint32_t FrameImgListGetPos(const FrameImgList* imgList, uint32_t index, Coord2u* pos);
void FrameAddContentImage(uint32_t frameId, const Rect2f& rect, FrameImgList* imgList, uint32_t index, uint32_t layer);

// ---- the image-list control ----

struct CtlImageListImage {
    FrameImgList* imageList;
    int32_t imageIndex;  // -1: none
};

enum CtlImageListMsg : uint32_t {
    CTL_IMAGE_LIST_MSG_GET_IMAGE = 77,        // out: CtlImageListImage, a new reference on the list
    CTL_IMAGE_LIST_MSG_GET_IMAGE_INDEX = 78,  // out: i32
    CTL_IMAGE_LIST_MSG_SET_IMAGE_INDEX = 79,  // in: the index itself
    CTL_IMAGE_LIST_MSG_SET_IMAGE = 80,        // in: CtlImageListImage
};

enum CtlImageListNotify : uint32_t {
    CTL_IMAGE_LIST_NOTIFY_MOUSE_OVER = 3,     // value: the entered flag
    CTL_IMAGE_LIST_NOTIFY_MOUSE_DOWN = 4,     // data: the mouse record
    CTL_IMAGE_LIST_NOTIFY_DRAG_FINISHED = 5,  // data: the drag record
};

// Create param: a CtlImageListImage or null.
void CtlImageListProc(const FrameMsgHeader* hdr, void* in, void* out);
