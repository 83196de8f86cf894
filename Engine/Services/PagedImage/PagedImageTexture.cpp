/*
 * Gives pages their textures and keeps the loaded ones within a memory budget. RequestPage decides
 * whether a page needs work and LoadPage creates the texture, charges its size and may unload
 * another page. The resident list runs from most to least recently used, an order that holds only
 * because lookups and repeated requests go through Touch. Solid pages return before they reach the
 * list or the budget.
 */
#include "Engine/Services/PagedImage/PagedImageTexture.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Services/Asset/Asset.h"

CPagedImageTexture::CPagedImageTexture(unsigned texturePriority)
    : PagedImageBase(MemCategoryGetPagedImage(), 1), m_texturePriority(texturePriority) {}

CPagedImageTexture* PagedImageTextureCreate(const char16_t* name, unsigned loadPriority, unsigned texturePriority) {
    auto* image = MemNew<CPagedImageTexture>(MemCategoryGetPagedImage(), texturePriority);
    PagedImageLoad(image, name, loadPriority);
    return image;
}

uint32_t CPagedImageTexture::TextureFlags() const {
    return IsStripped() ? PAGED_IMAGE_TEXTURE_FLAGS_STRIPPED : PAGED_IMAGE_TEXTURE_FLAGS;
}

// Only a page already in the list moves to its head. Linking an unloaded page here would offer it
// for eviction though it was never charged.
void CPagedImageTexture::Touch(PagedImagePage* page) {
    if (page->residentLink.IsLinked())
        Resident().InsertHead(page);
}

GrTexture* CPagedImageTexture::GetPageTexture(unsigned layer, Coord2u coord) {
    PagedImagePage* page = FindPage(layer, coord);
    if (!page)
        return nullptr;
    Touch(page);
    if (page->solid) {
        GrTexture* solid = SolidTexture(page->solidColor, TextureFlags());
        ASSERTMSG(solid, "solid");
        return solid;
    }
    return page->texture;
}

bool CPagedImageTexture::IsPageReady(unsigned layer, Coord2u coord, bool touch) {
    PagedImagePage* page = FindPage(layer, coord);
    ASSERTMSG(page, "page");
    if (touch)
        Touch(page);
    return page->solid || (page->texture && GrTextureIsReady(page->texture));
}

void CPagedImageTexture::RequestPage(PagedImagePage* page) {
    ASSERTMSG(page, "page");
    if (page->solid) {
        // The page takes its new reference before dropping the old one, so a shared texture that
        // is both old and new is not released in between.
        GrTexture* solid = GetSolidTexture(page->solidColor, TextureFlags());
        if (page->texture)
            page->texture->Release();
        page->texture = solid;
        return;
    }
    if (page->texture && GrTex2dHasFailed(page->texture)) {
        // The file went bad after it was found: give the page up so that a
        // later request tries again.
        LogPrintf(LOG_ERROR, u"Unable to open file %s", page->file);
        UnloadPage(page);
    }
    if (page->texture) {
        Touch(page);
        return;
    }
    LoadPage(page);
}

void CPagedImageTexture::LoadPage(PagedImagePage* page) {
    if (page->solid || page->texture)
        return;
    // A missing page file leaves the page without a texture; asking again
    // later tries again.
    if (!page->file || !AssetGetInfo(page->file, nullptr, nullptr)) {
        LogPrintf(LOG_ERROR, u"Unable to open file %s", page->file ? page->file : u"");
        return;
    }
    // A texture returned here may still be loading or fail later, hence the checks in IsPageReady
    // and RequestPage.
    page->texture = GrTex2dCreateFromFile(page->file, TextureFlags(), MemCategory(), Tag(), m_texturePriority);
    if (!page->texture) {
        LogPrintf(LOG_ERROR, u"Unable to open file %s", page->file);
        return;
    }
    // A linked page has been charged already; going on would count it twice.
    if (page->residentLink.IsLinked())
        return;
    AddAllocatedKb(GetPageKb(page->key.layer));
    Resident().InsertHead(page);
    // With a budget of 100, 90 in use and a page of 20, the sum of 110 unloads the tail. The new
    // page is linked first, so the list has a tail to compare with.
    if (static_cast<uint32_t>(GetAllocatedKb()) > GetMemoryBudget()) {
        // Never the page just loaded: a budget below one page keeps it.
        PagedImagePage* tail = Resident().Tail();
        if (tail != page)
            UnloadPage(tail);
    }
}

const uint8_t* const* CPagedImageTexture::GetPageBits(unsigned, Coord2u) {
    LogPrintfA(LOG_ERROR, "Paged Textures do not expose image bits");
    return nullptr;
}
