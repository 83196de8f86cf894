#pragma once
// What the game's frames that show a page share: the page's pixels of a
// frame point (y upward in the frame, downward on the page), the mouse and
// keys handed to the page, the page's surface drawn as the frame's content,
// and the game's tooltips shown over the page as one child of the frame.
// Client context thread only.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Engine/Frame/Frame.h"

class IWebBrowser;
class GrTexture;
class GrMaterial;

namespace Ui {

class IWebUiView;

int32_t WebUiPagePixelX(float x, float scale);
int32_t WebUiPagePixelY(float y, float height, float scale);

// A press or release of no known button is outside input, to be dropped.
// kind is a TW_KIT_MOUSE_ value.
bool WebUiPageMouseKnown(int kind, const FrameMouseRecord& record);
// A move, press, release or wheel at the frame point's page pixels.
void WebUiPageMouse(IWebBrowser* browser, int kind, const FrameMouseRecord& record, float frameHeight, float scale);
// A typed character (down and up), and the keys that type none (arrows,
// Delete, Home, End, the page keys) with their modifiers.
void WebUiPageChar(IWebBrowser* browser, const FrameKeyRecord& key);
void WebUiPageKeyCode(IWebBrowser* browser, const FrameKeyRecord& key, bool down);

// The page's latest texture as one quad of its size in UI units at the
// rectangle's top-left corner; the texture and its material are kept (one
// reference each) until the page hands a new texture or Release.
class CWebUiPageSurface {
public:
    CWebUiPageSurface() = default;
    ~CWebUiPageSurface() { Release(); }
    CWebUiPageSurface(const CWebUiPageSurface&) = delete;
    CWebUiPageSurface& operator=(const CWebUiPageSurface&) = delete;
    void Draw(uint32_t frameId, IWebBrowser* browser, const Rect2f& rect);
    void Release();

private:
    GrTexture* m_texture = nullptr;
    GrMaterial* m_material = nullptr;
    bool m_rebuild = false;
};

// The item definition of a page's item data id (null for none, or for an
// id below 1).
const void* WebUiItemDefById(int32_t itemId);

// The tooltip child of a frame: an item definition's (with an extra coded
// note, or none), a content GUID's when it names an item, a page text shown
// as it stands (control characters dropped; an empty text hides), or none.
void WebUiShowDefinitionTooltip(uint32_t frameId, uint32_t child, const void* def, uint32_t flags,
                                const char16_t* codedNote = nullptr);
void WebUiShowGuidTooltip(uint32_t frameId, uint32_t child, const Guid& item, uint32_t flags);
// The item tooltip of what a guild schematic makes, in its default look and
// with the time the build takes; nothing for a schematic that makes no item.
void WebUiShowSchematicTooltip(uint32_t frameId, uint32_t child, uint32_t schematic, uint32_t flags);
void WebUiShowPlainTextTooltip(uint32_t frameId, uint32_t child, const char16_t* text);
// A page's own rich tooltip: a web frame of the add-on's view, sized as the
// view asks.
void WebUiShowViewTooltip(uint32_t frameId, uint32_t child, const char16_t* addOn, IWebUiView* view);
void WebUiHideTooltip(uint32_t frameId, uint32_t child);

}  // namespace Ui
