/*
 * Turns a character's race, profession and appearance bytes into material colours and a size, and
 * puts them on a base model; a second path builds a composited character instead. Summaries and
 * creation choices share one base step, and only a summary lays dyes over its clothing colours.
 * The resulting look is a plain value, so callers can keep it and apply it again once the model's
 * materials have loaded. The composite functions use none of the colour tables: they convert the
 * appearance bytes for the composite code and take armour dyes from the content.
 */
#include "Vara/Main/MainCharModel.h"

#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Services/Token/Token.h"
#include "Vara/Char/CharAppearance.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Composite/CpsComposite.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectModel.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectSummary.h"

namespace {

// These counts size the tables below and also bound the lookups into them, so a count and its rows
// change together. Raising a count alone still compiles: the rows left out are zero, which gives
// black colours or a race size of 0.
constexpr uint32_t LOOK_RACES = 5;
constexpr uint32_t LOOK_SKIN_TONES = 4;
constexpr uint32_t LOOK_HAIR_COLOURS = 8;
constexpr uint32_t LOOK_DYE_COLOURS = 16;
constexpr uint32_t LOOK_PROFESSIONS = 10;

// Each race's skin tones: the small folk warm, the tall ones tan, humans
// from fair to dark, the large ones grey-blue, the plant folk green.
constexpr float LOOK_SKIN[LOOK_RACES][LOOK_SKIN_TONES][3] = {
    {{0.93f, 0.74f, 0.6f}, {0.86f, 0.64f, 0.5f}, {0.78f, 0.56f, 0.42f}, {0.66f, 0.46f, 0.34f}},
    {{0.82f, 0.66f, 0.5f}, {0.74f, 0.56f, 0.42f}, {0.64f, 0.48f, 0.36f}, {0.55f, 0.4f, 0.3f}},
    {{0.94f, 0.78f, 0.66f}, {0.86f, 0.66f, 0.52f}, {0.68f, 0.48f, 0.34f}, {0.45f, 0.3f, 0.22f}},
    {{0.6f, 0.66f, 0.74f}, {0.52f, 0.58f, 0.68f}, {0.66f, 0.6f, 0.6f}, {0.44f, 0.48f, 0.58f}},
    {{0.46f, 0.7f, 0.4f}, {0.36f, 0.6f, 0.36f}, {0.58f, 0.72f, 0.36f}, {0.3f, 0.5f, 0.42f}},
};
constexpr float LOOK_HAIR[LOOK_HAIR_COLOURS][3] = {
    {0.26f, 0.17f, 0.1f}, {0.1f, 0.08f, 0.07f}, {0.55f, 0.38f, 0.18f}, {0.85f, 0.72f, 0.42f},
    {0.55f, 0.2f, 0.1f},  {0.62f, 0.62f, 0.6f}, {0.9f, 0.9f, 0.86f},  {0.2f, 0.25f, 0.45f},
};
// The dyes by id (0 is no dye).
constexpr float LOOK_DYES[LOOK_DYE_COLOURS][3] = {
    {0, 0, 0},          {0.7f, 0.12f, 0.1f},  {0.12f, 0.42f, 0.16f}, {0.16f, 0.24f, 0.6f},
    {0.8f, 0.66f, 0.16f}, {0.36f, 0.16f, 0.5f}, {0.1f, 0.5f, 0.55f},  {0.85f, 0.85f, 0.8f},
    {0.12f, 0.12f, 0.13f}, {0.5f, 0.32f, 0.16f}, {0.85f, 0.42f, 0.1f}, {0.55f, 0.6f, 0.65f},
    {0.6f, 0.3f, 0.4f},  {0.3f, 0.4f, 0.2f},   {0.9f, 0.8f, 0.6f},   {0.25f, 0.18f, 0.12f},
};
// Each profession's clothing: shirt, trousers, boots, trim.
constexpr float LOOK_CLOTHES[LOOK_PROFESSIONS][MAIN_CHAR_DYE_CHANNELS][3] = {
    {{0.22f, 0.36f, 0.62f}, {0.38f, 0.31f, 0.22f}, {0.24f, 0.16f, 0.1f}, {0.7f, 0.55f, 0.2f}},
    {{0.62f, 0.62f, 0.66f}, {0.3f, 0.3f, 0.34f}, {0.2f, 0.2f, 0.22f}, {0.75f, 0.6f, 0.22f}},
    {{0.55f, 0.14f, 0.12f}, {0.3f, 0.24f, 0.18f}, {0.22f, 0.15f, 0.1f}, {0.6f, 0.6f, 0.62f}},
    {{0.34f, 0.44f, 0.22f}, {0.4f, 0.32f, 0.2f}, {0.26f, 0.18f, 0.1f}, {0.55f, 0.4f, 0.2f}},
    {{0.2f, 0.4f, 0.3f}, {0.32f, 0.26f, 0.18f}, {0.22f, 0.16f, 0.1f}, {0.7f, 0.7f, 0.5f}},
    {{0.16f, 0.16f, 0.18f}, {0.2f, 0.2f, 0.24f}, {0.12f, 0.12f, 0.12f}, {0.5f, 0.1f, 0.12f}},
    {{0.62f, 0.5f, 0.2f}, {0.36f, 0.28f, 0.18f}, {0.24f, 0.16f, 0.1f}, {0.2f, 0.3f, 0.55f}},
    {{0.38f, 0.2f, 0.5f}, {0.24f, 0.2f, 0.3f}, {0.16f, 0.12f, 0.16f}, {0.8f, 0.7f, 0.3f}},
    {{0.22f, 0.5f, 0.6f}, {0.28f, 0.3f, 0.36f}, {0.2f, 0.2f, 0.24f}, {0.85f, 0.85f, 0.9f}},
    {{0.6f, 0.34f, 0.16f}, {0.34f, 0.26f, 0.16f}, {0.22f, 0.15f, 0.1f}, {0.3f, 0.45f, 0.2f}},
};
// The races' sizes against the model's (a human's).
constexpr float LOOK_RACE_SIZE[LOOK_RACES] = {0.72f, 1.1f, 1.0f, 1.3f, 1.0f};
// The chest piece, whose four dye channels colour the clothing.
constexpr uint32_t LOOK_CHEST_PIECE = 2;

void CopyColour(const float from[3], float to[3]) {
    for (int i = 0; i < 3; ++i)
        to[i] = from[i];
}

// Fills every colour slot and the size, so the look needs no initial values. The appearance bytes
// are read without a null or length check; the caller supplies the full array.
void LookBase(uint32_t race, uint32_t profession, const uint8_t* appearance, MainCharLook* look) {
    // An unknown race takes row 2, the human one, whose size is 1.0; the same index then serves
    // both the skin and the size tables.
    race = race < LOOK_RACES ? race : 2;
    // The remainder keeps any byte inside the race's row: a skin value of 6 gives tone 2.
    CopyColour(LOOK_SKIN[race][appearance[CHAR_APPEARANCE_SKIN_COLOR] % LOOK_SKIN_TONES], look->colours[MAIN_CHAR_SLOT_SKIN]);
    CopyColour(LOOK_HAIR[appearance[CHAR_APPEARANCE_HAIR_COLOR] % LOOK_HAIR_COLOURS], look->colours[MAIN_CHAR_SLOT_HAIR]);
    // An unknown profession wears the clothing of row 0.
    for (uint32_t c = 0; c < MAIN_CHAR_DYE_CHANNELS; ++c)
        CopyColour(LOOK_CLOTHES[profession < LOOK_PROFESSIONS ? profession : 0][c], look->colours[MAIN_CHAR_SLOT_DYE0 + c]);
    // The race size and the body slider multiply: race 3 with a slider scale of 1.0 gives 1.3.
    look->scale = LOOK_RACE_SIZE[race] * ConstCharAppearanceScale(appearance[CHAR_APPEARANCE_BODY]);
}

}  // namespace

