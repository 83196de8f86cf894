#pragma once
// The cinematic and dialogue-scene records of the content (types 6 and
// 27, CinCliRecords.h) and the texts they speak, with their voices:
//   cinematic 31 "Cinematics.Arrival"   the road's cinematic (vl2-cinegen's
//                                        file 286872), its text the title,
//                                        voiced (vl2-mapgen's voice bank,
//                                        MapGenCinemaMusic.h)
//   dialogue 27  "Dialogue.Mill"        vl2-cinegen's dialogue scene (file
//                                        286874): three lines between a
//                                        guide and the hero; the guide is
//                                        Ilse for a Grovak hero, else Bram
//                                        (a proxy; both of the content's
//                                        creature species), a stand-in warden
//                                        speaks the second line, the hero
//                                        the third; the first and third
//                                        lines are voiced

#include <cstdint>

class CContentPackBuilder;

constexpr uint32_t DATAGEN_CINEMATIC_ID = 31;
constexpr uint32_t DATAGEN_DIALOGUE_ID = 27;
constexpr uint32_t DATAGEN_DIALOGUE_FILE = 286874;
constexpr uint32_t DATAGEN_CINEMATIC_FILE = 286872;
// The dialogue's line sequences in the scene file and the scene's own.
constexpr uint64_t DATAGEN_DIALOGUE_SEQUENCE = 0xD1A0;
constexpr uint64_t DATAGEN_DIALOGUE_LINE_SEQUENCES[3] = {0xD1A1, 0xD1A2, 0xD1A3};
constexpr float DATAGEN_DIALOGUE_LINE_SECONDS = 8.0f;

struct DataGenCinematicText {
    uint32_t id;
    const char16_t* text;
    uint32_t voice;  // 0: none
};
const DataGenCinematicText* DataGenCinematicTexts(unsigned* count);

void DataGenFillCinematics(CContentPackBuilder* pack, uint32_t namespaceIndex);
