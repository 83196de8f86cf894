/*
 * Describes the environment chunk twice: as packed structs that code reads through, and as
 * PackFieldDef tables that name the same fields in the same order. A root record leads to an array
 * of local records and to one global record; both start with the same run of fields, which point
 * on to lights, clouds, haze, water and the rest. The layouts kept differ in the lighting record,
 * the particle frame rate and the tail of the local record. Templates and macros take the first
 * two as parameters, so unchanged records are shared, and a change to one reaches each layout that
 * uses it.
 */
#pragma once
// The environment chunk 'env': the map's global environment and its local
// (zone) environments. Version 75 is laid out in full; the older versions
// keep what their upgrades carry or rewrite. Records are packed: fields
// begin at any offset (a float may start at an odd one).

#include <cstdint>
#include <cstring>

#include "Services/Packfile/PfSchema.h"

// The tag has three letters, and the written \0 fills the fourth place. With its own terminator
// the literal is a char[5], the same type as a tag of four letters.
inline constexpr uint32_t MAP_CHUNK_ENV = PackFourCC("env\0");
inline constexpr unsigned MAP_ENV_VERSION = 75;
// The oldest version whose layout the reader still knows.
inline constexpr unsigned MAP_ENV_OLDEST_VERSION = 64;

// This says nothing about the length of a stored array. Records carry their own counts, such as
// lightingCount or hazeCount, so an index by group type has to be held against the count of that
// record as well.
inline constexpr unsigned MAP_ENV_GROUP_TYPES = 3;  // day, night, water
inline constexpr unsigned MAP_ENV_SKYBOX_MODES = 4;
inline constexpr unsigned MAP_ENV_LENS_FLARE_TEXTURES = 4;
inline constexpr unsigned NIGHT_WATER_MOD_EFFECT_DATA = 1;
inline constexpr unsigned NIGHT_WATER_MOD_HAZE_DATA = 2;

// An element of a chunk array of pointers or numbers: such arrays may start
// at any address.
template <class T>
inline T EnvLoad(const T* element) {
    // memcpy makes no demand on the address, while reading *element directly is undefined when the
    // address is not a multiple of alignof(T). The value is copied byte by byte, so T must be
    // trivially copyable. T can't be an array type such as float[4], because a function can't
    // return one: read a row of constantValues or vertexArray one float at a time.
    T value;
    std::memcpy(&value, element, sizeof(value));
    return value;
}

