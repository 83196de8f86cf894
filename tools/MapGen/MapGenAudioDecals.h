#pragma once
// vl2-mapgen's map audio and decals: the audio chunk with the ambience (by
// day, above and under water, the script of MapGenSounds.h, which the
// content serves; by night names of files no content holds), three
// regions along the circle that vl2-map's camera flies (a fountain
// source, a forest cylinder and a stream sphere of higher priority over
// it, named by files no content holds) and the world's fountain and glade
// by the square the play walks (MapGenSoundWorld.h, files the content
// serves), with an editor annotation that the data strip drops; and three
// decals on the terrain (a scorch mark's texture), one of them hidden at
// load.

#include <cstdint>

#include "Engine/Map/Audio/MapAudioRegion.h"
#include "Engine/Map/Format/MapWriter.h"
#include "tools/MapGen/MapGenArt.h"
#include "tools/MapGen/MapGenSounds.h"

inline void MapGenWriteAudioAndDecals(CMapWriter* writer, float half) {
    const float r = 0.4f * 2 * half;  // vl2-map's circle about the map's centre
    PackMapAudioRegion regions[3] = {};
    regions[0].regionType = MAP_AUDIO_SPHERE_SOURCE;
    regions[0].filenameSourceDay = u"fountain.scr";
    regions[0].position[0] = r;
    regions[0].position[2] = -300;
    regions[0].radius = 400;
    regions[0].fadeBand = 600;
    regions[0].guid = 1;
    regions[1].regionType = MAP_AUDIO_CYLINDER_AMBIENT;
    regions[1].overrideMode = 1;
    regions[1].filenameAmbientDay = u"forest.scr";
    regions[1].filenameInterior = u"forest_inside.scr";
    regions[1].exteriorVolume = 0.5f;
    regions[1].priority = 1;
    regions[1].position[1] = r;
    regions[1].position[2] = -300;
    regions[1].radius = 600;
    regions[1].height = 2000;
    regions[1].fadeBand = 800;
    regions[1].guid = 2;
    regions[2] = regions[1];
    regions[2].regionType = MAP_AUDIO_SPHERE_AMBIENT;
    regions[2].filenameAmbientDay = u"stream.scr";
    regions[2].filenameInterior = nullptr;
    regions[2].position[0] = -0.3f * r;
    regions[2].position[1] = 0.95f * r;
    regions[2].radius = 300;
    regions[2].priority = 4;
    regions[2].guid = 3;
    // And the world's own (MapGenSoundWorld.h): the fountain and the glade.
    PackMapAudioRegion all[5] = {regions[0], regions[1], regions[2]};
    const MapGenFilePath fountain(MAPGEN_FOUNTAIN_SCRIPT_ID), glade(MAPGEN_GLADE_SCRIPT_ID);
    MapGenSoundRegions(fountain.text, glade.text, all + 3);
    PackMapAudioRegionTool tools[1] = {{u"placed by vl2-mapgen"}};
    const MapGenFilePath ambience(MAPGEN_AMBIENCE_SCRIPT_ID);
    // The map's ground lies at z > 0, which the audio module hears as under
    // water: the same ambience plays above and under water by day.
    const MapAudio audio = {ambience.text, ambience.text, u"surface_night.scr", u"underwater_night.scr",
                            5, all, 1, tools, 0, nullptr};
    writer->WriteAudio(audio);

    PackMapDecalV9 decals[3] = {};
    static const MapGenArtName scorch(MAPGEN_ART_SCORCH_ID);
    static const char16_t* scorchNames[1] = {scorch.text};
    const float places[3][2] = {{r, 0}, {0, -r}, {-r, 0}};
    for (unsigned i = 0; i < 3; ++i) {
        PackMapDecalV9& d = decals[i];
        d.position[0] = places[i][0];
        d.position[1] = places[i][1];
        d.extents[0] = d.extents[1] = 150;
        d.extents[2] = 300;
        d.textureScaleUV0[0] = d.textureScaleUV0[1] = 1;
        d.textureScaleUV1[0] = d.textureScaleUV1[1] = 1;
        // The scorch mark's texture by its file id (MapGenPropArt.h writes it).
        d.textureFilenameCount = 1;
        d.textureFilenames = scorchNames;
        d.surfaceBias = 1;
    }
    decals[1].rotation[2] = 0.7f;
    decals[2].flags = 0x80;  // hidden until a script shows it
    writer->WriteDecals({3, decals});
}
