#pragma once
// Between the parts of the texture module.

#include <cstdint>

class CDxTexture;

// Locks one level of a managed 2D texture (no dirty update): bits, pitch
// and format, or null with pitch 0 and format GR_FORMATS.
void* Dx9TexLockLevel(CDxTexture* texture, uint32_t level, int32_t* pitch, uint32_t* format, bool readOnly);
// Unlocks it; dirty rectangles (left, top, right, bottom) only for level 0.
void Dx9TexUnlockLevel(CDxTexture* texture, uint32_t level, uint32_t rectCount, const int32_t (*rects)[4]);