#pragma pack(push, 1)
// Without padding, intensity starts at byte 3 and direction at byte 7, 19 bytes in all; natural
// alignment would make it 20. Read the floats as members of the struct: the compiler knows that it
// is packed, but a float* taken to one of them loses that knowledge.
struct PackMapEnvDataLightV75 {
    uint8_t color[3];  // blue, green, red
    float intensity;
    float direction[3];
};
struct PackMapEnvDataLightingV75 {
    uint32_t lightCount;
    // Leads to lightCount pointers, each to one light, and not to the lights themselves. Fetch an
    // entry with EnvLoad(&lights[i]) before following it, since the pointer array may start at any
    // address.
    PackMapEnvDataLightV75** lights;
    float shadowInfluence;
    // The back light is a colour and an intensity here. The full light record of versions 68 to 70
    // also has a direction, for which these fields have no place.
    uint8_t backlightColor[3];
    float backlightIntensity;
};
// The V46 types are the same in all layouts kept here, so an edit to one of them changes how every
// version is read, the oldest included.
struct PackMapEnvDataLightingCharV46 {
    float sunScale;
    float saturation;
    float sunFill;
    float ambScale;
    float ambFill;
    uint8_t flags;
};
// The records lie back to back, so lightingChar[i] is reached directly, without the second pointer
// that lights needs.
struct PackMapEnvDataLightingCharGroupV46 {
    uint32_t lightingCharCount;
    PackMapEnvDataLightingCharV46* lightingChar;
};
struct PackMapEnvDataLayerAttributesV75 {
    float brightness;
    float density;
    float haze;
    float lightIntensity;
    float velocity[2];
    float fadeWidth;
    float fadeEnd;
    uint32_t reserved;
};
struct PackMapEnvDataLayerV75 {
    float altitude;
    float cutOut;
    float depth;
    float extent;
    float scale;
    const char16_t* texture;
    // A layer has as many attribute sets as this says. Nothing in the layout ties the number to
    // MAP_ENV_GROUP_TYPES, so check an index against it first.
    uint32_t attributeCount;
    PackMapEnvDataLayerAttributesV75* attributes;
    // Plain text according to the table, whereas texture above is a file reference. Both are const
    // char16_t* in C++, so look in the table to see which kind a pointer is.
    const char16_t* name;
    uint32_t reserved;
};
struct PackMapEnvDataCloudsV75 {
    uint32_t layerCount;
    PackMapEnvDataLayerV75* layers;
};
// The three arrays share the index range 0 to 5. Their length is part of the layout, so no count
// is stored: 8 + 3 * 24 = 80 bytes.
struct PackMapEnvDataColoredLightRingsV46 {
    float range[2];
    float distances[6];
    uint32_t lightColors[6];
    uint32_t shadowColors[6];
};
// One dword, like the other records whose only member is dummy. The single table
// PACK_MAP_ENV_DUMMY_V46 serves all four of them.
struct PackMapEnvDataEffectExV46 {
    uint32_t dummy;
};
struct PackMapEnvDataEffectV75 {
    uint32_t glow;  // 0xAARRGGBB
    uint32_t tintColor;
    uint32_t tintTargetColor;
    float saturation;
    float tintAmount;
    float tintFocus;
    // The table lists this as four bytes, like the colours above it, and not as a float like
    // glowAmplify below. Treat it as packed bytes and not as a number to scale.
    uint32_t glowLevel;
    float glowAmplify;
    float focalDepth;
    float focalRange;
    float ssaoAmount;
    float ssaoBrighten;
    float ssaoContrast;
    float ssaoSunScale;
    uint32_t flags;
    const char16_t* clutTexturePath;
    PackMapEnvDataEffectExV46* ext;
};
// Ten 4-byte values and no pointer, so the record takes 40 bytes whatever the pointer width.
struct PackMapEnvDataHazeV75 {
    uint32_t nearColor;
    uint32_t farColor;
    float distRange[2];
    uint32_t heightColor;
    float heightRange[2];
    float depthCue;
    float sunDirRange[2];
};
// Up to version 69 the texture frame rate is a word.
template <class Fps>
struct PackMapEnvDataPFieldT {
    float altitude;
    float angle[2];
    // The words between the floats shift what follows. This one at byte 12 puts clustering at 14,
    // and extent at byte 38 brings fade back to 40; flags and particleCount do the same again
    // further down.
    uint16_t clusterCount;
    float clustering[2];
    float depth;
    float deviation;
    float deviationSpeed[2];
    uint16_t extent;
    float fade;
    float fieldDirection[3];
    uint16_t flags;
    float lifetime[2];
    float opacity[2];
    uint16_t particleCount;
    float period[2];
    float rotation[2];
    float scaleX[2];
    float scaleY[2];
    uint32_t seed;
    float speed[2];
    uint32_t texColRow[2];
    // The one field whose width depends on the version. It starts at byte 128, so texPath is at
    // 132 after a float and at 130 after a word, and all later fields move by the same 2 bytes.
    // Reading a record through the wrong instance therefore yields broken pointers for texPath and
    // name.
    Fps texFPS;
    const char16_t* texPath;
    uint8_t type;
    const char16_t* name;
    uint32_t reserved;
};
using PackMapEnvDataPFieldV75 = PackMapEnvDataPFieldT<float>;
using PackMapEnvDataPFieldV66 = PackMapEnvDataPFieldT<uint16_t>;
// Coordinates are stored by axis: point i is x[i], y[i], z[i] with i from 0 to 3, not a run of
// three floats.
struct PackMapEnvDataPFieldCutoutV46 {
    const char16_t* name;
    float x[4];
    float y[4];
    float z[4];
};
// The flag byte in front puts every float at an odd offset: 1, 5, 9 and so on up to 49. The day
// and night values are two runs of six in the same order, and verticalOffset stands outside both.
struct PackMapEnvDataSkyV75 {
    uint8_t flags;
    float dayBrightness;
    float dayHazeBottom;
    float dayHazeDensity;
    float dayHazeFalloff;
    float dayLightIntensity;
    float dayStarDensity;
    float nightBrightness;
    float nightHazeBottom;
    float nightHazeDensity;
    float nightHazeFalloff;
    float nightLightIntensity;
    float nightStarDensity;
    float verticalOffset;
};
// Eleven 4-byte units and one byte give a stride of 45, so in an array of atoms the alignment of
// the floats changes from one element to the next.
struct PackMapEnvLensFlareAtomV46 {
    uint32_t rows;
    uint32_t columns;
    uint32_t start;
    float fps;
    uint32_t color;
    float offset[2];
    float scale[2];
    float baseRotation;
    float cameraRotation;
    uint8_t flags;
};
struct PackMapEnvLensFlareTextureV46 {
    const char16_t* texture;
};
struct PackMapEnvDataShaderConstantV46 {
    uint32_t token;
    float value[4];
};
// Three counted arrays hang from one flare, each with its own count. The flags byte leaves
// constantCount at an odd offset, which is harmless as long as it is read as a member of this
// packed struct.
struct PackMapEnvLensFlareV46 {
    uint32_t atomCount;
    PackMapEnvLensFlareAtomV46* atoms;
    uint32_t textureCount;
    PackMapEnvLensFlareTextureV46* textures;
    const char16_t* material;
    float fadeBand[2];
    float reverseFadeBand[2];
    float opacityCoeff;
    uint8_t flags;
    uint32_t constantCount;
    PackMapEnvDataShaderConstantV46* constants;
};
struct PackMapEnvDataSkyCardAttributesExV46 {
    uint32_t dummy;
};
// One half of a sky card: PackMapEnvDataSkyCardV75 embeds this record twice, as day and as night.
// Each half has its own texture, lensFlare and ext pointers, so what is done for one half has to
// be done for the other.
struct PackMapEnvDataSkyCardAttributesV75 {
    float azimuth;
    float density;
    float hazeDensity;
    float latitude;
    float lightIntensity;
    float minHaze;
    float scale[2];
    float speed;
    const char16_t* texture;
    float textureUV[4];
    float brightness;
    PackMapEnvLensFlareV46* lensFlare;
    PackMapEnvDataSkyCardAttributesExV46* ext;
};
struct PackMapEnvDataShaderTextureV46 {
    const char16_t* filename;
    float textureUV[4];
};
struct PackEnvDataSkyCardAnimationV46 {
    float textureAnimTranslation[2];
    float textureAnimScaleRangeX[2];
    float textureAnimScaleRangeY[2];
    float textureAnimScaleSpeed[2];
    float textureAnimRotation;
    uint32_t texCoords;
};
struct PackMapEnvDataSkycardFlipbookV46 {
    uint32_t rows;
    uint32_t columns;
    uint32_t start;
    uint32_t count;
    float fps;
};
// Constants and textures are counted separately, and the elements of both arrays lie back to back.
struct PackMapEnvDataSkyCardMaterialV46 {
    const char16_t* filename;
    uint32_t constantCount;
    PackMapEnvDataShaderConstantV46* constants;
    uint32_t textureCount;
    PackMapEnvDataShaderTextureV46* textures;
    // Embedded by value, as flipbook is. Both are present in every material, and there is no
    // pointer that could mark them as absent.
    PackEnvDataSkyCardAnimationV46 textureAnimation;
    PackMapEnvDataSkycardFlipbookV46 flipbook;
};
struct PackMapEnvDataSkyCardExV46 {
    uint32_t dummy;
};
// The two halves lie inside the card. Counted with 4-byte pointers, night starts at byte 68 and
// flags at 136; in memory with 8-byte pointers a half takes 80 bytes, so these move to 80 and 160.
struct PackMapEnvDataSkyCardV75 {
    PackMapEnvDataSkyCardAttributesV75 day;
    PackMapEnvDataSkyCardAttributesV75 night;
    uint32_t flags;
    const char16_t* name;
    float location[3];
    PackMapEnvDataSkyCardMaterialV46* material;
    PackMapEnvDataSkyCardExV46* ext;
};
struct PackMapEnvDataSkyCardsV75 {
    uint32_t cardCount;
    // Cards lie back to back. The stride is 164 bytes with 4-byte pointers and 200 with 8-byte
    // ones, since a card has nine pointers counting those of its two halves.
    PackMapEnvDataSkyCardV75* cards;
};
struct PackMapEnvDataSpawnModelDataV46 {
    uint32_t spawnRange[2];
    uint32_t lifeSpan[2];
    float scaleRange[2];
    float heightRange[2];
    float rotXRange[2];
    float rotYRange[2];
    float rotZRange[2];
    float probability;
    float delay;
    uint32_t flags;
    uint64_t animSequence;
    const char16_t* modelFile;
    // This word ends the record at 82 bytes with 4-byte pointers. No padding follows it, so the
    // next element of a spawns array starts right behind.
    uint16_t maxConcurrent;
};
struct PackMapEnvDataSpawnListV46 {
    uint32_t spawnCount;
    PackMapEnvDataSpawnModelDataV46* spawns;
};
// Two levels of arrays: a model is spawnGroups[i].spawns[j], with j bounded by the spawnCount of
// group i. The targets are a list of their own, and nothing in the layout makes targetCount equal
// to spawnGroupCount.
struct PackMapEnvDataSpawnGroupsV46 {
    uint32_t spawnGroupCount;
    PackMapEnvDataSpawnListV46* spawnGroups;
    uint32_t targetCount;
    // Bare 64-bit numbers without a packed struct around them, so read an entry with
    // EnvLoad(&targets[i]).
    uint64_t* targets;
};
// Thirty-one 4-byte values, one file reference and three counted arrays, the arrays standing
// between depthAttenuation and the foam values. The foam fields therefore lie at different offsets
// for 4-byte and 8-byte pointers, while those up to depthAttenuation do not.
struct PackMapEnvDataWaterV75 {
    uint32_t waterFlags;
    float animAmplitude;
    float animChoppiness;
    float animWind[2];
    float bumpAmount;
    float bumpAngle0;
    float bumpAngle1;
    float bumpScale0;
    float bumpScale1;
    float bumpSpeed0;
    float bumpSpeed1;
    float bumpTile0;
    float bumpTile1;
    float patternAngle;
    float patternTile;
    float patternSpeed;
    float patternEdge;
    uint32_t surfaceShallowColor;
    uint32_t surfaceDeepColor;
    uint32_t patternColor;
    float surfaceFresnel;
    float distortAmount;
    float depthAttenuation;
    const char16_t* materialFilename;
    uint32_t textureFilenameCount;
    // An array of text pointers. It looks like lights, but the entries lead to file names and not
    // to records, so the table gives it as ARRAY of PACK_SCHEMA_FILEREF instead of PTR_ARRAY.
    // Fetch entries with EnvLoad.
    const char16_t** textureFilenames;
    // Tokens and values are two arrays with two counts, unlike PackMapEnvDataShaderConstantV46,
    // which keeps a token and its value in one record. Nothing in the layout makes the counts
    // equal, so a loop that pairs them has to stop at the smaller one.
    uint32_t constantTokenCount;
    uint32_t* constantTokens;
    uint32_t constantValueCount;
    // Points to rows of four floats. constantValueCount counts rows, so a count of 3 means 12
    // floats, or 48 bytes.
    float (*constantValues)[4];
    float foamSpawn;
    float foamDissolve;
    float foamDepthAttenuation;
    uint32_t foamColor0;
    uint32_t foamColor1;
};
// Single bytes throughout, so the record is 7 bytes and its fields can be read at any address. The
// pointers in the wind array that lead here still need EnvLoad.
struct PackMapEnvDataWindV75 {
    uint8_t azimuth;
    uint8_t elevation;
    uint8_t noise;
    uint8_t speed;
    uint8_t gust;
    uint8_t gustFreq;
    uint8_t gustSpeed;
};
struct PackMapEnvDataAudioV46 {
    uint64_t token;
};
struct PackMapEnvDataBaseEx2V46 {
    uint32_t dummy;
};
// ext2 comes first, so the floats begin at byte 4 with 4-byte pointers and at byte 8 with 8-byte
// ones.
struct PackMapEnvDataBaseExV46 {
    PackMapEnvDataBaseEx2V46* ext2;
    float brightTime;
    float dimTime;
    float darkCoeff;
    float darkExp;
    float darkMin;
    float darkMax;
    float brightMin;
    float brightMax;
    float brightScale;
    float darkScale;
    float waterReflectionParams[4];
};
struct PackMapEnvDataShapeV46 {
    float center[3];
    float height;
    float fadeHorizInner;
    float fadeHorizOuter;
    float fadeVertical;
    // Counts points, not floats: vertexArray holds 2 * vertexCount floats. A count of 0 leaves no
    // element to read.
    uint32_t vertexCount;
    float (*vertexArray)[2];
    // Tells how to read the shape. The numbers differ from those of the zone type in the old local
    // record, where 0 is a cylinder, so never compare the two directly.
    uint8_t shapeType;  // 0 sphere, 1 cylinder, 2 prism
};
struct PackMapEnvDataSkyModeTexV75 {
    const char16_t* texPathNE;
    const char16_t* texPathSW;
    const char16_t* texPathT;
};

