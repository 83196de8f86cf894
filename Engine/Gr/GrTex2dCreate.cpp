/*
 * Makes the data object behind a 2D texture, gives it pixels, a device texture or memory, and
 * wraps it in a handle. Makers that take bits or start empty check their arguments and go through
 * IGrTextureCreate; targets go through MakeTarget, and CPU textures with memory are filled by
 * InitCpuMemory. Referenced adds the caller's reference as the last step, so the two functions
 * that skip it return handles with no reference.
 */
#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex2dInt.h"
#include "Engine/Gr/Img/ImgFmt.h"

namespace {

void CheckFormat(uint32_t format) {
    ASSERTMSG(format < GR_FORMATS, "(format >= 0) && (format < GR_FORMATS)");
    ASSERTMSG(!(ImgFmtClassify(format) & IMG_FMT_PALETTED), "!(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
}

void CheckLevelRule(unsigned levels, uint32_t flags) {
    // IGrTextureCreate uses a nonzero count for the new texture only with the force flag; without
    // one of these three flags it would build the full chain whatever number was passed.
    ASSERTMSG(!levels || (flags & (GR_TEXTURE_DISABLE_MIP_MAPPING | GR_TEXTURE_FORCE_MIP_LEVELS |
                                   GR_TEXTURE_AUTOGEN_MIPMAPS)),
              "!levels || (flags & (GR_TEXTURE_DISABLE_MIP_MAPPING|GR_TEXTURE_FORCE_MIP_LEVELS|"
              "GR_TEXTURE_AUTOGEN_MIPMAPS))");
}

GrTexture* Referenced(GrTexture* handle) {
    if (handle)
        handle->AddRef();
    return handle;
}

// A target with one level and no bits.
GrTexture* MakeTarget(uint32_t format, Coord2u dims, uint32_t flags, int category) {
    CIGrTexture2dData* data = CIGrTexture2dData::Create(flags, category, 1);
    // Null bits and a source count of 0 make SetData create an empty device texture, ready at once
    // unless the flags say otherwise.
    data->SetData(nullptr, format, dims.x, dims.y, 0, 1, false, false, nullptr, category, 1);
    return Referenced(GrTextureCreateHandle(data, true));
}

}  // namespace

GrTexture* IGrTextureCreate(ImgBits bits, uint32_t format, const GrTex2dCreateArgs& args) {
    // The object goes under the general texture category; args.category is used for its pixels
    // below.
    CIGrTexture2dData* data = CIGrTexture2dData::Create(args.flags, MemCategoryGetGrTexture(), args.tag);
    const bool transfer = (args.flags & GR_TEXTURE_TRANSFER_OWNERSHIP) != 0;
    unsigned levels;
    // The force flag wins over the other two, but only with a nonzero count. A count of 4 gives 4
    // levels with force, 1 with mip mapping disabled, and the full chain with neither.
    if (args.levels && (args.flags & GR_TEXTURE_FORCE_MIP_LEVELS))
        levels = args.levels;
    else if (args.flags & (GR_TEXTURE_DISABLE_MIP_MAPPING | GR_TEXTURE_AUTOGEN_MIPMAPS))
        levels = 1;
    else
        levels = GrImageCalcLevels(format, args.dims);
    // The answer needs no handling here: a refused block is copied and then freed by SetDataCpu,
    // so transferred bits leave the caller's hands either way.
    bool rejected = false;
    // A level count of 0 says the bits hold the whole chain.
    const unsigned sourceLevels = args.levels ? args.levels : GrImageCalcLevels(format, args.dims);
    // Passing true for fromHighResFile keeps SetDataDevice from looking for a loaded
    // high-resolution level to put on top.
    data->SetData(bits, format, args.dims.x, args.dims.y, sourceLevels, levels, transfer, true, &rejected,
                  args.category, args.tag);
    return GrTextureCreateHandle(data, !(args.flags & GR_TEXTURE_CPU_ONLY));
}

GrTexture* GrTex2dCreateFromBits(ImgBits bits, uint32_t format, Coord2u dims, unsigned levels, uint32_t flags,
                                 int category, uint8_t tag) {
    ASSERTMSG(bits, "bits");
    CheckFormat(format);
    ASSERTMSG(!CIGrTexture2dData::CheckDimsError(dims) || levels == 1,
              "!CIGrTexture2dData::CheckDimsError(dims) || levels == 1");
    ASSERTMSG(!(flags & GR_TEXTURE_NOT_READY_ON_CREATE), "!(flags & GR_TEXTURE_NOT_READY_ON_CREATE)");
    // Without this flag IGrTextureCreate would choose the full chain. A 64x64 device texture would
    // then want several levels from one source level and fail the level check in UploadBits.
    if (levels == 1)
        flags |= GR_TEXTURE_DISABLE_MIP_MAPPING;
    return Referenced(IGrTextureCreate(bits, format, {dims, levels, flags, category, tag}));
}

GrTexture* GrTex2dCreateChecked(ImgBits bits, uint32_t format, Coord2u dims, unsigned levels, uint32_t flags,
                                int category, uint8_t tag) {
    CheckFormat(format);
    // Unlike GrTex2dCreateFromBits, a single level does not add the flag here; the caller must
    // pass it for sizes that fail the check.
    ASSERTMSG((flags & GR_TEXTURE_DISABLE_MIP_MAPPING) || !CIGrTexture2dData::CheckDimsError(dims),
              "(flags & GR_TEXTURE_DISABLE_MIP_MAPPING) || !CIGrTexture2dData::CheckDimsError(dims)");
    ASSERTMSG(levels, "levels");
    ASSERTMSG(!bits || !(flags & GR_TEXTURE_NOT_READY_ON_CREATE), "!bits || !(flags & GR_TEXTURE_NOT_READY_ON_CREATE)");
    return Referenced(IGrTextureCreate(bits, format, {dims, levels, flags, category, tag}));
}

GrTexture* GrTex2dCreate(uint32_t format, Coord2u dims, unsigned levels, uint32_t flags, int category, uint8_t tag) {
    CheckFormat(format);
    ASSERTMSG(!CIGrTexture2dData::CheckDimsError(dims), "!CIGrTexture2dData::CheckDimsError(dims)");
    CheckLevelRule(levels, flags);
    return Referenced(IGrTextureCreate(nullptr, format, {dims, levels, flags, category, tag}));
}

GrTexture* GrTex2dCreateCpu(uint32_t format, Coord2u dims, unsigned levels, uint32_t flags, int category,
                            uint8_t tag) {
    ASSERTMSG(!(ImgFmtClassify(format) & IMG_FMT_PALETTED), "!(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
    ASSERTMSG(!CIGrTexture2dData::CheckDimsError(dims), "!CIGrTexture2dData::CheckDimsError(dims)");
    CheckLevelRule(levels, flags);
    if (flags & GR_TEXTURE_BLIT_SOURCE)
        flags |= GR_TEXTURE_CPU_ONLY;
    CIGrTexture2dData* data = CIGrTexture2dData::Create(flags, category, tag);
    if (!data->InitCpuMemory(format, dims, levels, category, tag, true)) {
        // No handle owns the data yet, so a reference is taken and dropped to send it through the
        // ordinary last release.
        data->AddRef();
        data->Release();
        return nullptr;
    }
    // InitCpuMemory leaves the ready flag alone, so it is set here unless the caller means to fill
    // the memory first.
    if (!(flags & GR_TEXTURE_NOT_READY_ON_CREATE))
        data->m_flags |= GR_TEXTURE_INT_READY;
    return Referenced(GrTextureCreateHandle(data, false));
}

GrTexture* GrTex2dCreateDepth(uint32_t format, Coord2u dims, int category) {
    return MakeTarget(format, dims, DDI_TEXTURE_DEPTH | GR_TEXTURE_DISABLE_MIP_MAPPING | GR_TEXTURE_FULL_RESOLUTION,
                      category);
}

GrTexture* GrTex2dCreateRenderTarget(Coord2u dims, bool alpha) {
    return MakeTarget(alpha ? GR_FORMAT_ARGB_8888 : GR_FORMAT_XRGB_8888, dims,
                      DDI_TEXTURE_RENDER_TARGET | GR_TEXTURE_FORCE_MIP_LEVELS | GR_TEXTURE_FULL_RESOLUTION,
                      MemCategoryGetGrTexture());
}

GrTexture* GrTex2dCreateRenderTargetEx(Coord2u dims, int category, uint32_t format, uint32_t flags,
                                       bool multisample) {
    constexpr uint32_t VALID = GR_TEXTURE_AUTOGEN_MIPMAPS | GR_TEXTURE_FULL_RESOLUTION | 0x200 | 0x4000;
    ASSERTMSG(!(flags & ~VALID), "!(flags & ~validFlags)");
    // Added after the check, which therefore judges the caller's bits alone; passing one of the
    // DDI target flags in trips it.
    flags |= DDI_TEXTURE_RENDER_TARGET | GR_TEXTURE_FORCE_MIP_LEVELS | GR_TEXTURE_FULL_RESOLUTION;
    if (multisample)
        flags |= DDI_TEXTURE_MULTISAMPLE;
    return MakeTarget(format, dims, flags, category);
}

void GrTex2dResizeRenderTarget(GrTexture* texture, Coord2u dims, uint32_t format, int category) {
    CIGrTexture2dData* data = GrTex2dData(texture);
    ASSERTMSG(data->GetFlags() & DDI_TEXTURE_RENDER_TARGET, "data->GetFlags() & DDI_TEXTURE_RENDER_TARGET");
    // Size and format must be stored first, because CreateDeviceTexture reads them from the data.
    // Handles stay valid across the resize, but the old contents are not carried over.
    data->m_dataDims = dims;
    data->m_format = format;
    data->ReleaseDeviceTexture();
    ASSERTMSG(data->m_levels == 1, "m_levels == 1");
    data->CreateDeviceTexture(nullptr, nullptr, 0, false, category, 1);
}

GrTexture* GrTex2dWrapDeviceTexture(CDxTexture* deviceTexture, uint32_t flags) {
    CIGrTexture2dData* data = CIGrTexture2dData::Create(flags, MemCategoryGetGrTexture(), 1);
    // Size, format and level count are read from the device texture. No reference is added to it,
    // yet the data releases it when destroyed, so the caller's hold passes to the data.
    data->AdoptDeviceTexture(deviceTexture);
    return GrTextureCreateHandle(data, false);
}

bool GrTex2dSameData(GrTexture* a, GrTexture* b) { return a->GetData() == b->GetData(); }