void MainCharLookFromSummary(const CharSelectSummary& summary, MainCharLook* look) {
    // The base goes first because the dyes overwrite its clothing colours; a channel without a dye
    // keeps the profession's. Dye 18, for example, wraps to row 2.
    LookBase(summary.Race(), summary.Profession(), summary.Appearance(), look);
    for (uint32_t c = 0; c < MAIN_CHAR_DYE_CHANNELS; ++c)
        if (const uint16_t dye = summary.DyeId(LOOK_CHEST_PIECE, c))
            CopyColour(LOOK_DYES[dye % LOOK_DYE_COLOURS], look->colours[MAIN_CHAR_SLOT_DYE0 + c]);
}

void MainCharLookFromChoices(uint32_t race, uint32_t profession, const uint8_t* appearance, MainCharLook* look) {
    LookBase(race, profession, appearance, look);
}

// Can be repeated on the same model: the constants are set anew and the earlier size is taken off
// before the new one is added.
void MainCharApplyLook(IModel* model, const MainCharLook& look) {
    if (!model)
        return;
    for (uint32_t slot = 0; slot < MAIN_CHAR_SLOTS; ++slot) {
        const float value[4] = {look.colours[slot][0], look.colours[slot][1], look.colours[slot][2], 1.0f};
        model->SetMaterialConstant(MAIN_CHAR_SLOT_TOKENS[slot], value, false);
    }
    // The size: the whole skeleton scaled at its root.
    BoneScaleDesc size = {};
    size.bone = ModelBoneToken(MAIN_CHAR_ROOT_BONE);
    size.flags = BONE_SCALE_SCALE;
    for (float& axis : size.scale)
        axis = look.scale;
    // Only the scale carries the size; a translation scale of 1 leaves the root's offset as it is.
    for (float& axis : size.translationScale)
        axis = 1.0f;
    // A size of 1 adds nothing: the size before goes first.
    model->AddBoneScales(1, &size, true);
    model->AddBoneScales(1, &size, false);
}