// Bytes 0 to 123 of the global and of a local record; Lighting and PField
// are the record kinds that changed between the versions kept.
#define VL_ENV_COMMON_FIELDS(Lighting, PField)                  \
    uint32_t lightingCount;                                     \
    Lighting* lighting;                                         \
    uint32_t lightingCharGroupCount;                            \
    PackMapEnvDataLightingCharGroupV46* lightingCharGroups;     \
    PackMapEnvDataCloudsV75* clouds;                            \
    uint32_t coloredLightRingCount;                             \
    PackMapEnvDataColoredLightRingsV46** coloredLightRings;     \
    uint32_t effectCount;                                       \
    PackMapEnvDataEffectV75** effect;                           \
    uint32_t hazeCount;                                         \
    PackMapEnvDataHazeV75** haze;                               \
    uint32_t particleFieldCount;                                \
    PField** particleFields;                                    \
    uint32_t particleFieldCutoutCount;                          \
    PackMapEnvDataPFieldCutoutV46* particleFieldCutouts;        \
    PackMapEnvDataSkyV75* sky;                                  \
    PackMapEnvDataSkyCardsV75* skyCards;                        \
    PackMapEnvDataSpawnGroupsV46* spawns;                       \
    uint32_t waterCount;                                        \
    PackMapEnvDataWaterV75** water;                             \
    uint32_t windCount;                                         \
    PackMapEnvDataWindV75** wind;                               \
    uint32_t audioCount;                                        \
    PackMapEnvDataAudioV46** audio;                             \
    const char16_t* name;                                       \
    uint32_t nightModCount;                                     \
    uint8_t* nightMods;                                         \
    uint64_t bindTarget;                                        \
    uint32_t flags;                                             \
    PackMapEnvDataBaseExV46* ext

// A zone record: the common fields, then what identifies the zone and where it applies. The
// parameters are reached through pointers only, so all instances have the same size and the same
// offsets; what changes with the version is how the data behind lighting and particleFields is
// read.
template <class Lighting, class PField>
struct PackMapEnvDataLocalT {
    // The macro leaves out its last semicolon, which this line supplies. The fields expand in
    // place, so they are direct members and the record keeps standard layout; a base class holding
    // them would lose that once the derived record adds data of its own.
    VL_ENV_COMMON_FIELDS(Lighting, PField);
    // Starts at byte 124 with 4-byte pointers, right after the common fields. This single byte
    // puts guid at 125 and shapeCount at 133.
    uint8_t type;  // 3 script zone, 4 global kind, 0 to 2 and 5 shape zone
    uint64_t guid;
    // A zone can have several shapes here, each with its own shapeType and fade distances, where
    // the old record has room for exactly one.
    uint32_t shapeCount;
    PackMapEnvDataShapeV46* shapeArray;
};
// The map-wide record. It has no type, guid or shapes; after the common fields come the sky
// textures and the star file. Code for the common fields can be a template over both record kinds,
// since the member names are the same.
template <class Lighting, class PField>
struct PackMapEnvDataGlobalT {
    VL_ENV_COMMON_FIELDS(Lighting, PField);
    // The count is stored, so the array need not have MAP_ENV_SKYBOX_MODES entries. Check an index
    // by mode against this number.
    uint32_t skyModeTexCount;
    PackMapEnvDataSkyModeTexV75* skyModeTex;
    const char16_t* starFile;
};
// Up to version 65 a local record carries its one zone shape in fields of
// its own; the zone type names the shape (0 cylinder, 1 prism, 2 sphere).
template <class Lighting, class PField>
struct PackMapEnvDataLocalOldShapeT {
    // Same first 124 bytes as in the later local record, and type and guid follow at the same
    // offsets. The two layouts part only after guid.
    VL_ENV_COMMON_FIELDS(Lighting, PField);
    // These numbers can't be copied into shapeType, because the order differs: cylinder 0, prism 1
    // and sphere 2 here are 1, 2 and 0 there. For 0 to 2 the step is (type + 1) % 3, so a sphere
    // gives (2 + 1) % 3 = 0.
    uint8_t type;
    uint64_t guid;
    float center[3];
    // Two values where PackMapEnvDataShapeV46 has the single field height, so the vertical extent
    // has to be converted and not copied when a zone is carried over.
    float zRange[2];
    float fadeHorizInner;
    float fadeHorizOuter;
    float fadeVertical;
    // Counts pairs of floats, as in the later shape. The element type is the same, so the points
    // need no conversion.
    uint32_t vertexCount;
    float (*vertexArray)[2];
};
#undef VL_ENV_COMMON_FIELDS
// The root of the chunk. Its own size does not depend on the parameters, so a root read through
// the wrong version looks plausible, and the error shows only in the records behind it. Pick the
// instance by the chunk version before following either pointer.
template <class Local, class Global>
struct PackMapEnvironmentT {
    uint32_t dataLocalCount;
    // Records lie back to back, so the stride comes from Local: 141 bytes for the layouts with a
    // shape array and 173 for the older ones, counted with 4-byte pointers. With the wrong type
    // every record after the first is misplaced.
    Local* dataLocalArray;
    Global* dataGlobal;
};

using PackMapEnvDataLocalV75 = PackMapEnvDataLocalT<PackMapEnvDataLightingV75, PackMapEnvDataPFieldV75>;
using PackMapEnvDataGlobalV75 = PackMapEnvDataGlobalT<PackMapEnvDataLightingV75, PackMapEnvDataPFieldV75>;
using PackMapEnvironmentV75 = PackMapEnvironmentT<PackMapEnvDataLocalV75, PackMapEnvDataGlobalV75>;

// Versions 68 to 70: the back light is a light record of its own.
struct PackMapEnvDataLightingV68 {
    uint32_t lightCount;
    PackMapEnvDataLightV75** lights;
    float shadowInfluence;
    // A pointer to a whole light, so its colour and intensity lie outside this record. In version
    // 75 they lie inside it, at the place of this pointer.
    PackMapEnvDataLightV75* backlight;
};
// Versions 66 and 67: no back light.
struct PackMapEnvDataLightingV66 {
    // The same three fields open the V68 and V75 records, so code that needs only the lights and
    // shadowInfluence can be written once as a template. Any back light value has to come from
    // elsewhere for this layout.
    uint32_t lightCount;
    PackMapEnvDataLightV75** lights;
    float shadowInfluence;
};
// Up to version 64 a lighting group is its lights alone.
struct PackMapEnvDataLightingV64 {
    // There is no shadowInfluence in this layout, so a conversion to a later one has to supply a
    // value itself.
    uint32_t lightCount;
    PackMapEnvDataLightV75** lights;
};
using PackMapEnvironmentV65 =
    PackMapEnvironmentT<PackMapEnvDataLocalOldShapeT<PackMapEnvDataLightingV66, PackMapEnvDataPFieldV66>,
                        PackMapEnvDataGlobalT<PackMapEnvDataLightingV66, PackMapEnvDataPFieldV66>>;
using PackMapEnvironmentV64 =
    PackMapEnvironmentT<PackMapEnvDataLocalOldShapeT<PackMapEnvDataLightingV64, PackMapEnvDataPFieldV66>,
                        PackMapEnvDataGlobalT<PackMapEnvDataLightingV64, PackMapEnvDataPFieldV66>>;
using PackMapEnvironmentV70 =
    PackMapEnvironmentT<PackMapEnvDataLocalT<PackMapEnvDataLightingV68, PackMapEnvDataPFieldV75>,
                        PackMapEnvDataGlobalT<PackMapEnvDataLightingV68, PackMapEnvDataPFieldV75>>;
using PackMapEnvironmentV68 =
    PackMapEnvironmentT<PackMapEnvDataLocalT<PackMapEnvDataLightingV68, PackMapEnvDataPFieldV66>,
                        PackMapEnvDataGlobalT<PackMapEnvDataLightingV68, PackMapEnvDataPFieldV66>>;
using PackMapEnvironmentV66 =
    PackMapEnvironmentT<PackMapEnvDataLocalT<PackMapEnvDataLightingV66, PackMapEnvDataPFieldV66>,
                        PackMapEnvDataGlobalT<PackMapEnvDataLightingV66, PackMapEnvDataPFieldV66>>;
#pragma pack(pop)

