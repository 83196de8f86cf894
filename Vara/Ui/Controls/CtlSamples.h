#pragma once
// Ready-made examples of the grid, selection grid, pie, striped list,
// dye swatches, game slider, quantity input and the content and icon-text
// buttons, each built as child childCode of a parent, for galleries and
// tools that show the controls and for tests that need one filled in.
//
// Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

struct ICtlGridViewNotify;

// A grid of three columns (a label, a group 0-9 and a number) with the
// given row count, sorted by group and, within a group, by number: the
// second sort keeps the first's order among equal groups. The owner, when
// given, hears of every re-sort.
uint32_t CtlSampleGridView(uint32_t parentId, uint32_t childCode, uint32_t rows,
                           ICtlGridViewNotify* owner = nullptr);
// The sort key a sample cell holds.
uint32_t CtlSampleCellKey(uint32_t cellFrameId);
uint32_t CtlSampleSelectionGrid(uint32_t parentId, uint32_t childCode, uint32_t items);
// Slices 1, 3 and 6 with labels and their value labels shown.
uint32_t CtlSamplePie(uint32_t parentId, uint32_t childCode);
uint32_t CtlSampleStripedList(uint32_t parentId, uint32_t childCode, uint32_t items);
// A row of swatches of the given base colours (red, green, blue each), the
// first one selected.
uint32_t CtlSampleDyeSwatches(uint32_t parentId, uint32_t childCode, const uint8_t (*colors)[3], uint32_t count);
uint32_t CtlSampleSlider(uint32_t parentId, uint32_t childCode, int32_t minimum, int32_t maximum, int32_t value);
uint32_t CtlSampleQuantityInput(uint32_t parentId, uint32_t childCode, uint32_t minimum, uint32_t maximum,
                                uint32_t value);
// A content button with a text and an icon-text button with an image file.
uint32_t CtlSampleContentButton(uint32_t parentId, uint32_t childCode, const char16_t* codedText);
uint32_t CtlSampleIconTextButton(uint32_t parentId, uint32_t childCode, uint32_t imageFile, const char16_t* codedText);
