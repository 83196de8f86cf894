// The makers of the parts that register themselves with the scene.

#include "Vara/Ui/Scenes/Gameplay/GpPart.h"

namespace {

GpPartMaker s_makers[GP_PART_SLOTS] = {};

}  // namespace

void GpPartSetMaker(GpPartSlot slot, GpPartMaker maker) {
    ASSERT(slot < GP_PART_SLOTS);
    if (slot < GP_PART_SLOTS)
        s_makers[slot] = maker;
}

GpPartMaker GpPartGetMaker(GpPartSlot slot) { return slot < GP_PART_SLOTS ? s_makers[slot] : nullptr; }