// An entry gives a type and a name but no offset, so a field's place follows from the entries
// before it: 3 + 4 + 12 = 19. Swapping two entries is as wrong as giving one the wrong type.
inline constexpr PackFieldDef PACK_MAP_ENV_LIGHT_V75[] = {
    PackField(PACK_FIELD_BYTE3, "color"),
    PackField(PACK_FIELD_FLOAT, "intensity"),
    PackField(PACK_FIELD_FLOAT3, "direction"),
    PackFieldEnd("PackMapEnvDataLightV75", 19),
};
// PTR_ARRAY covers the count and the pointer, 8 bytes, as ARRAY does, but the elements are
// pointers to the named record. The sum is 8 + 4 + 3 + 4 = 19; that a light is also 19 bytes is a
// coincidence.
inline constexpr PackFieldDef PACK_MAP_ENV_LIGHTING_V75[] = {
    PackFieldRef(PACK_FIELD_PTR_ARRAY, "lights", PACK_MAP_ENV_LIGHT_V75),
    PackField(PACK_FIELD_FLOAT, "shadowInfluence"),
    PackField(PACK_FIELD_BYTE3, "backlightColor"),
    PackField(PACK_FIELD_FLOAT, "backlightIntensity"),
    PackFieldEnd("PackMapEnvDataLightingV75", 19),
};
// The back light uses the same table as the other lights, through a single pointer: 8 + 4 + 4 =
// 16.
inline constexpr PackFieldDef PACK_MAP_ENV_LIGHTING_V68[] = {
    PackFieldRef(PACK_FIELD_PTR_ARRAY, "lights", PACK_MAP_ENV_LIGHT_V75),
    PackField(PACK_FIELD_FLOAT, "shadowInfluence"),
    PackFieldRef(PACK_FIELD_PTR, "backlight", PACK_MAP_ENV_LIGHT_V75),
    PackFieldEnd("PackMapEnvDataLightingV68", 16),
};
inline constexpr PackFieldDef PACK_MAP_ENV_LIGHTING_V64[] = {
    PackFieldRef(PACK_FIELD_PTR_ARRAY, "lights", PACK_MAP_ENV_LIGHT_V75),
    PackFieldEnd("PackMapEnvDataLightingV64", 8),
};
// Used for version 65 as well as for 66 and 67, in spite of the suffix: the lighting record gained
// shadowInfluence one version before the local record changed its shape fields.
inline constexpr PackFieldDef PACK_MAP_ENV_LIGHTING_V66[] = {
    PackFieldRef(PACK_FIELD_PTR_ARRAY, "lights", PACK_MAP_ENV_LIGHT_V75),
    PackField(PACK_FIELD_FLOAT, "shadowInfluence"),
    PackFieldEnd("PackMapEnvDataLightingV66", 12),
};
inline constexpr PackFieldDef PACK_MAP_ENV_LIGHTING_CHAR_V46[] = {
    PackField(PACK_FIELD_FLOAT, "sunScale"),
    PackField(PACK_FIELD_FLOAT, "saturation"),
    PackField(PACK_FIELD_FLOAT, "sunFill"),
    PackField(PACK_FIELD_FLOAT, "ambScale"),
    PackField(PACK_FIELD_FLOAT, "ambFill"),
    PackField(PACK_FIELD_BYTE, "flags"),
    PackFieldEnd("PackMapEnvDataLightingCharV46", 21),
};
// A record holding one counted array comes to 8 bytes: the count and the pointer. The clouds, sky
// card and spawn list tables follow the same pattern.
inline constexpr PackFieldDef PACK_MAP_ENV_LIGHTING_CHAR_GROUP_V46[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "lightingChar", PACK_MAP_ENV_LIGHTING_CHAR_V46),
    PackFieldEnd("PackMapEnvDataLightingCharGroupV46", 8),
};
inline constexpr PackFieldDef PACK_MAP_ENV_LAYER_ATTRIBUTES_V75[] = {
    PackField(PACK_FIELD_FLOAT, "brightness"),
    PackField(PACK_FIELD_FLOAT, "density"),
    PackField(PACK_FIELD_FLOAT, "haze"),
    PackField(PACK_FIELD_FLOAT, "lightIntensity"),
    PackField(PACK_FIELD_FLOAT2, "velocity"),
    PackField(PACK_FIELD_FLOAT, "fadeWidth"),
    PackField(PACK_FIELD_FLOAT, "fadeEnd"),
    PackField(PACK_FIELD_DWORD, "reserved"),
    PackFieldEnd("PackMapEnvDataLayerAttributesV75", 36),
};
// Five floats, a file reference, a counted array, a text and a dword: 20 + 4 + 8 + 4 + 4 = 40.
// attributeCount is covered by the entry for attributes.
inline constexpr PackFieldDef PACK_MAP_ENV_LAYER_V75[] = {
    PackField(PACK_FIELD_FLOAT, "altitude"),
    PackField(PACK_FIELD_FLOAT, "cutOut"),
    PackField(PACK_FIELD_FLOAT, "depth"),
    PackField(PACK_FIELD_FLOAT, "extent"),
    PackField(PACK_FIELD_FLOAT, "scale"),
    PackField(PACK_FIELD_FILEREF, "texture"),
    PackFieldRef(PACK_FIELD_ARRAY, "attributes", PACK_MAP_ENV_LAYER_ATTRIBUTES_V75),
    PackField(PACK_FIELD_WSTRING, "name"),
    PackField(PACK_FIELD_DWORD, "reserved"),
    PackFieldEnd("PackMapEnvDataLayerV75", 40),
};
inline constexpr PackFieldDef PACK_MAP_ENV_CLOUDS_V75[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "layers", PACK_MAP_ENV_LAYER_V75),
    PackFieldEnd("PackMapEnvDataCloudsV75", 8),
};
// FIXED_ARRAY takes the length as its last argument and describes elements inside the record, so
// neither a count nor a pointer is added. The 6 here must stay equal to the array lengths in the
// struct.
inline constexpr PackFieldDef PACK_MAP_ENV_COLORED_LIGHT_RINGS_V46[] = {
    PackField(PACK_FIELD_FLOAT2, "range"),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "distances", PACK_SCHEMA_FLOAT, 6),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "lightColors", PACK_SCHEMA_BYTE4, 6),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "shadowColors", PACK_SCHEMA_BYTE4, 6),
    PackFieldEnd("PackMapEnvDataColoredLightRingsV46", 80),
};
// Four struct types share this table. Its name string matches none of them, so don't search for a
// struct of that name.
inline constexpr PackFieldDef PACK_MAP_ENV_DUMMY_V46[] = {
    PackField(PACK_FIELD_DWORD, "dummy"),
    PackFieldEnd("PackMapEnvDataDummyV46", 4),
};
// Colours are BYTE4 and flags is DWORD, although the struct declares them all as uint32_t. The
// width is the same, so the size would not reveal a mix-up of the two.
inline constexpr PackFieldDef PACK_MAP_ENV_EFFECT_V75[] = {
    PackField(PACK_FIELD_BYTE4, "glow"),
    PackField(PACK_FIELD_BYTE4, "tintColor"),
    PackField(PACK_FIELD_BYTE4, "tintTargetColor"),
    PackField(PACK_FIELD_FLOAT, "saturation"),
    PackField(PACK_FIELD_FLOAT, "tintAmount"),
    PackField(PACK_FIELD_FLOAT, "tintFocus"),
    PackField(PACK_FIELD_BYTE4, "glowLevel"),
    PackField(PACK_FIELD_FLOAT, "glowAmplify"),
    PackField(PACK_FIELD_FLOAT, "focalDepth"),
    PackField(PACK_FIELD_FLOAT, "focalRange"),
    PackField(PACK_FIELD_FLOAT, "ssaoAmount"),
    PackField(PACK_FIELD_FLOAT, "ssaoBrighten"),
    PackField(PACK_FIELD_FLOAT, "ssaoContrast"),
    PackField(PACK_FIELD_FLOAT, "ssaoSunScale"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_FILEREF, "clutTexturePath"),
    PackFieldRef(PACK_FIELD_PTR, "ext", PACK_MAP_ENV_DUMMY_V46),
    PackFieldEnd("PackMapEnvDataEffectV75", 68),
};
inline constexpr PackFieldDef PACK_MAP_ENV_HAZE_V75[] = {
    PackField(PACK_FIELD_BYTE4, "nearColor"),
    PackField(PACK_FIELD_BYTE4, "farColor"),
    PackField(PACK_FIELD_FLOAT2, "distRange"),
    PackField(PACK_FIELD_BYTE4, "heightColor"),
    PackField(PACK_FIELD_FLOAT2, "heightRange"),
    PackField(PACK_FIELD_FLOAT, "depthCue"),
    PackField(PACK_FIELD_FLOAT2, "sunDirRange"),
    PackFieldEnd("PackMapEnvDataHazeV75", 40),
};
// Particle fields: the frame rate's type is the parameter.
#define VL_ENV_PFIELD_SCHEMA(id, fpsType, text)                  \
    inline constexpr PackFieldDef id[] = {                       \
        PackField(PACK_FIELD_FLOAT, "altitude"),                 \
        PackField(PACK_FIELD_FLOAT2, "angle"),                   \
        PackField(PACK_FIELD_WORD, "clusterCount"),              \
        PackField(PACK_FIELD_FLOAT2, "clustering"),              \
        PackField(PACK_FIELD_FLOAT, "depth"),                    \
        PackField(PACK_FIELD_FLOAT, "deviation"),                \
        PackField(PACK_FIELD_FLOAT2, "deviationSpeed"),          \
        PackField(PACK_FIELD_WORD, "extent"),                    \
        PackField(PACK_FIELD_FLOAT, "fade"),                     \
        PackField(PACK_FIELD_FLOAT3, "fieldDirection"),          \
        PackField(PACK_FIELD_WORD, "flags"),                     \
        PackField(PACK_FIELD_FLOAT2, "lifetime"),                \
        PackField(PACK_FIELD_FLOAT2, "opacity"),                 \
        PackField(PACK_FIELD_WORD, "particleCount"),             \
        PackField(PACK_FIELD_FLOAT2, "period"),                  \
        PackField(PACK_FIELD_FLOAT2, "rotation"),                \
        PackField(PACK_FIELD_FLOAT2, "scaleX"),                  \
        PackField(PACK_FIELD_FLOAT2, "scaleY"),                  \
        PackField(PACK_FIELD_DWORD, "seed"),                     \
        PackField(PACK_FIELD_FLOAT2, "speed"),                   \
        PackField(PACK_FIELD_DWORD2, "texColRow"),               \
        PackField(fpsType, "texFPS"),                            \
        PackField(PACK_FIELD_FILEREF, "texPath"),                \
        PackField(PACK_FIELD_BYTE, "type"),                      \
        PackField(PACK_FIELD_WSTRING, "name"),                   \
        PackField(PACK_FIELD_DWORD, "reserved"),                 \
        PackFieldEnd(text, fpsType == PACK_FIELD_FLOAT ? 145 : 143), \
    }
