// The effect records of the kinds that act on the screen, the camera and
// the ground, in the content's first pack (uids 121-125, "Effects.<kind>"):
// a ground decal, a red colour blend, a red screen tint, a camera shake and
// a camera spring. Each record carries the common effect fields and its
// kind's data in a block of its own (the layouts of the kinds' headers).

#include <cstring>

#include "Vara/Content/ContentWrite.h"
#include "Vara/Effect/Cli/EfxDecal.h"
#include "Vara/Effect/Cli/EfxDefTable.h"
#include "Vara/Effect/Cli/EfxRecordWrite.h"
#include "Vara/Effect/Cli/EfxMaterial.h"
#include "Vara/Effect/Cli/EfxPostProc.h"
#include "Vara/Effect/Cli/EfxShake.h"
#include "Vara/Effect/Cli/EfxSpring.h"
#include "tools/DataGen/DataGen.h"

namespace {

using namespace EffectClient;

uint32_t Float(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

struct Word {
    uint32_t offset;
    uint32_t value;
};

// The record and its data block; the data's words at their offsets.
void AddEffect(CContentPackBuilder* pack, uint32_t uid, uint32_t type, const char16_t* name, uint32_t dataBytes,
               const Word* words, unsigned count) {
    // The record first: content offset 0 is no slot target, and the data
    // must not land there.
    EfxRecordDesc desc;
    desc.uid = uid;
    desc.name = name;
    desc.type = type;
    const uint32_t record = pack->RecordOffset(EfxWriteRecord(pack, 1, desc));
    const uint32_t data = pack->AddBytes(dataBytes);
    for (unsigned i = 0; i < count; ++i)
        pack->SetU32(data + words[i].offset, words[i].value);
    pack->SetLocalSlot(record + EFFECT_RECORD_TYPE_DATA, data);
}

}  // namespace

void DataGenFillScreenEffects(CContentPackBuilder* pack) {
    // A 3-second decal of half size 120 on the ground under its place.
    const Word decal[] = {{20, Float(120)}, {24, Float(120)}, {28, Float(60)}, {36, 0}, {40, 0},
                          {44, Float(1)},   {48, 0},          {52, 0},         {56, 3000}};
    AddEffect(pack, 121, EFFECT_DEF_TYPE_DECAL, u"Effects.Decal", EFFECT_DECAL_BYTES, decal, 9);
    // Red blended into the model's colour over a quarter second, for two.
    const Word material[] = {{0, 250},        {4, 250}, {12, 2000}, {20, 0}, {24, 0xFF3030FF},
                             {28, 1},         {32, 0},  {36, Float(0)}};
    AddEffect(pack, 122, EFFECT_DEF_TYPE_MATERIAL, u"Effects.Blend", EFFECT_MATERIAL_BYTES, material, 8);
    // A red screen: both levels red, a little less contrast.
    const Word tint[] = {{0, 200}, {4, 400}, {8, 1000}, {20, Float(0.2f)}, {28, Float(0.8f)},
                         {32, 0x000000E0}, {36, 0x00000090}};
    AddEffect(pack, 123, EFFECT_DEF_TYPE_POST_PROC, u"Effects.Tint", EFFECT_POST_PROC_BYTES, tint, 7);
    // A short shake within 1500 units: up to 6, settling at 2.
    const Word shake[] = {{4, 1500}, {8, Float(6)}, {12, Float(2)}, {16, 0},
                          {20, 100}, {24, 200},     {28, 500},      {32, 300}};
    AddEffect(pack, 124, EFFECT_DEF_TYPE_SHAKE, u"Effects.Shake", EFFECT_SHAKE_BYTES, shake, 8);
    // A push to the right within 1500 units, weaker with the distance.
    const Word spring[] = {{0, Float(5)}, {4, Float(1)}, {8, 0}, {12, EFFECT_SPRING_FLAG_FALLOFF},
                           {16, Float(40)}, {20, Float(1500)}, {24, Float(60)}};
    AddEffect(pack, 125, EFFECT_DEF_TYPE_SPRING, u"Effects.Spring", EFFECT_SPRING_BYTES, spring, 7);
}
