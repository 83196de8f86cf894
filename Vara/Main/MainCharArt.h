#pragma once
// What the characters' models and the client agree on: the shader constant
// tokens their materials read the colours of the skin, the hair and the
// four dye channels of the clothing from, the animations every character
// model holds, and the file ids of the models' materials and textures
// (written by vl2-mapgen into the generated content, 291200 to 291236).
//
// The model of the player characters is a skinned humanoid whose meshes
// each draw with one of six materials: skin, hair, and the clothing's dye
// channels 0 (shirt and sleeves), 1 (trousers), 2 (boots) and 3 (belt and
// trim). Each material multiplies its texture and the vertex colour (the
// light baked in) by its colour constant, which the model file gives a
// default and the client sets from the character's appearance and dyes.

#include <cstdint>

constexpr unsigned MAIN_CHAR_DYE_CHANNELS = 4;

enum MainCharSlot : uint32_t {
    MAIN_CHAR_SLOT_SKIN,
    MAIN_CHAR_SLOT_HAIR,
    MAIN_CHAR_SLOT_DYE0,  // and the three channels after it
    MAIN_CHAR_SLOTS = MAIN_CHAR_SLOT_DYE0 + MAIN_CHAR_DYE_CHANNELS,
};

// The colour constant of each slot's material.
constexpr uint32_t MAIN_CHAR_SLOT_TOKENS[MAIN_CHAR_SLOTS] = {0x43A50001, 0x43A50002, 0x43A50010,
                                                           0x43A50011, 0x43A50012, 0x43A50013};

// The material file of each slot and the textures they draw.
constexpr uint32_t MAIN_CHAR_MATERIAL_FIRST_ID = 291200;  // 291200 to 291205, by slot
// The material of the plates that wear a model's "emblem" texture.
constexpr uint32_t MAIN_CHAR_EMBLEM_MATERIAL_ID = 291206;
constexpr uint32_t MAIN_CHAR_CLOTH_TEXTURE_ID = 291210;
constexpr uint32_t MAIN_CHAR_SKIN_TEXTURE_ID = 291211;
constexpr uint32_t MAIN_CHAR_FUR_TEXTURE_ID = 291212;
// The humanoid's standing animation in full detail: its model file holds a
// low-detail copy and streams this file once the animation plays.
constexpr uint32_t MAIN_CHAR_IDLE_DETAIL_ID = 291213;
// The stage the character screens' sequences stand the characters on.
constexpr uint32_t MAIN_CHAR_STAGE_MODEL_ID = 291220;

// Composited characters: the humanoid's skeleton with its animations and no
// meshes, and one mesh file a component kind, each drawn with the skin
// material over the composite's colour texture at the kind's atlas cell.
constexpr uint32_t MAIN_CHAR_COMPOSITE_SKELETON_ID = 291225;
enum MainCharPart : uint32_t {
    MAIN_CHAR_PART_CHEST_SKIN,
    MAIN_CHAR_PART_FEET_SKIN,
    MAIN_CHAR_PART_HANDS_SKIN,
    MAIN_CHAR_PART_LEGS_SKIN,
    MAIN_CHAR_PART_FACE,
    MAIN_CHAR_PART_HAIR,
    MAIN_CHAR_PART_BEARD,
    MAIN_CHAR_PART_EARS,
    MAIN_CHAR_PART_CHEST_PIECE,
    MAIN_CHAR_PARTS,
};
constexpr uint32_t MAIN_CHAR_COMPOSITE_MESH_FIRST_ID = 291226;  // 291226 to 291234, by part
// The travelling pack the round ears come with: it moves with an animation
// role of its own ("pack"), so a composite carries it on a model of the
// pack's one-bone skeleton linked to the character's. Its mesh file holds
// the pack and the ears, drawn in the model's own materials (skin, and the
// clothing's dye channels).
constexpr const char* MAIN_CHAR_PACK_ROLE = "pack";
constexpr uint32_t MAIN_CHAR_PACK_SKELETON_ID = 291235;
constexpr uint32_t MAIN_CHAR_PACK_MESH_ID = 291236;
// The atlas cell (0 to 15, row by row in a 4 x 4 grid) each part's mesh
// samples: the first region its component type paints (the chest's
// armour, whose first region is cell 0). Leg and foot armour wear the
// legs' and feet's meshes over the skins they hide, and sample those cells.
constexpr uint32_t MAIN_CHAR_PART_CELLS[MAIN_CHAR_PARTS] = {12, 13, 14, 15, 9, 10, 9, 11, 0};
// The face and the beard share a cell: the face samples the rows above this
// fraction of the cell's side, the beard the rows below, so that a beard
// paints its own rows and leaves the face's skin.
constexpr float MAIN_CHAR_BEARD_CELL_SPLIT = 0.75f;

// The height of a player character's model, soles to crown, the height
// the game server gives a player's agent: its collision capsule and the
// camera's look-at follow it.
constexpr float MAIN_CHAR_HEIGHT = 176.0f;
// The height of the creature species' model (the four-legged beast), paws
// to ear tips, the height the game server gives a creature's agent.
constexpr float MAIN_CHAR_BEAST_HEIGHT = 80.0f;

// The root bone of the player characters' skeleton.
constexpr const char* MAIN_CHAR_ROOT_BONE = "Char:Root";
// The way the characters face in their own space (+x).
constexpr float MAIN_CHAR_FORWARD[3] = {1, 0, 0};

// The animations of every character model, looping: standing, walking and
// running. Their move speeds are the speeds they are made for.
constexpr const char* MAIN_CHAR_ANIM_IDLE = "idle";
constexpr const char* MAIN_CHAR_ANIM_WALK = "walk";
constexpr const char* MAIN_CHAR_ANIM_RUN = "run";
// A wave of the right hand (the wave emote's, and a dialogue's gesture).
constexpr const char* MAIN_CHAR_ANIM_WAVE = "wave";
constexpr float MAIN_CHAR_WALK_SPEED = 140.0f;
constexpr float MAIN_CHAR_RUN_SPEED = 300.0f;