// Passing PACK_FIELD_FLOAT selects 145 in the size expression of the macro. The struct this
// belongs to is the float instance, so the field type here and the template argument there must
// change together.
VL_ENV_PFIELD_SCHEMA(PACK_MAP_ENV_PFIELD_V75, PACK_FIELD_FLOAT, "PackMapEnvDataPFieldV75");
// A word for the frame rate takes 2 bytes less, hence 143. Layouts from version 64 up to 69 use
// this table.
VL_ENV_PFIELD_SCHEMA(PACK_MAP_ENV_PFIELD_V66, PACK_FIELD_WORD, "PackMapEnvDataPFieldV66");
#undef VL_ENV_PFIELD_SCHEMA
inline constexpr PackFieldDef PACK_MAP_ENV_PFIELD_CUTOUT_V46[] = {
    PackField(PACK_FIELD_WSTRING, "name"),
    PackField(PACK_FIELD_FLOAT4, "x"),
    PackField(PACK_FIELD_FLOAT4, "y"),
    PackField(PACK_FIELD_FLOAT4, "z"),
    PackFieldEnd("PackMapEnvDataPFieldCutoutV46", 52),
};
// One byte and thirteen floats: 1 + 13 * 4 = 53. Day and night entries are alike except for the
// prefix, so a swapped pair would keep the size and pass unnoticed there.
inline constexpr PackFieldDef PACK_MAP_ENV_SKY_V75[] = {
    PackField(PACK_FIELD_BYTE, "flags"),
    PackField(PACK_FIELD_FLOAT, "dayBrightness"),
    PackField(PACK_FIELD_FLOAT, "dayHazeBottom"),
    PackField(PACK_FIELD_FLOAT, "dayHazeDensity"),
    PackField(PACK_FIELD_FLOAT, "dayHazeFalloff"),
    PackField(PACK_FIELD_FLOAT, "dayLightIntensity"),
    PackField(PACK_FIELD_FLOAT, "dayStarDensity"),
    PackField(PACK_FIELD_FLOAT, "nightBrightness"),
    PackField(PACK_FIELD_FLOAT, "nightHazeBottom"),
    PackField(PACK_FIELD_FLOAT, "nightHazeDensity"),
    PackField(PACK_FIELD_FLOAT, "nightHazeFalloff"),
    PackField(PACK_FIELD_FLOAT, "nightLightIntensity"),
    PackField(PACK_FIELD_FLOAT, "nightStarDensity"),
    PackField(PACK_FIELD_FLOAT, "verticalOffset"),
    PackFieldEnd("PackMapEnvDataSkyV75", 53),
};
inline constexpr PackFieldDef PACK_MAP_ENV_LENS_FLARE_ATOM_V46[] = {
    PackField(PACK_FIELD_DWORD, "rows"),
    PackField(PACK_FIELD_DWORD, "columns"),
    PackField(PACK_FIELD_DWORD, "start"),
    PackField(PACK_FIELD_FLOAT, "fps"),
    PackField(PACK_FIELD_BYTE4, "color"),
    PackField(PACK_FIELD_FLOAT2, "offset"),
    PackField(PACK_FIELD_FLOAT2, "scale"),
    PackField(PACK_FIELD_FLOAT, "baseRotation"),
    PackField(PACK_FIELD_FLOAT, "cameraRotation"),
    PackField(PACK_FIELD_BYTE, "flags"),
    PackFieldEnd("PackMapEnvLensFlareAtomV46", 45),
};
inline constexpr PackFieldDef PACK_MAP_ENV_LENS_FLARE_TEXTURE_V46[] = {
    PackField(PACK_FIELD_FILEREF, "texture"),
    PackFieldEnd("PackMapEnvLensFlareTextureV46", 4),
};
inline constexpr PackFieldDef PACK_MAP_ENV_SHADER_CONSTANT_V46[] = {
    PackField(PACK_FIELD_DWORD, "token"),
    PackField(PACK_FIELD_FLOAT4, "value"),
    PackFieldEnd("PackMapEnvDataShaderConstantV46", 20),
};
// Three arrays at 8 bytes, a file reference, five floats and a byte: 24 + 4 + 20 + 1 = 49.
inline constexpr PackFieldDef PACK_MAP_ENV_LENS_FLARE_V46[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "atoms", PACK_MAP_ENV_LENS_FLARE_ATOM_V46),
    PackFieldRef(PACK_FIELD_ARRAY, "textures", PACK_MAP_ENV_LENS_FLARE_TEXTURE_V46),
    PackField(PACK_FIELD_FILEREF, "material"),
    PackField(PACK_FIELD_FLOAT2, "fadeBand"),
    PackField(PACK_FIELD_FLOAT2, "reverseFadeBand"),
    PackField(PACK_FIELD_FLOAT, "opacityCoeff"),
    PackField(PACK_FIELD_BYTE, "flags"),
    PackFieldRef(PACK_FIELD_ARRAY, "constants", PACK_MAP_ENV_SHADER_CONSTANT_V46),
    PackFieldEnd("PackMapEnvLensFlareV46", 49),
};
// Fifteen floats' worth of values would be 60; here 14 floats, one file reference and two pointers
// give 56 + 4 + 8 = 68. A card embeds this record twice, so a change of size here counts double in
// its table.
inline constexpr PackFieldDef PACK_MAP_ENV_SKY_CARD_ATTRIBUTES_V75[] = {
    PackField(PACK_FIELD_FLOAT, "azimuth"),
    PackField(PACK_FIELD_FLOAT, "density"),
    PackField(PACK_FIELD_FLOAT, "hazeDensity"),
    PackField(PACK_FIELD_FLOAT, "latitude"),
    PackField(PACK_FIELD_FLOAT, "lightIntensity"),
    PackField(PACK_FIELD_FLOAT, "minHaze"),
    PackField(PACK_FIELD_FLOAT2, "scale"),
    PackField(PACK_FIELD_FLOAT, "speed"),
    PackField(PACK_FIELD_FILEREF, "texture"),
    PackField(PACK_FIELD_FLOAT4, "textureUV"),
    PackField(PACK_FIELD_FLOAT, "brightness"),
    PackFieldRef(PACK_FIELD_PTR, "lensFlare", PACK_MAP_ENV_LENS_FLARE_V46),
    PackFieldRef(PACK_FIELD_PTR, "ext", PACK_MAP_ENV_DUMMY_V46),
    PackFieldEnd("PackMapEnvDataSkyCardAttributesV75", 68),
};
inline constexpr PackFieldDef PACK_MAP_ENV_SHADER_TEXTURE_V46[] = {
    PackField(PACK_FIELD_FILEREF, "filename"),
    PackField(PACK_FIELD_FLOAT4, "textureUV"),
    PackFieldEnd("PackMapEnvDataShaderTextureV46", 20),
};
inline constexpr PackFieldDef PACK_ENV_SKY_CARD_ANIMATION_V46[] = {
    PackField(PACK_FIELD_FLOAT2, "textureAnimTranslation"),
    PackField(PACK_FIELD_FLOAT2, "textureAnimScaleRangeX"),
    PackField(PACK_FIELD_FLOAT2, "textureAnimScaleRangeY"),
    PackField(PACK_FIELD_FLOAT2, "textureAnimScaleSpeed"),
    PackField(PACK_FIELD_FLOAT, "textureAnimRotation"),
    PackField(PACK_FIELD_DWORD, "texCoords"),
    PackFieldEnd("PackEnvDataSkyCardAnimationV46", 40),
};
inline constexpr PackFieldDef PACK_MAP_ENV_SKY_CARD_FLIPBOOK_V46[] = {
    PackField(PACK_FIELD_DWORD, "rows"),
    PackField(PACK_FIELD_DWORD, "columns"),
    PackField(PACK_FIELD_DWORD, "start"),
    PackField(PACK_FIELD_DWORD, "count"),
    PackField(PACK_FIELD_FLOAT, "fps"),
    PackFieldEnd("PackMapEnvDataSkycardFlipbookV46", 20),
};
// INLINE adds the full size of the named table and not that of a pointer: 4 + 8 + 8 + 40 + 20 =
// 80. A field added to the animation or flipbook table therefore changes this number as well.
inline constexpr PackFieldDef PACK_MAP_ENV_SKY_CARD_MATERIAL_V46[] = {
    PackField(PACK_FIELD_FILEREF, "filename"),
    PackFieldRef(PACK_FIELD_ARRAY, "constants", PACK_MAP_ENV_SHADER_CONSTANT_V46),
    PackFieldRef(PACK_FIELD_ARRAY, "textures", PACK_MAP_ENV_SHADER_TEXTURE_V46),
    PackFieldRef(PACK_FIELD_INLINE, "textureAnimation", PACK_ENV_SKY_CARD_ANIMATION_V46),
    PackFieldRef(PACK_FIELD_INLINE, "flipbook", PACK_MAP_ENV_SKY_CARD_FLIPBOOK_V46),
    PackFieldEnd("PackMapEnvDataSkyCardMaterialV46", 80),
};
// Both halves count in full: 68 + 68 + 4 + 4 + 12 + 4 + 4 = 164.
inline constexpr PackFieldDef PACK_MAP_ENV_SKY_CARD_V75[] = {
    PackFieldRef(PACK_FIELD_INLINE, "day", PACK_MAP_ENV_SKY_CARD_ATTRIBUTES_V75),
    PackFieldRef(PACK_FIELD_INLINE, "night", PACK_MAP_ENV_SKY_CARD_ATTRIBUTES_V75),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_WSTRING, "name"),
    PackField(PACK_FIELD_FLOAT3, "location"),
    PackFieldRef(PACK_FIELD_PTR, "material", PACK_MAP_ENV_SKY_CARD_MATERIAL_V46),
    PackFieldRef(PACK_FIELD_PTR, "ext", PACK_MAP_ENV_DUMMY_V46),
    PackFieldEnd("PackMapEnvDataSkyCardV75", 164),
};
inline constexpr PackFieldDef PACK_MAP_ENV_SKY_CARDS_V75[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "cards", PACK_MAP_ENV_SKY_CARD_V75),
    PackFieldEnd("PackMapEnvDataSkyCardsV75", 8),
};
// Seven pairs, two floats and a dword make 68 bytes; the quadword, the file reference and the word
// bring it to 68 + 8 + 4 + 2 = 82.
inline constexpr PackFieldDef PACK_MAP_ENV_SPAWN_MODEL_DATA_V46[] = {
    PackField(PACK_FIELD_DWORD2, "spawnRange"),
    PackField(PACK_FIELD_DWORD2, "lifeSpan"),
    PackField(PACK_FIELD_FLOAT2, "scaleRange"),
    PackField(PACK_FIELD_FLOAT2, "heightRange"),
    PackField(PACK_FIELD_FLOAT2, "rotXRange"),
    PackField(PACK_FIELD_FLOAT2, "rotYRange"),
    PackField(PACK_FIELD_FLOAT2, "rotZRange"),
    PackField(PACK_FIELD_FLOAT, "probability"),
    PackField(PACK_FIELD_FLOAT, "delay"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackField(PACK_FIELD_QWORD, "animSequence"),
    PackField(PACK_FIELD_FILEREF, "modelFile"),
    PackField(PACK_FIELD_WORD, "maxConcurrent"),
    PackFieldEnd("PackMapEnvDataSpawnModelDataV46", 82),
};
inline constexpr PackFieldDef PACK_MAP_ENV_SPAWN_LIST_V46[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "spawns", PACK_MAP_ENV_SPAWN_MODEL_DATA_V46),
    PackFieldEnd("PackMapEnvDataSpawnListV46", 8),
};
// The targets are bare numbers, so the element table is the basic PACK_SCHEMA_QWORD and not a
// record table.
inline constexpr PackFieldDef PACK_MAP_ENV_SPAWN_GROUPS_V46[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "spawnGroups", PACK_MAP_ENV_SPAWN_LIST_V46),
    PackFieldRef(PACK_FIELD_ARRAY, "targets", PACK_SCHEMA_QWORD),
    PackFieldEnd("PackMapEnvDataSpawnGroupsV46", 16),
};
// The three arrays use basic element tables: file references, dwords and groups of four floats.
// With FLOAT4 as the element, the stored count means rows, in line with float
// (*constantValues)[4]. In total 31 * 4 + 4 + 3 * 8 would count the foam twice if it were added
// again; the sum to keep is 144.
inline constexpr PackFieldDef PACK_MAP_ENV_WATER_V75[] = {
    PackField(PACK_FIELD_DWORD, "waterFlags"),
    PackField(PACK_FIELD_FLOAT, "animAmplitude"),
    PackField(PACK_FIELD_FLOAT, "animChoppiness"),
    PackField(PACK_FIELD_FLOAT2, "animWind"),
    PackField(PACK_FIELD_FLOAT, "bumpAmount"),
    PackField(PACK_FIELD_FLOAT, "bumpAngle0"),
    PackField(PACK_FIELD_FLOAT, "bumpAngle1"),
    PackField(PACK_FIELD_FLOAT, "bumpScale0"),
    PackField(PACK_FIELD_FLOAT, "bumpScale1"),
    PackField(PACK_FIELD_FLOAT, "bumpSpeed0"),
    PackField(PACK_FIELD_FLOAT, "bumpSpeed1"),
    PackField(PACK_FIELD_FLOAT, "bumpTile0"),
    PackField(PACK_FIELD_FLOAT, "bumpTile1"),
    PackField(PACK_FIELD_FLOAT, "patternAngle"),
    PackField(PACK_FIELD_FLOAT, "patternTile"),
    PackField(PACK_FIELD_FLOAT, "patternSpeed"),
    PackField(PACK_FIELD_FLOAT, "patternEdge"),
    PackField(PACK_FIELD_BYTE4, "surfaceShallowColor"),
    PackField(PACK_FIELD_BYTE4, "surfaceDeepColor"),
    PackField(PACK_FIELD_BYTE4, "patternColor"),
    PackField(PACK_FIELD_FLOAT, "surfaceFresnel"),
    PackField(PACK_FIELD_FLOAT, "distortAmount"),
    PackField(PACK_FIELD_FLOAT, "depthAttenuation"),
    PackField(PACK_FIELD_FILEREF, "materialFilename"),
    PackFieldRef(PACK_FIELD_ARRAY, "textureFilenames", PACK_SCHEMA_FILEREF),
    PackFieldRef(PACK_FIELD_ARRAY, "constantTokens", PACK_SCHEMA_DWORD),
    PackFieldRef(PACK_FIELD_ARRAY, "constantValues", PACK_SCHEMA_FLOAT4),
    PackField(PACK_FIELD_FLOAT, "foamSpawn"),
    PackField(PACK_FIELD_FLOAT, "foamDissolve"),
    PackField(PACK_FIELD_FLOAT, "foamDepthAttenuation"),
    PackField(PACK_FIELD_BYTE4, "foamColor0"),
    PackField(PACK_FIELD_BYTE4, "foamColor1"),
    PackFieldEnd("PackMapEnvDataWaterV75", 144),
};
inline constexpr PackFieldDef PACK_MAP_ENV_WIND_V75[] = {
    PackField(PACK_FIELD_BYTE, "azimuth"),
    PackField(PACK_FIELD_BYTE, "elevation"),
    PackField(PACK_FIELD_BYTE, "noise"),
    PackField(PACK_FIELD_BYTE, "speed"),
    PackField(PACK_FIELD_BYTE, "gust"),
    PackField(PACK_FIELD_BYTE, "gustFreq"),
    PackField(PACK_FIELD_BYTE, "gustSpeed"),
    PackFieldEnd("PackMapEnvDataWindV75", 7),
};
inline constexpr PackFieldDef PACK_MAP_ENV_AUDIO_V46[] = {
    PackField(PACK_FIELD_QWORD, "token"),
    PackFieldEnd("PackMapEnvDataAudioV46", 8),
};
// One pointer, ten floats and a group of four: 4 + 40 + 16 = 60. The pointer entry has to stay
// first, as ext2 does in the struct.
inline constexpr PackFieldDef PACK_MAP_ENV_BASE_EX_V46[] = {
    PackFieldRef(PACK_FIELD_PTR, "ext2", PACK_MAP_ENV_DUMMY_V46),
    PackField(PACK_FIELD_FLOAT, "brightTime"),
    PackField(PACK_FIELD_FLOAT, "dimTime"),
    PackField(PACK_FIELD_FLOAT, "darkCoeff"),
    PackField(PACK_FIELD_FLOAT, "darkExp"),
    PackField(PACK_FIELD_FLOAT, "darkMin"),
    PackField(PACK_FIELD_FLOAT, "darkMax"),
    PackField(PACK_FIELD_FLOAT, "brightMin"),
    PackField(PACK_FIELD_FLOAT, "brightMax"),
    PackField(PACK_FIELD_FLOAT, "brightScale"),
    PackField(PACK_FIELD_FLOAT, "darkScale"),
    PackField(PACK_FIELD_FLOAT4, "waterReflectionParams"),
    PackFieldEnd("PackMapEnvDataBaseExV46", 60),
};
// Seven floats, a counted array of float pairs and a byte: 28 + 8 + 1 = 37. Old local records
// don't use this table; their shape fields are listed in the record itself.
inline constexpr PackFieldDef PACK_MAP_ENV_SHAPE_V46[] = {
    PackField(PACK_FIELD_FLOAT3, "center"),
    PackField(PACK_FIELD_FLOAT, "height"),
    PackField(PACK_FIELD_FLOAT, "fadeHorizInner"),
    PackField(PACK_FIELD_FLOAT, "fadeHorizOuter"),
    PackField(PACK_FIELD_FLOAT, "fadeVertical"),
    PackFieldRef(PACK_FIELD_ARRAY, "vertexArray", PACK_SCHEMA_FLOAT2),
    PackField(PACK_FIELD_BYTE, "shapeType"),
    PackFieldEnd("PackMapEnvDataShapeV46", 37),
};
inline constexpr PackFieldDef PACK_MAP_ENV_SKY_MODE_TEX_V75[] = {
    PackField(PACK_FIELD_FILEREF, "texPathNE"),
    PackField(PACK_FIELD_FILEREF, "texPathSW"),
    PackField(PACK_FIELD_FILEREF, "texPathT"),
    PackFieldEnd("PackMapEnvDataSkyModeTexV75", 12),
};

