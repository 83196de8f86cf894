/*
 * Turns the environment chunk of a map pack into the objects of an EnvContext: one global
 * environment first, then the local zones. EnvImportData locks the chunk, runs ImportGlobal and,
 * if that succeeds, ImportLocals. Both pass their record to ImportCommon, which calls one importer
 * per section; these are templates, so the two record types need no common base. Directions,
 * angles and cutout boxes are turned by the caller's orientation on the way. An absent section
 * counts as success, while data that is refused makes the import return false and leaves in the
 * context what was already written.
 */
#include "Engine/Map/Env/EnvImport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Env/EnvModel.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatEnv.h"
#include "Services/Packfile/Packfile.h"

namespace {

// Degrees in one radian (180 / pi): multiply to get degrees, divide to get back to radians.
constexpr float DEGREES = 57.295776f;

// The top byte of the word becomes the fourth component and the low byte the blue one. For example
// 0x80FF4000 gives red 255/255 = 1.0, green 64/255 = 0.25, blue 0 and a fourth component of
// 128/255 = 0.50.
EnvColor ColorFromByte4(uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

// byte3 colours are stored blue, green, red.
EnvColor ColorFromByte3(const uint8_t* bgr) {
    // The bytes are picked in reverse to get red first: 0, 128, 255 in the record gives red 1.0,
    // green 0.50, blue 0. There is no fourth byte, so that component is fixed at 1.
    uint8_t c[3];
    std::memcpy(c, bgr, sizeof(c));
    return {static_cast<float>(c[2]) / 255.0f, static_cast<float>(c[1]) / 255.0f, static_cast<float>(c[0]) / 255.0f,
            1.0f};
}

// The comparison is exact, with no tolerance: a matrix off by one rounding step counts as a
// rotation. Callers use the result to skip the trip through sines and arctangents, so that
// unrotated angles keep their stored values.
bool RotationIsIdentity(const Matrix43& m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m.m[r][c] != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

// Uses the 3x3 part alone, since a direction must not be moved by a translation. The input and
// output must be different arrays: out[0] is written before in[0] is read again for the next row.
void Rotate(const Matrix43& m, const float in[3], float out[3]) {
    for (int r = 0; r < 3; ++r)
        out[r] = m.m[r][0] * in[0] + m.m[r][1] * in[1] + m.m[r][2] * in[2];
}

// Azimuth and elevation (degrees) of a direction.
void Angles(const float v[3], float* azimuth, float* elevation) {
    *azimuth = std::atan2(v[1], v[0]) * DEGREES;
    *elevation = std::atan2(v[2], std::sqrt(v[0] * v[0] + v[1] * v[1])) * DEGREES;
}

// Angles (degrees) turned by the orientation as the direction they name.
void RotateAngles(const Matrix43& m, float* azimuth, float* elevation) {
    // Goes through a unit vector: azimuth 90 and elevation 0 become (0, 1, 0), which is rotated
    // and measured again by Angles. Both pointers are read here before Angles overwrites them.
    const float a = *azimuth / DEGREES, e = *elevation / DEGREES;
    const float v[3] = {std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)};
    float w[3];
    Rotate(m, v, w);
    // The results come from atan2, so azimuth returns within -180 to 180 and elevation within -90
    // to 90. An azimuth of 270 therefore comes back as -90 even if the rotation does not change
    // the direction.
    Angles(w, azimuth, elevation);
}

// Copies at most ENV_NAME_CHARS - 1 characters and ends the result with a zero, so a longer name
// is cut without a message. A null name gives an empty one. Characters behind the terminator are
// not cleared.
void CopyName(char16_t (&out)[ENV_NAME_CHARS], const char16_t* name) {
    out[0] = 0;
    if (!name)
        return;
    unsigned i = 0;
    for (; i + 1 < ENV_NAME_CHARS; ++i) {
        char16_t c;
        // Read bytewise, so the name need not be aligned for char16_t inside the packed data.
        std::memcpy(&c, name + i, sizeof(c));
        if (!c)
            break;
        out[i] = c;
    }
    out[i] = 0;
}

// The array reference fixes the destination at two elements at compile time, so sizeof(out) is the
// size of the whole pair. The source must hold two elements as well, and being copied as bytes it
// needs no alignment.
template <class T>
void Pair(T (&out)[2], const T* in) {
    std::memcpy(out, in, sizeof(out));
}

// Does not check the index: callers must first make sure that nightModCount is greater than i.
template <class Record>
uint8_t NightModAt(const Record& record, unsigned i) {
    return EnvLoad(&record.nightMods[i]);
}

// Layers are gathered in a local array and handed over at the end, so a refused layer leaves the
// environment's clouds and its flag as they were.
template <class Record>
bool ImportClouds(const Record& record, EnvEnvironment* env) {
    if (!record.clouds)
        return true;
    const PackMapEnvDataCloudsV75& clouds = *record.clouds;
    TArray<EnvCloudLayer> layers;
    for (uint32_t i = 0; i < clouds.layerCount; ++i) {
        const PackMapEnvDataLayerV75& src = clouds.layers[i];
        // The count must match exactly, because the loop below reads MAP_ENV_GROUP_TYPES entries
        // whatever the record says.
        DATA_CHECK(src.attributeCount == MAP_ENV_GROUP_TYPES, false, "env: cloud layer %u has %u attribute groups",
                   i, +src.attributeCount);
        EnvCloudLayer& layer = layers.New();
        layer.altitude = src.altitude;
        for (unsigned g = 0; g < MAP_ENV_GROUP_TYPES; ++g) {
            const PackMapEnvDataLayerAttributesV75& a = src.attributes[g];
            layer.groups[g] = {a.brightness, a.density, a.haze, a.lightIntensity, {a.velocity[0], a.velocity[1]}};
            // The layer has one fade end and one fade width while the record repeats them per
            // group, so the values of the last group are the ones that stay.
            layer.fadeEnd = a.fadeEnd;
            layer.fadeWidth = a.fadeWidth;
        }
        layer.cutOut = src.cutOut;
        layer.depth = src.depth;
        layer.extent = src.extent;
        layer.scale = src.scale;
        layer.texture = src.texture;
    }
    env->SetClouds(layers);
    env->AddFlags(ENV_DATA_CLOUDS);
    return true;
}

// Entries past what the environment holds are logged and left out.
unsigned Clip(uint32_t count, unsigned limit, const char* what) {
    // A surplus is an error in the log but not a reason to refuse the data: a count of 9 with a
    // limit of 4 logs a line and returns 4, and callers then read the first 4 entries.
    if (count > limit)
        LogPrintfA(LOG_ERROR, "env: %u %s entries, %u kept", count, what, limit);
    return std::min<uint32_t>(count, limit);
}

// The slot number is the index in the record, so a null entry leaves a gap instead of moving later
// tokens down. The flag is added as soon as one entry is present; a record of nulls does not get
// it.
template <class Record>
void ImportAudio(const Record& record, EnvEnvironment* env) {
    const unsigned count = Clip(record.audioCount, ENV_AUDIO_TOKENS, "audio");
    for (unsigned i = 0; i < count; ++i)
        if (const PackMapEnvDataAudioV46* audio = EnvLoad(&record.audio[i])) {
            env->SetAudio(i, audio->token);
            env->AddFlags(ENV_DATA_AUDIO);
        }
}

template <class Record>
bool ImportEffects(const Record& record, EnvEnvironment* env) {
    // Checked before the modifier is read, and also when the record has no effects, since the
    // night modifier is stored in either case.
    DATA_CHECK(record.nightModCount > NIGHT_WATER_MOD_EFFECT_DATA, false, "env: %u night modifiers",
               +record.nightModCount);
    env->SetNightMod(1, NightModAt(record, NIGHT_WATER_MOD_EFFECT_DATA));
    const unsigned count = Clip(record.effectCount, ENV_GROUPS, "effect");
    for (unsigned i = 0; i < count; ++i) {
        // A null entry means that the group has no effect of its own; its slot in the environment
        // is not written.
        const PackMapEnvDataEffectV75* src = EnvLoad(&record.effect[i]);
        if (!src)
            continue;
        EnvEffect e;
        e.glow = ColorFromByte4(src->glow);
        e.tint = ColorFromByte4(src->tintColor);
        // The tint target has three components, so the top byte of the stored colour is dropped.
        const EnvColor target = ColorFromByte4(src->tintTargetColor);
        e.tintTarget[0] = target.r;
        e.tintTarget[1] = target.g;
        e.tintTarget[2] = target.b;
        e.glowLevel = ColorFromByte4(src->glowLevel);
        e.saturation = src->saturation;
        e.tintAmount = src->tintAmount;
        e.tintFocus = src->tintFocus;
        e.glowAmplify = src->glowAmplify;
        e.focalDepth = src->focalDepth;
        e.focalRange = src->focalRange;
        e.clutTexture = src->clutTexturePath;
        e.ssaoAmount = src->ssaoAmount;
        e.ssaoBrighten = src->ssaoBrighten;
        e.ssaoContrast = src->ssaoContrast;
        e.ssaoSunScale = src->ssaoSunScale;
        env->SetEffect(i, e);
        env->AddFlags(ENV_DATA_EFFECT);
    }
    return true;
}

template <class Record>
bool ImportHaze(const Record& record, EnvEnvironment* env) {
    // This modifier is required, as it is read without a further check; a record without it is
    // refused before any haze is set.
    DATA_CHECK(record.nightModCount > NIGHT_WATER_MOD_HAZE_DATA, false, "env: %u night modifiers",
               +record.nightModCount);
    // The modifier after this one is optional. A record with no more than 3 modifiers gets 133 in
    // slot 3, which is (3.9 - 0.5) / 6.5 * 255 = 133.4 without its fraction.
    env->SetNightMod(2, NightModAt(record, NIGHT_WATER_MOD_HAZE_DATA));
    // 3.9 placed in the range 0.5 to 7.0, as a byte.
    env->SetNightMod(3, record.nightModCount > 3 ? NightModAt(record, 3) : 133);
    const unsigned count = Clip(record.hazeCount, ENV_GROUPS, "haze");
    for (unsigned i = 0; i < count; ++i) {
        const PackMapEnvDataHazeV75* src = EnvLoad(&record.haze[i]);
        if (!src)
            continue;
        EnvHaze h;
        h.nearColor = ColorFromByte4(src->nearColor);
        h.farColor = ColorFromByte4(src->farColor);
        h.heightColor = ColorFromByte4(src->heightColor);
        Pair(h.distRange, src->distRange);
        Pair(h.heightRange, src->heightRange);
        Pair(h.sunDirRange, src->sunDirRange);
        h.depthCue = src->depthCue;
        env->SetHaze(i, h);
        env->AddFlags(ENV_DATA_HAZE);
    }
    return true;
}

// Expects nightModCount to be above zero, which ImportCommon tests before the call. Too many
// lighting groups are refused outright, whereas surplus lights within a group are cut off by Clip.
template <class Record>
bool ImportLighting(const Matrix43& orientation, const Record& record, EnvEnvironment* env) {
    // Done before the early return, so a record without lighting groups still passes on its night
    // modifier.
    env->SetNightMod(0, NightModAt(record, 0));
    if (!record.lightingCount)
        return true;
    DATA_CHECK(record.lightingCount <= ENV_GROUPS, false, "env: %u lighting groups", +record.lightingCount);
    for (unsigned g = 0; g < record.lightingCount; ++g) {
        const PackMapEnvDataLightingV75& src = record.lighting[g];
        // Zeroed because absent lights are skipped below: their present mark, colour and angles
        // must read as zero, not as leftovers.
        EnvLighting l = {};
        l.backlightColor = ColorFromByte3(src.backlightColor);
        l.backlightIntensity = src.backlightIntensity;
        // The record has no switch for the backlight; it is derived from the intensity, so zero or
        // a negative value means off.
        l.backlightOn = src.backlightIntensity > 0 ? 1 : 0;
        const unsigned count = Clip(src.lightCount, ENV_LIGHTS, "light");
        for (unsigned i = 0; i < count; ++i) {
            const PackMapEnvDataLightV75* light = EnvLoad(&src.lights[i]);
            if (!light)
                continue;
            float direction[3], world[3];
            // Copied out first, so that Rotate gets an ordinary aligned float array. The light is
            // stored as two angles, so the length of this vector is lost.
            std::memcpy(direction, light->direction, sizeof(direction));
            Rotate(orientation, direction, world);
            l.colors[i] = ColorFromByte3(light->color);
            l.intensities[i] = light->intensity;
            Angles(world, &l.azimuths[i], &l.elevations[i]);
            l.present[i] = 1;
        }
        l.shadowInfluence = src.shadowInfluence;
        env->SetLighting(g, l);
    }
    env->AddFlags(ENV_DATA_LIGHTING);
    return true;
}

// Both setters are called with or without an extension record, so the environment does not keep
// values from before the import. No data flag marks this section.
template <class Record>
void ImportEyeAdaptation(const Record& record, EnvEnvironment* env) {
    const float zero[4] = {};
    if (!record.ext) {
        env->SetEyeAdaptation(ENV_EYE_ADAPTATION_DEFAULT);
        env->SetWaterReflection(zero);
        return;
    }
    const PackMapEnvDataBaseExV46& x = *record.ext;
    // The list is positional: its order must follow the members of the target type, not the order
    // of names that would seem natural here.
    env->SetEyeAdaptation({x.brightTime, x.darkCoeff, x.darkExp, x.dimTime, x.darkMin, x.darkMax, x.brightMin,
                           x.brightMax, x.brightScale, x.darkScale});
    float params[4];
    std::memcpy(params, x.waterReflectionParams, sizeof(params));
    env->SetWaterReflection(params);
}

template <class Record>
bool ImportCharLighting(const Record& record, EnvEnvironment* env) {
    if (!record.lightingCharGroupCount)
        return true;
    // The group count must be either zero or exactly ENV_CHAR_GROUPS, because the loop below
    // indexes that many groups.
    DATA_CHECK(record.lightingCharGroupCount == ENV_CHAR_GROUPS, false, "env: %u character lighting groups",
               +record.lightingCharGroupCount);
    for (unsigned g = 0; g < ENV_CHAR_GROUPS; ++g) {
        const PackMapEnvDataLightingCharGroupV46& group = record.lightingCharGroups[g];
        DATA_CHECK(group.lightingCharCount == 4, false, "env: character lighting group of %u entries",
                   +group.lightingCharCount);
        // Each group must have four entries, yet the first is the one that is used. Of its flags,
        // bit 0 is taken.
        const PackMapEnvDataLightingCharV46& c = group.lightingChar[0];
        env->SetCharLighting(g, {c.flags & 1u, c.saturation, c.sunScale, c.sunFill, c.ambScale, c.ambFill});
    }
    env->AddFlags(ENV_DATA_LIGHTING_CHAR);
    return true;
}

template <class Record>
void ImportParticleFields(const Matrix43& orientation, const Record& record, EnvEnvironment* env) {
    if (!record.particleFieldCount)
        return;
    // Set before the fields are looked at, so an environment whose list turns out empty is still
    // marked as having particle field data of its own.
    env->AddFlags(ENV_DATA_PARTICLE_FIELDS);
    TArray<EnvParticleFieldDesc> fields;
    const PackMapEnvDataPFieldV75* first = EnvLoad(&record.particleFields[0]);
    // A single field with none of bits 1 to 3 set stands for no fields at all: flags of 0x01 store
    // an empty list, flags of 0x02 go on to the loop. With two or more fields this test does not
    // apply.
    if (record.particleFieldCount == 1 && first && !(first->flags & 0xE)) {
        env->SetParticleFields(fields);
        return;
    }
    for (uint32_t i = 0; i < record.particleFieldCount; ++i) {
        const PackMapEnvDataPFieldV75* src = EnvLoad(&record.particleFields[i]);
        // Null entries are left out of the list, so positions in it can differ from those in the
        // record.
        if (!src)
            continue;
        EnvParticleFieldDesc& d = fields.New();
        d.altitude = src->altitude;
        Pair(d.angle, src->angle);
        d.clusterCount = src->clusterCount;
        Pair(d.clustering, src->clustering);
        d.depth = src->depth;
        d.deviation = src->deviation;
        Pair(d.deviationSpeed, src->deviationSpeed);
        d.extent = src->extent;
        d.fade = src->fade;
        float direction[3];
        std::memcpy(direction, src->fieldDirection, sizeof(direction));
        Rotate(orientation, direction, d.fieldDirection);
        d.flags = src->flags;
        // When none of bits 5 to 7 is set, one is chosen from the type. Flags 0x02 become 0x22 for
        // types 2 and 3, and 0x42 for other types; flags that already have one of these bits are
        // kept as stored.
        if (!(d.flags & 0xE0))
            d.flags |= src->type == 2 || src->type == 3 ? 0x20 : 0x40;
        Pair(d.lifetime, src->lifetime);
        Pair(d.opacity, src->opacity);
        d.particleCount = src->particleCount;
        // Too many particles are cut to the limit and logged, and the field itself is kept.
        if (d.particleCount > ENV_PARTICLES_MAX) {
            LogPrintfA(LOG_ERROR, "env: particle field of %u particles, %u kept", d.particleCount, ENV_PARTICLES_MAX);
            d.particleCount = ENV_PARTICLES_MAX;
        }
        Pair(d.period, src->period);
        Pair(d.rotation, src->rotation);
        Pair(d.scaleX, src->scaleX);
        Pair(d.scaleY, src->scaleY);
        d.seed = src->seed;
        Pair(d.speed, src->speed);
        // Taken into locals so that each zero can be replaced by one below.
        uint32_t grid[2];
        std::memcpy(grid, src->texColRow, sizeof(grid));
        // An empty frame grid is one frame: the frame index is taken modulo its size.
        d.texColumns = grid[0] ? grid[0] : 1;
        d.texRows = grid[1] ? grid[1] : 1;
        d.texFPS = src->texFPS;
        d.texPath = src->texPath;
        d.type = src->type;
    }
    env->SetParticleFields(fields);
}

// Shared by every import for the program's life, as the boxes are handed on.
TArray<EnvCutout>& CutoutScratch() {
    // The initialiser runs once, on the first call. The array is held by pointer and not deleted,
    // so no destructor runs on it at program exit.
    static TArray<EnvCutout>* boxes = [] {
        auto* array = MemNew<TArray<EnvCutout>>(MemCategoryGetMapAssets());
        array->SetChunk(5);
        return array;
    }();
    return *boxes;
}

template <class Record>
void ImportCutouts(const Matrix43& orientation, const Record& record, EnvEnvironment* env) {
    if (!record.particleFieldCutoutCount)
        return;
    TArray<EnvCutout>& boxes = CutoutScratch();
    // The array still holds the boxes of the last record that had cutouts; without this they would
    // be added to the current ones.
    boxes.Clear();
    for (uint32_t i = 0; i < record.particleFieldCutoutCount; ++i) {
        const PackMapEnvDataPFieldCutoutV46& src = record.particleFieldCutouts[i];
        Matrix43 box;
        // The record's x, y and z become rows 0, 1 and 2 of the matrix, each copied at the full
        // width of a row.
        std::memcpy(box.m[0], src.x, sizeof(box.m[0]));
        std::memcpy(box.m[1], src.y, sizeof(box.m[1]));
        std::memcpy(box.m[2], src.z, sizeof(box.m[2]));
        // The order of the factors matters, as a matrix product does not commute: the box comes
        // first, the orientation second.
        MathMatrixMultiply(&boxes.New().box, box, orientation);
    }
    env->SetCutouts(boxes);
    env->AddFlags(ENV_DATA_CUTOUTS);
}

template <class Record>
void ImportSky(const Record& record, EnvEnvironment* env) {
    if (!record.sky)
        return;
    const PackMapEnvDataSkyV75& s = *record.sky;
    // Positional like the eye adaptation values, so day, night and offset must stay in the order
    // of the target's members. Of the flags, bit 0 is passed on.
    env->SetSky({s.flags & 1u, s.dayBrightness, s.dayHazeBottom, s.dayHazeDensity, s.dayHazeFalloff,
                 s.dayLightIntensity, s.dayStarDensity, s.nightBrightness, s.nightHazeBottom, s.nightHazeDensity,
                 s.nightHazeFalloff, s.nightLightIntensity, s.nightStarDensity, s.verticalOffset});
    env->AddFlags(ENV_DATA_SKY);
}

// No flare in the record is success and leaves the output as it was. The texture count is tested
// before anything is written, so a refused flare does not change the output either.
bool ImportLensFlare(const PackMapEnvLensFlareV46* src, EnvLensFlare* out) {
    if (!src)
        return true;
    DATA_CHECK(src->textureCount <= MAP_ENV_LENS_FLARE_TEXTURES, false, "env: lens flare with %u textures",
               +src->textureCount);
    out->atoms.Clear();
    for (uint32_t i = 0; i < src->atomCount; ++i) {
        const PackMapEnvLensFlareAtomV46& a = src->atoms[i];
        EnvLensFlareAtom& atom = out->atoms.New();
        // The record has no source for the leading pair, the number after it or the later zero
        // pair, so they get fixed starting values. Rows, columns and start frame are converted to
        // float for the atom.
        atom = {{1, 1}, 0, a.fps, a.color, {a.offset[0], a.offset[1]}, {a.scale[0], a.scale[1]}, a.baseRotation,
                a.cameraRotation, {0, 0}, static_cast<float>(a.rows), static_cast<float>(a.columns),
                static_cast<float>(a.start)};
    }
    out->flags = src->flags;
    Pair(out->fadeBand, src->fadeBand);
    out->material = src->material;
    out->opacityCoeff = src->opacityCoeff;
    out->textures.Clear();
    for (uint32_t i = 0; i < src->textureCount; ++i)
        out->textures.Add(src->textures[i].texture);
    return true;
}

// Copies the plain values. The lens flare that hangs off the same attributes is not touched here;
// ImportSkyCards passes it to ImportLensFlare.
void CopyAttributes(const PackMapEnvDataSkyCardAttributesV75& a, EnvSkyCardAttributes* out) {
    *out = {a.azimuth, a.brightness, a.density, a.minHaze, a.hazeDensity, a.latitude, a.lightIntensity,
            {a.scale[0], a.scale[1]}, a.speed, a.texture, {}};
    // An array cannot initialise an array member inside a braced list, so the coordinates are left
    // empty there and filled here.
    std::memcpy(out->textureUV, a.textureUV, sizeof(out->textureUV));
}

template <class Record>
bool ImportSkyCards(const Matrix43& orientation, const Record& record, EnvEnvironment* env) {
    if (!record.skyCards)
        return true;
    const PackMapEnvDataSkyCardsV75& cards = *record.skyCards;
    // The cards are written straight into the environment's own array, so there is no setter call
    // at the end and a failure part-way leaves them in place.
    TArray<EnvSkyCard>& out = env->SkyCards();
    out.SetCount(cards.cardCount);
    bool ok = true;
    // Worked out once for all cards. Without a rotation the stored angles are kept bit for bit,
    // outside the -180 to 180 range too.
    const bool rotate = !RotationIsIdentity(orientation);
    for (uint32_t i = 0; i < cards.cardCount; ++i) {
        const PackMapEnvDataSkyCardV75& src = cards.cards[i];
        EnvSkyCard& card = out[i];
        CopyAttributes(src.day, &card.day);
        CopyAttributes(src.night, &card.night);
        // The &= does not short-circuit: a refused flare makes the final result false, but this
        // card and the ones after it are still filled in completely.
        ok &= ImportLensFlare(src.day.lensFlare, &card.dayFlare);
        ok &= ImportLensFlare(src.night.lensFlare, &card.nightFlare);
        card.flags = src.flags;
        std::memcpy(card.location, src.location, sizeof(card.location));
        // Emptied first because the material branch appends to both lists, and a card without a
        // material must end up with none.
        card.constants.Clear();
        card.textures.Clear();
        if (const PackMapEnvDataSkyCardMaterialV46* m = src.material) {
            const PackEnvDataSkyCardAnimationV46& anim = m->textureAnimation;
            Pair(card.animTranslation, anim.textureAnimTranslation);
            Pair(card.animScaleRangeX, anim.textureAnimScaleRangeX);
            Pair(card.animScaleRangeY, anim.textureAnimScaleRangeY);
            Pair(card.animScaleSpeed, anim.textureAnimScaleSpeed);
            card.animRotation = anim.textureAnimRotation;
            card.texCoords = anim.texCoords;
            const PackMapEnvDataSkycardFlipbookV46& flip = m->flipbook;
            card.flipRows = flip.rows;
            card.flipColumns = flip.columns;
            card.flipStart = flip.start;
            card.flipCount = flip.count;
            card.flipFps = flip.fps;
            CopyName(card.materialName, m->filename);
            for (uint32_t c = 0; c < m->constantCount; ++c) {
                EnvShaderConstant& k = card.constants.New();
                k.token = m->constants[c].token;
                std::memcpy(k.value, m->constants[c].value, sizeof(k.value));
            }
            for (uint32_t t = 0; t < m->textureCount; ++t) {
                EnvSkyCard::Texture& tex = card.textures.New();
                CopyName(tex.name, m->textures[t].filename);
                std::memcpy(tex.textureUV, m->textures[t].textureUV, sizeof(tex.textureUV));
            }
        } else {
            // Without a material, bits 5 and 6 are dropped from the flags (0x61 becomes 0x01). The
            // values below then describe no animation: zero movement and rotation, scale 1, and a
            // flipbook of one row, one column and one frame.
            card.flags &= ~0x60u;
            card.materialName[0] = 0;
            card.animTranslation[0] = card.animTranslation[1] = 0;
            card.animScaleRangeX[0] = card.animScaleRangeX[1] = 1;
            card.animScaleRangeY[0] = card.animScaleRangeY[1] = 1;
            card.animScaleSpeed[0] = card.animScaleSpeed[1] = 0;
            card.animRotation = 0;
            card.texCoords = 1;
            card.flipRows = card.flipColumns = card.flipCount = 1;
            card.flipStart = 0;
            card.flipFps = 1.0f;
        }
        // Day and night have separate positions, so each is turned by itself. Latitude takes the
        // part of the elevation angle.
        if (rotate) {
            RotateAngles(orientation, &card.day.azimuth, &card.day.latitude);
            RotateAngles(orientation, &card.night.azimuth, &card.night.latitude);
        }
    }
    env->AddFlags(ENV_DATA_SKY_CARDS);
    return ok;
}

template <class Record>
void ImportSpawns(const Record& record, EnvEnvironment* env) {
    if (!record.spawns || !record.spawns->spawnGroupCount)
        return;
    const PackMapEnvDataSpawnGroupsV46& groups = *record.spawns;
    env->AddFlags(ENV_DATA_SPAWNS);
    // Spawn groups are indexed by mode, so groups past MAP_ENV_SPAWN_MODES have no place to go and
    // are cut off.
    const unsigned modes = Clip(groups.spawnGroupCount, MAP_ENV_SPAWN_MODES, "spawn mode");
    for (unsigned m = 0; m < modes; ++m) {
        const PackMapEnvDataSpawnListV46& list = groups.spawnGroups[m];
        for (uint32_t i = 0; i < list.spawnCount; ++i) {
            const PackMapEnvDataSpawnModelDataV46& s = list.spawns[i];
            // Asked for inside the loop, so a mode with an empty spawn list does not request a
            // spawner.
            EnvModel* spawner = env->Spawner(m, true);
            EnvSpawn spawn = {};
            spawn.probability = s.probability;
            spawn.delay = s.delay;
            spawn.maxConcurrent = s.maxConcurrent;
            Pair(spawn.lifeSpan, s.lifeSpan);
            Pair(spawn.spawnRange, s.spawnRange);
            Pair(spawn.scaleRange, s.scaleRange);
            Pair(spawn.heightRange, s.heightRange);
            Pair(spawn.rotXRange, s.rotXRange);
            Pair(spawn.rotYRange, s.rotYRange);
            Pair(spawn.rotZRange, s.rotZRange);
            // Works on the ranges copied above, so it must come after the last Pair call and
            // before the definition is handed to the spawner.
            EnvSpawnOrderRanges(&spawn);
            // Keeps the low seven bits: 0x83 is stored as 0x03.
            spawn.flags = s.flags & 0x7F;
            spawn.modelFile = s.modelFile;
            spawn.animSequence = s.animSequence;
            // A definition without a model file has nothing to place.
            const int index = spawner->AddDef(spawn);
            // AddDef signals refusal with a negative index, which must not reach the unsigned
            // conversion below. A refused definition is logged and the import goes on.
            if (index < 0)
                LogPrintfA(LOG_ERROR, "env: a spawn definition of mode %u has no model file", m);
            else
                spawner->SetDef(static_cast<unsigned>(index), spawn);
            // The targets belong to the whole section, so the spawner of each mode that has spawns
            // gets the same list. Clearing first keeps repeated passes for one mode from piling
            // up, and the count test ensures that targets[0] exists.
            if (groups.targetCount) {
                spawner->ClearTargets();
                TArray<uint64_t> targets;
                for (uint32_t t = 0; t < groups.targetCount; ++t)
                    targets.Add(EnvLoad(&groups.targets[t]));
                spawner->SetTargets(&targets[0], targets.Count());
            }
        }
    }
}

template <class Record>
bool ImportWater(const Matrix43& orientation, const Record& record, EnvEnvironment* env) {
    if (!record.waterCount)
        return true;
    // A wrong number of entries is logged but accepted: a surplus is ignored, and with too few the
    // remaining groups are not written.
    if (record.waterCount != MAP_ENV_GROUP_TYPES)
        LogPrintfA(LOG_ERROR, "env: %u water entries where there is one per group", +record.waterCount);
    const unsigned count = std::min<uint32_t>(+record.waterCount, MAP_ENV_GROUP_TYPES);
    for (unsigned g = 0; g < count; ++g) {
        const PackMapEnvDataWaterV75* src = EnvLoad(&record.water[g]);
        if (!src)
            continue;
        // One counter walks both arrays below, so their lengths must agree. A mismatch ends the
        // import of this section: earlier groups stay set, but the water flag is not added.
        DATA_CHECK(src->constantTokenCount == src->constantValueCount, false,
                   "env: water with %u constant tokens and %u values", +src->constantTokenCount,
                   +src->constantValueCount);
        EnvWater w;
        w.on = src->waterFlags & 1u;
        // The position in this array decides the colour slot: deep, shallow, pattern, then the two
        // foam colours. The values stay packed, unlike the colours of effects and haze.
        const uint32_t colors[5] = {src->surfaceDeepColor, src->surfaceShallowColor, src->patternColor,
                                    src->foamColor0, src->foamColor1};
        std::memcpy(w.colors, colors, sizeof(colors));
        w.animAmplitude = src->animAmplitude;
        w.depthAttenuation = src->depthAttenuation;
        w.animChoppiness = src->animChoppiness;
        // The wind is flat, so it is given a zero height for the rotation and the height of the
        // result is dropped. A quarter turn that takes x to y changes (2, 0) into (0, 2); an
        // orientation that tilts would shorten it.
        const float wind[3] = {src->animWind[0], src->animWind[1], 0};
        float world[3];
        Rotate(orientation, wind, world);
        w.wind[0] = world[0];
        w.wind[1] = world[1];
        w.bumpAmount = src->bumpAmount;
        w.bumpAngle0 = src->bumpAngle0;
        w.bumpAngle1 = src->bumpAngle1;
        w.bumpScale0 = src->bumpScale0;
        w.bumpScale1 = src->bumpScale1;
        w.bumpSpeed0 = src->bumpSpeed0;
        w.bumpSpeed1 = src->bumpSpeed1;
        w.bumpTile0 = src->bumpTile0;
        w.bumpTile1 = src->bumpTile1;
        w.patternAngle = src->patternAngle;
        w.patternTile = src->patternTile;
        w.patternSpeed = src->patternSpeed;
        w.patternEdge = src->patternEdge;
        w.surfaceFresnel = src->surfaceFresnel;
        w.foamSpawn = src->foamSpawn;
        w.foamDissolve = src->foamDissolve;
        w.foamDepthAttenuation = src->foamDepthAttenuation;
        w.material.file = src->materialFilename;
        for (uint32_t t = 0; t < src->textureFilenameCount; ++t)
            w.material.textures.Add(EnvLoad(&src->textureFilenames[t]));
        for (uint32_t c = 0; c < src->constantTokenCount; ++c) {
            EnvShaderConstant& k = w.material.constants.New();
            k.token = EnvLoad(&src->constantTokens[c]);
            std::memcpy(k.value, &src->constantValues[c], sizeof(k.value));
        }
        w.distortAmount = src->distortAmount;
        env->SetWater(g, w);
    }
    env->AddFlags(ENV_DATA_WATER);
    return true;
}

template <class Record>
void ImportWind(const Matrix43& orientation, const Record& record, EnvEnvironment* env) {
    if (!record.windCount)
        return;
    if (record.windCount != MAP_ENV_GROUP_TYPES)
        LogPrintfA(LOG_ERROR, "env: %u wind entries where there is one per group", +record.windCount);
    const unsigned count = std::min<uint32_t>(+record.windCount, MAP_ENV_GROUP_TYPES);
    // Tested once so that, without a rotation, a stored azimuth of 192 stays 270 degrees and is
    // not rewritten as -90.
    const bool rotate = !RotationIsIdentity(orientation);
    for (unsigned g = 0; g < count; ++g) {
        const PackMapEnvDataWindV75* src = EnvLoad(&record.wind[g]);
        if (!src)
            continue;
        EnvWind w;
        // Angles are stored in 256ths of a turn: 64 becomes 64 * 360 / 256 = 90 degrees.
        w.azimuth = static_cast<float>(src->azimuth) * 360.0f / 256.0f;
        w.elevation = static_cast<float>(src->elevation) * 360.0f / 256.0f;
        // The other values are fixed-point too, each with its own step. A stored 128 gives a gust
        // or speed of 1000, a gust frequency of 5, a gust speed of 1 and a noise of 0.5.
        w.gust = static_cast<float>(src->gust) * 7.8125f;
        w.gustFreq = static_cast<float>(src->gustFreq) * 0.0390625f;
        w.gustSpeed = static_cast<float>(src->gustSpeed) * 0.0078125f;
        w.noise = static_cast<float>(src->noise) * 0.00390625f;
        w.speed = static_cast<float>(src->speed) * 7.8125f;
        if (rotate)
            RotateAngles(orientation, &w.azimuth, &w.elevation);
        env->SetWind(g, w);
    }
    env->AddFlags(ENV_DATA_WIND);
}

// Bytes 0 to 123 of a global or local record; the layouts agree there.
template <class Record>
bool ImportCommon(const Matrix43& orientation, const Record& record, EnvEnvironment* env) {
    // Of the record's flags, bit 0 is the one carried over. ImportGlobal calls SetFlags again
    // afterwards, so this value matters for local environments.
    env->SetFlags(record.flags & 1u ? ENV_FLAG_DATA_BIT0 : 0);
    env->SetBindTarget(record.bindTarget);
    // Results are collected with &=, so a refused section does not stop the ones after it; each
    // gets its turn to log its own problem, and one failure is enough to return false.
    bool ok = ImportClouds(record, env);
    ImportAudio(record, env);
    ok &= ImportEffects(record, env);
    ok &= ImportHaze(record, env);
    // ImportLighting reads modifier 0 without a check. With no modifiers the && skips the call and
    // makes the result false.
    ok &= record.nightModCount > 0 && ImportLighting(orientation, record, env);
    ImportEyeAdaptation(record, env);
    ok &= ImportCharLighting(record, env);
    ImportParticleFields(orientation, record, env);
    ImportCutouts(orientation, record, env);
    ImportSky(record, env);
    ok &= ImportSkyCards(orientation, record, env);
    ImportSpawns(record, env);
    ok &= ImportWater(orientation, record, env);
    ImportWind(orientation, record, env);
    return ok;
}

// Returns a new shape that the caller must take over, or null if an outline is refused. Types
// above 2 would fall into the outline case, so ImportShape rules them out beforehand.
CMapShape* CreateShape(const PackMapEnvDataShapeV46& src) {
    float c[3];
    std::memcpy(c, src.center, sizeof(c));
    const Coord3f center = {c[0], c[1], c[2]};
    const int category = MemCategoryGetMap();
    switch (src.shapeType) {
    case 0:
        // The unary plus makes a plain value of each record field, so that no reference gets bound
        // to a field inside the packed record.
        return MemNew<CMapShapeSphere>(category, center, +src.fadeHorizInner, +src.fadeHorizOuter);
    case 1:
        return MemNew<CMapShapeCylinder>(category, center, +src.height, +src.fadeHorizInner, +src.fadeHorizOuter);
    default: {
        // Fewer than three points enclose no area. Tested before the array is sized and copied.
        DATA_CHECK(src.vertexCount >= 3, nullptr, "env: zone outline of %u points", +src.vertexCount);
        TArray<Coord2f> outline;
        outline.SetCount(src.vertexCount);
        std::memcpy(outline.Data(), src.vertexArray, sizeof(Coord2f) * src.vertexCount);
        // The centre lies halfway up the outline: a centre height of 100 and a height of 40 give a
        // span from 80 to 120.
        const float z[2] = {c[2] - src.height / 2, c[2] + src.height / 2};
        return MemNew<CMapShapeExtrudedPolygon>(category, outline.Data(), outline.Count(), +src.fadeHorizInner,
                                                +src.fadeHorizOuter, z);
    }
    }
}

// Null when the record has no shape; *refused when its shapes cannot be built.
CMapShape* ImportShape(const PackMapEnvDataLocalV75& record, bool* refused) {
    *refused = false;
    // Null with refused still false: having no shape is allowed here, and ImportLocals decides by
    // zone kind what it means.
    if (!record.shapeCount)
        return nullptr;
    // All types are checked before the first shape is built, so an unknown one is refused with
    // nothing to clean up.
    for (uint32_t i = 0; i < record.shapeCount; ++i)
        if (!DATA_CHECK_OK(record.shapeArray[i].shapeType <= 2, "env: zone shape of type %u",
                           +record.shapeArray[i].shapeType)) {
            *refused = true;
            return nullptr;
        }
    // A lone shape is returned directly, without a compound around it.
    if (record.shapeCount == 1) {
        CMapShape* shape = CreateShape(record.shapeArray[0]);
        *refused = !shape;
        return shape;
    }
    auto* compound = MemNew<CMapShapeCompound>(MemCategoryGetMap());
    for (uint32_t i = 0; i < record.shapeCount; ++i) {
        CMapShape* child = CreateShape(record.shapeArray[i]);
        // The unfinished compound is still held by this function alone, so it must be deleted
        // before returning or it would leak.
        if (!child) {
            MapShapeDelete(compound);
            *refused = true;
            return nullptr;
        }
        compound->AddChild(child);
    }
    return compound;
}

bool ImportGlobal(EnvContext* context, const Matrix43& orientation, const PackMapEnvironmentV75& chunk) {
    DATA_CHECK(chunk.dataGlobal, false, "env: no global environment");
    const PackMapEnvDataGlobalV75& record = *chunk.dataGlobal;
    EnvEnvironment* global = context->Global();
    if (!ImportCommon(orientation, record, global))
        return false;
    // Has to follow ImportCommon, which calls SetFlags with at most one bit; in the opposite order
    // that call would come last.
    global->SetFlags(~0u);
    // The loop below reads one texture set per sky mode, so the count must match exactly.
    DATA_CHECK(record.skyModeTexCount == MAP_ENV_SKYBOX_MODES, false, "env: %u sky-mode texture sets",
               +record.skyModeTexCount);
    EnvSkyModeTextures textures = {};
    for (unsigned m = 0; m < MAP_ENV_SKYBOX_MODES; ++m) {
        textures.ne[m] = record.skyModeTex[m].texPathNE;
        textures.sw[m] = record.skyModeTex[m].texPathSW;
        textures.top[m] = record.skyModeTex[m].texPathT;
    }
    textures.starFile = record.starFile;
    context->SetSkyModeTextures(textures);
    return true;
}

bool ImportLocals(EnvContext* context, const Matrix43& orientation, const PackMapEnvironmentV75& chunk) {
    for (uint32_t i = 0; i < chunk.dataLocalCount; ++i) {
        const PackMapEnvDataLocalV75& record = chunk.dataLocalArray[i];
        const uint64_t guid = record.guid;
        // The guid is the key of an environment in the context, so a second record with the same
        // one is refused.
        DATA_CHECK(!context->FindEnvironment(guid), false, "env: environment %llx given twice",
                   static_cast<unsigned long long>(guid));
        DATA_CHECK(record.type <= 5, false, "env: zone of type %u", +record.type);
        // Type 3 is a script zone and type 4 the global kind; 0, 1, 2 and 5 are all zones bounded
        // by a shape. The global kind is refused next, since the global environment has its own
        // record.
        const EnvZoneKind kind = record.type == 3 ? ENV_ZONE_SCRIPT : record.type == 4 ? ENV_ZONE_GLOBAL : ENV_ZONE_SHAPE;
        DATA_CHECK(kind != ENV_ZONE_GLOBAL, false, "env: local environment %llx of the global kind",
                   static_cast<unsigned long long>(guid));
        bool refused = false;
        // Built before the environment is created, so a refused shape does not leave an empty
        // environment behind.
        CMapShape* shape = ImportShape(record, &refused);
        if (refused)
            return false;
        // A shape zone without a shape covers nothing and is skipped without an error, and no
        // environment is made for its guid. A script zone goes on without one.
        if (!shape && kind == ENV_ZONE_SHAPE)
            continue;
        EnvEnvironment* env = context->CreateEnvironment(guid, kind);
        if (shape)
            env->SetShape(shape);
        if (!ImportCommon(orientation, record, env))
            return false;
    }
    // Left until all records are read, so that a bind target set by ImportCommon may name an
    // environment that comes later in the list.
    return context->LinkBindTargets();
}

}  // namespace

bool EnvImportData(EnvContext* context, IPackFile* pack, const Matrix43& orientation) {
    // The cast relies on the version and minimum size handed to MapLockChunk to match this record
    // layout. On null there is no lock to release, hence the early return.
    const auto* chunk = static_cast<const PackMapEnvironmentV75*>(
        MapLockChunk(pack, MAP_CHUNK_ENV, MAP_ENV_VERSION, sizeof(PackMapEnvironmentV75)));
    if (!chunk)
        return false;
    bool ok = ImportGlobal(context, orientation, *chunk);
    // The && skips the local zones when the global environment was refused.
    ok = ok && ImportLocals(context, orientation, *chunk);
    // Runs after a failure too, on whatever zones were created by then.
    context->SortScriptZones();
    // Every path after a successful lock comes through here, which is why the failures above are
    // kept in ok instead of returning at once.
    pack->UnlockChunk(MAP_CHUNK_ENV);
    return ok;
}
