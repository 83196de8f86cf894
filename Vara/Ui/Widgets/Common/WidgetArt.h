#pragma once
// How the shared widgets put art on screen: one quad of textures named by
// file name (archive ids or loose files) through the interface's material
// cache, recorded with the frame's pieces (CtlArt.h) so tools and tests can
// name what a widget shows.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Frame/FrameContent.h"

class GrMaterial;

namespace Ui {

// A value eased toward its target: smoothing time, value, target,
// velocity. A step lands on the target once within 0.01 and does nothing
// there; true when the value moved.
struct WidgetChannel {
    float smooth = 0.25f, current = 0, target = 0, velocity = 0;
    bool Advance(float dt);
    void Finish() {
        current = target;
        velocity = 0;
    }
};

// Adds the quad with the material of the named textures (one to four) and
// the shader; a null or empty first name adds a plain quad of the params'
// colour instead.
void WidgetArtAddQuad(uint32_t frameId, FrameContentParams* params, uint32_t shader, const char16_t* const* names,
                      uint32_t count);
// The material of the named textures with the shader, one new reference
// for the caller; null before the interface runs or without a device.
GrMaterial* WidgetArtMaterial(const char16_t* const* names, uint32_t count, uint32_t shader);
// The archive id of a name, 0 for a loose file or none.
uint32_t WidgetArtFileId(const char16_t* name);
// A text child in the widgets' child styles (0x30): its font (negative:
// the text control's own), its text (0 none), no mouse input.
uint32_t WidgetMakeText(uint32_t parent, uint32_t code, int32_t font, uint32_t textId);
// A plain quad of one colour over the rectangle.
void WidgetArtAddSolid(uint32_t frameId, uint32_t layer, const Rect2f& rect, uint32_t color);

}  // namespace Ui