// The common 124 bytes of a record, then the local or the global tail.
#define VL_ENV_COMMON_SCHEMA(lighting, pfield)                                                   \
    PackFieldRef(PACK_FIELD_ARRAY, "lighting", lighting),                                         \
        PackFieldRef(PACK_FIELD_ARRAY, "lightingCharGroups", PACK_MAP_ENV_LIGHTING_CHAR_GROUP_V46), \
        PackFieldRef(PACK_FIELD_PTR, "clouds", PACK_MAP_ENV_CLOUDS_V75),                          \
        PackFieldRef(PACK_FIELD_PTR_ARRAY, "coloredLightRings", PACK_MAP_ENV_COLORED_LIGHT_RINGS_V46), \
        PackFieldRef(PACK_FIELD_PTR_ARRAY, "effect", PACK_MAP_ENV_EFFECT_V75),                    \
        PackFieldRef(PACK_FIELD_PTR_ARRAY, "haze", PACK_MAP_ENV_HAZE_V75),                        \
        PackFieldRef(PACK_FIELD_PTR_ARRAY, "particleFields", pfield),                             \
        PackFieldRef(PACK_FIELD_ARRAY, "particleFieldCutouts", PACK_MAP_ENV_PFIELD_CUTOUT_V46),   \
        PackFieldRef(PACK_FIELD_PTR, "sky", PACK_MAP_ENV_SKY_V75),                                \
        PackFieldRef(PACK_FIELD_PTR, "skyCards", PACK_MAP_ENV_SKY_CARDS_V75),                     \
        PackFieldRef(PACK_FIELD_PTR, "spawns", PACK_MAP_ENV_SPAWN_GROUPS_V46),                    \
        PackFieldRef(PACK_FIELD_PTR_ARRAY, "water", PACK_MAP_ENV_WATER_V75),                      \
        PackFieldRef(PACK_FIELD_PTR_ARRAY, "wind", PACK_MAP_ENV_WIND_V75),                        \
        PackFieldRef(PACK_FIELD_PTR_ARRAY, "audio", PACK_MAP_ENV_AUDIO_V46),                      \
        PackField(PACK_FIELD_WSTRING, "name"),                                                    \
        PackFieldRef(PACK_FIELD_ARRAY, "nightMods", PACK_SCHEMA_BYTE),                            \
        PackField(PACK_FIELD_QWORD, "bindTarget"),                                                \
        PackField(PACK_FIELD_DWORD, "flags"),                                                     \
        PackFieldRef(PACK_FIELD_PTR, "ext", PACK_MAP_ENV_BASE_EX_V46)
