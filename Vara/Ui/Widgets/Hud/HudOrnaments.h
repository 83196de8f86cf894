#pragma once
// The model files of the HUD's ornaments, which stand behind (the
// sequence "back") and in front of (the sequence "front") the bars about
// the health orb, each looping: by the profession mechanic's state, and
// the one the second profession shows while its combatant holds status
// key 49. The content carries them; the HUD root picks one
// (HudOrnamentModel) and the model controls play both sequences of it.

#include <cstdint>

namespace Ui {

enum : uint32_t {
    HUD_ORNAMENT_MODEL_STATE_5 = 0xBEBD7,
    HUD_ORNAMENT_MODEL_STATE_10 = 0x8FFAC,
    HUD_ORNAMENT_MODEL_STATE_11 = 0x8FFB1,
    HUD_ORNAMENT_MODEL_STATE_12 = 0x91498,
    HUD_ORNAMENT_MODEL_STATE_13 = 0x8FFB2,
    HUD_ORNAMENT_MODEL_STATE_14 = 0x8FFB3,
    HUD_ORNAMENT_MODEL_STATE_16 = 0x93CAF,
    HUD_ORNAMENT_MODEL_KEYED = 0x9B8B0,
};
constexpr uint32_t HUD_ORNAMENT_MODEL_FILES[8] = {
    HUD_ORNAMENT_MODEL_STATE_5,  HUD_ORNAMENT_MODEL_STATE_10, HUD_ORNAMENT_MODEL_STATE_11, HUD_ORNAMENT_MODEL_STATE_12,
    HUD_ORNAMENT_MODEL_STATE_13, HUD_ORNAMENT_MODEL_STATE_14, HUD_ORNAMENT_MODEL_STATE_16, HUD_ORNAMENT_MODEL_KEYED,
};
constexpr const char* HUD_ORNAMENT_SEQUENCE_BACK = "back";
constexpr const char* HUD_ORNAMENT_SEQUENCE_FRONT = "front";

}  // namespace Ui
