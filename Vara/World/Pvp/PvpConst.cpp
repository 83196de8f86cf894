#include "Vara/World/Pvp/PvpConst.h"

uint32_t PvpQuadTextId(uint32_t kind) {
    switch (kind) {
    case 1: return PVP_TEXT_QUEUE_UNRANKED;
    case 2: return PVP_TEXT_QUEUE_RANKED;
    case 3: return PVP_TEXT_QUEUE_TEAM_RATED;
    case 4: return PVP_TEXT_QUEUE_SOLO_RATED;
    default: return PVP_TEXT_QUEUE_OTHER;
    }
}

TextCoded PvpQuadText(uint32_t kind) { return TextEncodeStr(PvpQuadTextId(kind)); }