// Builds the local table of a version and then its global and root tables, which refer to it by
// the pasted suffix. The size 141 is fixed for every version, since lighting and pfield are
// reached through pointers: 124 + 1 + 8 + 8. The last line has no semicolon, so each use supplies
// it.
#define VL_ENV_VERSION_SCHEMAS(suffix, lighting, pfield)                                          \
    inline constexpr PackFieldDef PACK_MAP_ENV_DATA_LOCAL_##suffix[] = {                          \
        VL_ENV_COMMON_SCHEMA(lighting, pfield),                                                   \
        PackField(PACK_FIELD_BYTE, "type"),                                                       \
        PackField(PACK_FIELD_QWORD, "guid"),                                                      \
        PackFieldRef(PACK_FIELD_ARRAY, "shapeArray", PACK_MAP_ENV_SHAPE_V46),                     \
        PackFieldEnd("PackMapEnvDataLocal" #suffix, 141),                                           \
    };                                                                                            \
    VL_ENV_GLOBAL_AND_ROOT_SCHEMAS(suffix, lighting, pfield)
// The global record and the root of a version, after its local record.
#define VL_ENV_GLOBAL_AND_ROOT_SCHEMAS(suffix, lighting, pfield)                                  \
    inline constexpr PackFieldDef PACK_MAP_ENV_DATA_GLOBAL_##suffix[] = {                         \
        VL_ENV_COMMON_SCHEMA(lighting, pfield),                                                   \
        PackFieldRef(PACK_FIELD_ARRAY, "skyModeTex", PACK_MAP_ENV_SKY_MODE_TEX_V75),              \
        PackField(PACK_FIELD_FILEREF, "starFile"),                                                \
        PackFieldEnd("PackMapEnvDataGlobal" #suffix, 136),                                        \
    };                                                                                            \
    inline constexpr PackFieldDef PACK_MAP_ENVIRONMENT_##suffix[] = {                             \
        PackFieldRef(PACK_FIELD_ARRAY, "dataLocalArray", PACK_MAP_ENV_DATA_LOCAL_##suffix),       \
        PackFieldRef(PACK_FIELD_PTR, "dataGlobal", PACK_MAP_ENV_DATA_GLOBAL_##suffix),            \
        PackFieldEnd("PackMapEnvironment" #suffix, 12),                                           \
    }
// The variant for local records that carry their shape in fields of their own: 124 + 1 + 8 for the
// shared part, then 12 + 8 + 12 + 8 for the shape, 173 in all. Global and root tables come from
// the same macro as for the later versions.
#define VL_ENV_OLD_SHAPE_SCHEMAS(suffix, lighting, pfield)                                        \
    inline constexpr PackFieldDef PACK_MAP_ENV_DATA_LOCAL_##suffix[] = {                          \
        VL_ENV_COMMON_SCHEMA(lighting, pfield),                                                   \
        PackField(PACK_FIELD_BYTE, "type"),                                                       \
        PackField(PACK_FIELD_QWORD, "guid"),                                                      \
        PackField(PACK_FIELD_FLOAT3, "center"),                                                   \
        PackField(PACK_FIELD_FLOAT2, "zRange"),                                                   \
        PackField(PACK_FIELD_FLOAT, "fadeHorizInner"),                                            \
        PackField(PACK_FIELD_FLOAT, "fadeHorizOuter"),                                            \
        PackField(PACK_FIELD_FLOAT, "fadeVertical"),                                              \
        PackFieldRef(PACK_FIELD_ARRAY, "vertexArray", PACK_SCHEMA_FLOAT2),                        \
        PackFieldEnd("PackMapEnvDataLocal" #suffix, 173),                                         \
    };                                                                                            \
    VL_ENV_GLOBAL_AND_ROOT_SCHEMAS(suffix, lighting, pfield)
// Lights alone, word frame rate, old shape fields. The arguments must name the same records as the
// PackMapEnvironmentV64 alias does.
VL_ENV_OLD_SHAPE_SCHEMAS(V64, PACK_MAP_ENV_LIGHTING_V64, PACK_MAP_ENV_PFIELD_V66);
// Differs from version 64 in the lighting table only, which adds shadowInfluence; zones still have
// the old shape fields.
VL_ENV_OLD_SHAPE_SCHEMAS(V65, PACK_MAP_ENV_LIGHTING_V66, PACK_MAP_ENV_PFIELD_V66);
#undef VL_ENV_OLD_SHAPE_SCHEMAS
VL_ENV_VERSION_SCHEMAS(V75, PACK_MAP_ENV_LIGHTING_V75, PACK_MAP_ENV_PFIELD_V75);
// Version 70 already has the float frame rate but still points to a back light record, so it mixes
// the V75 particle table with the V68 lighting table.
VL_ENV_VERSION_SCHEMAS(V70, PACK_MAP_ENV_LIGHTING_V68, PACK_MAP_ENV_PFIELD_V75);
// Versions 68 and 69: a back light record together with the word frame rate.
VL_ENV_VERSION_SCHEMAS(V68, PACK_MAP_ENV_LIGHTING_V68, PACK_MAP_ENV_PFIELD_V66);
// The first layout with a shape array in the local record. Lighting and particle fields are those
// of version 65, so only the zone shapes differ between the two.
VL_ENV_VERSION_SCHEMAS(V66, PACK_MAP_ENV_LIGHTING_V66, PACK_MAP_ENV_PFIELD_V66);
#undef VL_ENV_VERSION_SCHEMAS
#undef VL_ENV_GLOBAL_AND_ROOT_SCHEMAS
#undef VL_ENV_COMMON_SCHEMA

// Each line pairs a struct with the table meant for it. Neither is generated from the other, so a
// field added to one has to be added to the other at the same place, and a new pair needs a line
// of its own here.
PACK_SCHEMA_CHECK(PackMapEnvDataLightV75, PACK_MAP_ENV_LIGHT_V75);
PACK_SCHEMA_CHECK(PackMapEnvDataLightingV75, PACK_MAP_ENV_LIGHTING_V75);
PACK_SCHEMA_CHECK(PackMapEnvDataLightingV68, PACK_MAP_ENV_LIGHTING_V68);
PACK_SCHEMA_CHECK(PackMapEnvDataLightingV66, PACK_MAP_ENV_LIGHTING_V66);
PACK_SCHEMA_CHECK(PackMapEnvDataLightingCharV46, PACK_MAP_ENV_LIGHTING_CHAR_V46);
PACK_SCHEMA_CHECK(PackMapEnvDataLayerV75, PACK_MAP_ENV_LAYER_V75);
PACK_SCHEMA_CHECK(PackMapEnvDataLayerAttributesV75, PACK_MAP_ENV_LAYER_ATTRIBUTES_V75);
PACK_SCHEMA_CHECK(PackMapEnvDataColoredLightRingsV46, PACK_MAP_ENV_COLORED_LIGHT_RINGS_V46);
PACK_SCHEMA_CHECK(PackMapEnvDataEffectV75, PACK_MAP_ENV_EFFECT_V75);
PACK_SCHEMA_CHECK(PackMapEnvDataHazeV75, PACK_MAP_ENV_HAZE_V75);
PACK_SCHEMA_CHECK(PackMapEnvDataPFieldV75, PACK_MAP_ENV_PFIELD_V75);
PACK_SCHEMA_CHECK(PackMapEnvDataPFieldV66, PACK_MAP_ENV_PFIELD_V66);
PACK_SCHEMA_CHECK(PackMapEnvDataPFieldCutoutV46, PACK_MAP_ENV_PFIELD_CUTOUT_V46);
PACK_SCHEMA_CHECK(PackMapEnvDataSkyV75, PACK_MAP_ENV_SKY_V75);
PACK_SCHEMA_CHECK(PackMapEnvLensFlareAtomV46, PACK_MAP_ENV_LENS_FLARE_ATOM_V46);
PACK_SCHEMA_CHECK(PackMapEnvLensFlareV46, PACK_MAP_ENV_LENS_FLARE_V46);
PACK_SCHEMA_CHECK(PackMapEnvDataShaderConstantV46, PACK_MAP_ENV_SHADER_CONSTANT_V46);
PACK_SCHEMA_CHECK(PackMapEnvDataSkyCardAttributesV75, PACK_MAP_ENV_SKY_CARD_ATTRIBUTES_V75);
PACK_SCHEMA_CHECK(PackMapEnvDataSkyCardMaterialV46, PACK_MAP_ENV_SKY_CARD_MATERIAL_V46);
PACK_SCHEMA_CHECK(PackMapEnvDataSkyCardV75, PACK_MAP_ENV_SKY_CARD_V75);
PACK_SCHEMA_CHECK(PackMapEnvDataSpawnModelDataV46, PACK_MAP_ENV_SPAWN_MODEL_DATA_V46);
PACK_SCHEMA_CHECK(PackMapEnvDataSpawnGroupsV46, PACK_MAP_ENV_SPAWN_GROUPS_V46);
PACK_SCHEMA_CHECK(PackMapEnvDataWaterV75, PACK_MAP_ENV_WATER_V75);
PACK_SCHEMA_CHECK(PackMapEnvDataWindV75, PACK_MAP_ENV_WIND_V75);
PACK_SCHEMA_CHECK(PackMapEnvDataBaseExV46, PACK_MAP_ENV_BASE_EX_V46);
PACK_SCHEMA_CHECK(PackMapEnvDataShapeV46, PACK_MAP_ENV_SHAPE_V46);
PACK_SCHEMA_CHECK(PackMapEnvDataSkyModeTexV75, PACK_MAP_ENV_SKY_MODE_TEX_V75);
PACK_SCHEMA_CHECK(PackMapEnvironmentV75, PACK_MAP_ENVIRONMENT_V75);
PACK_SCHEMA_CHECK(PackMapEnvironmentV70, PACK_MAP_ENVIRONMENT_V70);
PACK_SCHEMA_CHECK(PackMapEnvironmentV68, PACK_MAP_ENVIRONMENT_V68);
PACK_SCHEMA_CHECK(PackMapEnvironmentV66, PACK_MAP_ENVIRONMENT_V66);
PACK_SCHEMA_CHECK(PackMapEnvironmentV65, PACK_MAP_ENVIRONMENT_V65);
PACK_SCHEMA_CHECK(PackMapEnvironmentV64, PACK_MAP_ENVIRONMENT_V64);
PACK_SCHEMA_CHECK(PackMapEnvDataLightingV64, PACK_MAP_ENV_LIGHTING_V64);
// The second argument is the pointer width. With 4 the result has to equal the number written in
// PackFieldEnd, so this shows that those sizes are meant for 4-byte pointers.
static_assert(PackStructSize(PACK_MAP_ENV_DATA_LOCAL_V75, 4) == 141);
static_assert(PackStructSize(PACK_MAP_ENV_DATA_GLOBAL_V75, 4) == 136);
// With 8-byte pointers the table must give the size of the C++ struct. A local record has 18
// pointers of its own, so it grows by 18 * 4 to 213 bytes. In a build with 4-byte pointers sizeof
// would be 141 and this line would stop the compilation.
static_assert(sizeof(PackMapEnvDataLocalV75) == PackStructSize(PACK_MAP_ENV_DATA_LOCAL_V75, 8));
static_assert(sizeof(PackMapEnvDataGlobalV75) == PackStructSize(PACK_MAP_ENV_DATA_GLOBAL_V75, 8));