// Polled by the scene hosts each frame before they apply a look again, so a null model simply
// counts as not loaded.
bool MainCharLookLoaded(IModel* model) {
    // The render model is asked for only once the model itself is ready.
    GrModel* render = model && model->IsReady(0) ? model->GetRenderModel() : nullptr;
    return render && GrModelIsReady(render);
}

void MainCharPlayIdle(IModel* model) {
    if (!model)
        return;
    ModelAnimPlayDesc idle;
    idle.Init(Token64(MAIN_CHAR_ANIM_IDLE).Bits());
    idle.flags = 0x80;
    model->PlayAnimation(0, idle);
}

// Converts in two steps, through the character model's appearance; on failure out is left
// unwritten.
bool MainCharCompositeOfChoices(const uint8_t* appearance, CompositeAppearance* out) {
    CharModelAppearance model;
    if (!appearance || !ConstCharAppearanceToModel(appearance, &model))
        return false;
    ConstCharModelToComposite(model, out);
    return true;
}

// The caller owns the returned composite and releases it.
CompositePlayer* MainCharCreateComposite(const uint8_t* appearance) {
    CompositeAppearance look;
    if (!MainCharCompositeOfChoices(appearance, &look))
        return nullptr;
    return CompositeCreate(look, COMPOSITE_CREATE_MODEL_EXTRA | COMPOSITE_CREATE_MAIN_MODEL, Token64());
}

// The select screen's dress source reads the content's dyes.
bool MainCharDyeColor(uint32_t dyeId, CompositeColor* out) {
    // The range test comes before the narrowing cast: without it, id 65537 would become 1 and find
    // another dye.
    constexpr uint32_t DYE_MATERIAL = 1;
    return dyeId <= 0xFFFFu && CharSelectContentDressSource()->FindDye(static_cast<uint16_t>(dyeId), DYE_MATERIAL, out);
}

// The composite must not be null. A channel whose dye is not found is still passed on, with the
// colour it was constructed with.
void MainCharWearArmour(CompositePlayer* composite, uint64_t armour, const uint32_t (&dyeIds)[4]) {
    // The loop indexes dyeIds by composite channel, so the two counts must agree.
    static_assert(COMPOSITE_COLOR_CHANNELS == 4);
    CompositeChannelColors colors;
    for (unsigned c = 0; c < COMPOSITE_COLOR_CHANNELS; ++c)
        MainCharDyeColor(dyeIds[c], &colors.channel[c]);
    composite->SetComponent(Token64(armour), colors);
}
