#pragma once
// A character's look on the screens before play, in the generated content's
// model (MainCharArt.h): the colour of each of its six materials and its
// size. From a character summary: the skin and hair colours the
// appearance picks for the race, the clothing's four dye channels from the
// chest piece's dyes (a dye id of 0 leaves the profession's own colour),
// the size from the race and the body slider. From the creation's choices
// the same, with the profession's clothing.
//
// This build's content has no dye or appearance records: the colours are
// the fixed tables of MainCharModel.cpp, by index.

#include <cstdint>

#include "Vara/Main/MainCharArt.h"

struct CharSelectSummary;
struct CompositeAppearance;
struct CompositeColor;
class CompositePlayer;
class IModel;

struct MainCharLook {
    float colours[MAIN_CHAR_SLOTS][3];
    float scale;
};

void MainCharLookFromSummary(const CharSelectSummary& summary, MainCharLook* look);
// appearance: the creation's appearance bytes (45 or more); race and sex
// as chosen.
void MainCharLookFromChoices(uint32_t race, uint32_t profession, const uint8_t* appearance, MainCharLook* look);

// The colours on the model's materials and its size. The materials take
// the colours once they have loaded: apply the look again then
// (MainCharLookLoaded says when).
void MainCharApplyLook(IModel* model, const MainCharLook& look);
// Whether the model and its render model's materials have loaded.
bool MainCharLookLoaded(IModel* model);

// The idle the character screens play on a character's model.
void MainCharPlayIdle(IModel* model);

// The composite's appearance of the creation's appearance bytes (45 or
// more): race, head parts, body skin and colours; false for a race or sex
// out of range.
bool MainCharCompositeOfChoices(const uint8_t* appearance, CompositeAppearance* out);
// The creation's doll as its composited character; null when the bytes name no race or the composite data cannot
// assemble it (the doll is the base model with the look then).
CompositePlayer* MainCharCreateComposite(const uint8_t* appearance);

// The composite's channel colour of the dye colour with this data id: the
// shift of its cloth material. False (out untouched) for no dye (0) or an
// id the content does not hold.
bool MainCharDyeColor(uint32_t dyeId, CompositeColor* out);
// Puts armour (its composite token) on a composited doll in the
// dyes of its four channels (data ids; 0 leaves a channel undyed).
void MainCharWearArmour(CompositePlayer* composite, uint64_t armour, const uint32_t (&dyeIds)[4]);
