#pragma once
// Services of the render, model, audio and post-processing code that the map
// calls. Those subsystems fill the table when they start; until then a slot
// is empty and the map goes on without it (an empty handle slot means "not
// loaded"). Tests register recording fakes.

#include <cstdint>

// A terrain chunk's render model (terrainModelCreate).
struct MapTerrainModelDesc {
    void* geometry;
    void* material;
    uint32_t key[3];       // chunk x, chunk y, the terrain's chunk-grid width
    unsigned renderLevel;  // 2, or 3 with the high reflection setting
    float matrix[12];      // 3 x 4, row by row: the map placement, then the chunk origin
    unsigned layer;        // 10
    uint32_t tag;          // 'trn '
    bool visible;
};

// A scene object that pushes the ground aside: where it is, where it was
// last frame and its bounds' radius.
struct MapMorphObject {
    float position[3];
    float previous[3];
    float radius;
};

// A collision mesh of a model file: vertices of three floats and 16-bit
// triangle indices, as the file holds them (not yet checked).
struct MapCollisionMesh {
    const float* vertices;
    uint32_t vertexCount;
    const uint16_t* indices;
    uint32_t indexCount;
};

// A sky render model: vertexCount vertices of vertexBytes each in the
// format word fvf with 16-bit indices, or the model of a lens flare's
// geometry (flare not null); its material, render layer, scene flags, model
// option, pass and user values, and whether it runs an occlusion query.
struct MapSkyModelDesc {
    uint32_t fvf;
    const void* vertices;
    unsigned vertexCount;
    unsigned vertexBytes;
    const uint16_t* indices;
    unsigned indexCount;
    void* flare;
    void* material;
    unsigned layer;
    uint32_t sceneFlags;
    uint32_t option;
    uint32_t passValue;
    uint32_t userValue;
    bool occlusionQuery;
};

// A local light's frame: colour of three floats times its strength, where
// it is, the range it reaches, the render kind flags, and for spot lights
// the unit direction and the cone's angles.
struct MapLightRender {
    float color[3];
    float strength;
    float position[3];
    float nearDistance;
    float farDistance;
    uint32_t kindFlags;
    float direction[3];
    float innerAngle;
    float outerAngle;
};
// A light volume: its box in world space, its strength, its shader values
// and the textures of its four images.
struct MapLightVolumeRender {
    float minimum[3];
    float maximum[3];
    float strength;
    float pack[4];
    uint32_t kindFlags;
    void* textures[4];
};
// A vertex of a portal light's model (24 bytes).
struct MapLightPortalVertex {
    float position[3];
    float normal[3];
};

// One sprite of a lens flare as the lens-flare service reads it (44 bytes).
struct MapSkyFlareSprite {
    uint32_t rows, columns, startFrame;
    float fps;
    uint8_t blue, green, red, alpha;
    float offset[2], scale[2], baseRotation, cameraRotation;
};
static_assert(sizeof(MapSkyFlareSprite) == 44);

// A map decal as the decal module hands it to the decal manager: its box
// (centre, half extents along axis1, axis2 and their cross product, world
// space), the key shared by decals of one material description, the
// material, textures and shader constants, the two texture transforms, the
// animation (scroll per second, the u and v scale ranges and their speeds,
// turns per second), the surface bias, the manager's flags, the hidden word
// (the record's flag bit 1), the projection, the surface id and the props
// it lies on.
struct MapDecalDesc {
    float position[3];
    float extents[3];
    float axis1[3];
    float axis2[3];
    uint32_t materialKey;
    const char16_t* materialName;
    const char16_t* const* textureNames;
    unsigned textureCount;
    const uint32_t* constantTokens;
    const float (*constantValues)[4];
    unsigned constantCount;
    float uvScale0[2], uvOffset0[2];
    float uvScale1[2], uvOffset1[2];
    float animTranslation[2];
    float animScaleRangeX[2];
    float animScaleRangeY[2];
    float animScaleSpeed[2];
    float animRotation;
    float surfaceBias;
    uint32_t flags;
    uint32_t hidden;
    uint8_t projection;
    uint64_t surfaceId;
    const uint64_t* propIds;
    unsigned propCount;
};

// What the decal manager asks when it builds a decal's geometry: the
// decal's handle (for the prop models), the circle it covers (x, y in the
// map's frame and a radius), the props it lies on and its flags; the
// terrain's triangles under it go to addTriangles (three points of x, y and
// height each).
struct MapDecalProjection {
    void* decal;
    float centre[2];
    float radius;
    const uint64_t* propIds;
    unsigned propCount;
    uint32_t flags;
    void (*addTriangles)(void* sink, const float* points, unsigned pointCount);
    void* sink;
};

// The decal module's side of the manager: where a decal must be drawn
// (false: its props are not ready yet, try again) and whether the models
// of a list of props have all loaded.
struct MapDecalCallbacks {
    void* context;
    bool (*project)(void* context, const MapDecalProjection& projection);
    bool (*propsReady)(void* context, const uint64_t* propIds, unsigned count);
};

struct MapHooks {
    // Performance markers around each step of the per-frame update.
    void (*perfBegin)(const char* name);
    void (*perfEnd)(const char* name);
    // One step of the model system's per-frame advance (lets pending model loads progress).
    void (*modelSystemAdvance)();
    // Makes the graphics device finish its pending frame work.
    void (*deviceFinish)();
    // A loaded map's expansion value for the device's render feature: the
    // device sets its feature bit when it has the capability and the value
    // is non-zero, and clears it otherwise.
    void (*applyExpansionFeature)(uint32_t value);
    // The world-state service and model billboarding: the camera of the
    // frame (direction a unit vector), and the environment value.
    void (*publishView)(const float position[3], const float direction[3]);
    void (*publishEnvironmentValue)(float value);

    // Model file preloads with the load parameters of kind 0 (the portal
    // loader's): add and release one reference, and whether it has loaded.
    void (*modelPreloadAdd)(const char16_t* name, uint64_t permutation);
    void (*modelPreloadRelease)(const char16_t* name, uint64_t permutation);
    bool (*modelPreloadIsLoaded)(const char16_t* name, uint64_t permutation);
    // Replaces the model layer's prefetch list (count 0 empties it).
    void (*modelPrefetchSet)(unsigned count, const char16_t* const* names, const uint64_t* permutations);

    // The graphics context and its render cameras (opaque handles of the
    // render code): a reference on the context; a camera made from it, bound
    // to it and given a camera role; releases.
    void (*graphicsContextAddRef)(void* context);
    void (*graphicsContextRelease)(void* context);
    void* (*cameraCreate)(void* context);
    void (*cameraBind)(void* camera, void* context);
    void (*cameraSetRole)(void* camera, unsigned role);
    void (*cameraRelease)(void* camera);
    // The scene render of a frame: the camera whose transforms are set next,
    // its view and perspective projection, the post-processing enable flags,
    // the scene render itself (reflectionCamera may be null; its result is
    // kept by the map), and the post-processing step and end.
    void (*cameraSelect)(void* camera);
    void (*setViewTransform)(const float eye[3], const float target[3], const float up[3]);
    void (*setPerspective)(float fieldOfView, float nearPlane, float farPlane, unsigned projectionMode);
    void (*postSetEnableFlags)(uint32_t set, uint32_t clear);
    int (*renderScene)(void* camera, void* reflectionCamera);
    void (*postStep)(int step);
    void (*postEnd)();

    // Terrain chunk geometry: vertexCount vertices in the format word fvf
    // and a list of 16-bit indices, with bounds relative to the chunk origin
    // (centre x, y, z, half extents x, y, z, radius). Returns a handle (null
    // when none was made); release drops it.
    void* (*terrainGeometryCreate)(uint32_t fvf, unsigned vertexCount, const void* vertices, unsigned indexCount,
                                   const uint16_t* indices, const float bounds[7]);
    void (*terrainGeometryRelease)(void* geometry);

    // Terrain materials and render models. Textures, materials, the paged
    // image and models are the render code's reference-counted handles: a
    // create gives the caller one reference (null when none was made), and
    // handleAddRef and handleRelease count them.
    void (*terrainHandleAddRef)(void* handle);
    void (*terrainHandleRelease)(void* handle);
    // A texture loaded from an image file in the background, and a 4 x 4
    // texture of one colour (0xAARRGGBB).
    void* (*terrainTextureCreateFromFile)(const char16_t* fileName);
    void* (*terrainTextureCreateSolid)(uint32_t colour);
    // A material from a material file with its textures and material flags;
    // a standard material around a colour texture; the load state (0 loaded).
    void* (*terrainMaterialCreate)(const char16_t* fileName, unsigned textureCount, void* const* textures,
                                   uint32_t flags);
    void* (*terrainMaterialCreateSolid)(uint32_t colour);
    uint32_t (*terrainMaterialLoadState)(void* material);
    // A global shader constant.
    void (*setShaderConstant)(uint32_t token, const float value[4]);
    // The terrain's paged image: opened by name with an option word, its
    // readiness, a request for one layer at a size (false when it cannot be
    // had now), the layer's texture (one reference), and the service's
    // per-frame step.
    void* (*pagedImageOpen)(const char16_t* name, uint32_t option);
    bool (*pagedImageIsReady)(void* image);
    bool (*pagedImageRequestLayer)(void* image, unsigned layer, unsigned width, unsigned height, bool wait);
    void* (*pagedImageGetLayer)(void* image, unsigned layer, unsigned width, unsigned height);
    void (*pagedImageAdvance)();
    // Chunk geometry whose texture sets marked in projection (7 flags) the
    // render code projects from the side on steep ground, with the set-1
    // scale and the cell size; otherwise as terrainGeometryCreate.
    void* (*terrainGeometryCreateProjected)(uint32_t fvf, unsigned vertexCount, const void* vertices,
                                            unsigned indexCount, const uint16_t* indices, const float bounds[7],
                                            const uint8_t projection[7], float set1Scale, const float cellScale[2]);
    // Render models: create (attached to the scene), replace the geometry
    // (with its key) or the material of submodel 0, the render level, the
    // texture transform of an input (< 4; two rows of four), a constant of a
    // submodel, and whether every material of the model is ready.
    void* (*terrainModelCreate)(const MapTerrainModelDesc& desc);
    void (*terrainModelSetGeometry)(void* model, void* geometry, const uint32_t key[3]);
    void (*terrainModelSetMaterial)(void* model, void* material);
    void (*terrainModelSetRenderLevel)(void* model, unsigned level);
    void (*terrainModelSetTextureTransform)(void* model, unsigned index, const float rows[8]);
    void (*terrainModelSetConstant)(void* model, unsigned submodel, uint32_t token, const float value[4]);
    bool (*terrainModelIsReady)(void* model);

    // The morph region's device side: the capability word, whether the
    // device runs its alternative mode, and its reset counter.
    uint32_t (*deviceCaps)();
    bool (*deviceAltMode)();
    uint32_t (*deviceResetCount)();
    // Two render textures of size x size in the pixel format with their
    // targets, the fixed quad and the brush decoded from its TTEX bytes; null
    // when they cannot be made. Clear empties both textures.
    void* (*morphCreate)(uint32_t size, uint32_t format, const uint8_t* brush, uint32_t brushBytes);
    void (*morphRelease)(void* resources);
    void (*morphClear)(void* resources);
    // A frame: selects and clears texture target (0 or 1) under the pass
    // constants (1/S, 1/size, time, 0); draws splats, vertices of five floats
    // {x, y, weight, u, v} as indexed triangles with the brush; restores the
    // constants, sets the consumers' (1/S, 0, 0, size) and ends.
    void (*morphBegin)(void* resources, uint32_t target, const float constants[4]);
    void (*morphDraw)(void* resources, const float* vertices, unsigned vertexCount, const uint16_t* indices,
                      unsigned indexCount);
    void (*morphEnd)(void* resources, const float consumer[4]);
    // The scene's objects inside the box with flag 0x20, a model and kind 3;
    // at most capacity of them, the count returned.
    unsigned (*sceneMorphObjects)(const float minimum[3], const float maximum[3], MapMorphObject* out,
                                  unsigned capacity);

    // The model files' collision meshes (the debug overlay): a file opened
    // by name (null when it cannot be read), its meshes (valid while it is
    // open) and its release.
    void* (*modelFileOpen)(const char16_t* name);
    unsigned (*modelFileCollisionMeshes)(void* file, const MapCollisionMesh** meshes);
    void (*modelFileRelease)(void* file);
    // A translucent overlay: a render model of triangles (vertices of three
    // floats, one index each) on a render layer, in a material of one
    // colour; null when it cannot be made.
    void* (*debugOverlayCreate)(const float* vertices, unsigned vertexCount, uint32_t layer, uint32_t colour);
    void (*debugOverlayRelease)(void* overlay);
    // The model system's counters for the performance overlay: models
    // advanced, and models animated of a category (14: all of them).
    uint32_t (*modelStatAdvanced)();
    uint32_t (*modelStatAnimated)(uint32_t category);

    // Ground-cover models (the zone module): an asynchronous model instance
    // of a file (kind 13 single, 6 tiled; level of detail 2 or 3), whether
    // it has loaded and what it holds; its instances (count transforms of
    // 3 x 4 floats and 0xAARRGGBB colours, an optional material override);
    // instanced geometry of a loaded model with a built-in ground-cover
    // material or a named one; opacity of either handle (0 disables it), a
    // segment test of a model instance (distance along the unit direction),
    // and the release of either.
    void* (*zoneModelCreate)(const char16_t* name, uint32_t kind, uint32_t loadFlags, uint32_t createFlags1,
                             uint32_t createFlags2, unsigned lod);
    bool (*zoneModelIsLoaded)(void* model);
    void (*zoneModelGetInfo)(void* model, struct MapZoneModelInfo* info);
    void (*zoneModelSetInstances)(void* model, unsigned count, const float* transforms, const uint32_t* colours,
                                  const char16_t* material);
    void* (*zoneGeometryCreate)(void* model, const struct MapZoneMaterialVariant* variant, const char16_t* material,
                                uint32_t materialFlags, unsigned count, const float* transforms, const uint32_t* colours);
    void (*zoneSetOpacity)(void* handle, float opacity);
    bool (*zoneModelTestSegment)(void* model, const float start[3], const float direction[3], float* distance);
    void (*zoneRelease)(void* handle);
    // Whether a model instance draws several instances itself (empty slot:
    // yes); otherwise each further placement gets a model instance of its own.
    bool (*zoneModelDrawsMany)(void* model);
    // The batches' switches to their model instances and geometries: one of
    // MAP_ZONE_CONTROL_* (Engine/Map/Zones/ZnModel.h) with its value.
    void (*zoneModelControl)(void* handle, uint32_t control, uintptr_t value);

    // A tiled batch's geometry gets its material made again (a built-in
    // ground-cover material or a named one, with its creation flags) when
    // the morph region's bending comes into or goes out of reach.
    void (*zoneGeometrySetMaterial)(void* geometry, const struct MapZoneMaterialVariant* variant,
                                    const char16_t* material, uint32_t materialFlags);
    // The camera position the graphics device fades ground cover from,
    // handed over once a frame by the zone module.
    void (*deviceCommandCameraPosition)(const float position[3]);
    // The model system's load trace: models created between begin and end
    // are traced to the creator's source location (begins nest).
    void (*modelLoadTraceBegin)(const char* file, unsigned line);
    void (*modelLoadTraceEnd)();

    // The environment's blend targets. The device's distance and height fog
    // (colours of four floats; clear removes it).
    void (*envHazeSet)(const float nearColor[4], const float farColor[4], const float distRange[2],
                       const float heightColor[4], const float heightRange[2], float depthCue);
    void (*envHazeClear)();
    // The scene's light rig: emptied, then directional lights (a unit
    // direction the light travels along, a colour of four floats and an
    // intensity), the shadow influence and the sun fill (direction, amount).
    void (*envLightClear)();
    void (*envLightAddDirectional)(const float direction[3], const float colour[4], float intensity);
    void (*envLightSetShadowInfluence)(float influence);
    void (*envLightSetSunFill)(const float direction[3], float fill);
    // Post-processing: glow, tint (0xAARRGGBB colours), focus, ambient
    // occlusion, light rays (two angles, a strength and the clock) and the
    // frame advance; effect bits go through postSetEnableFlags.
    void (*envPostGlow)(const float glow[4], const float level[4], float amplify, bool reflection, float one);
    void (*envPostTint)(uint32_t tint, uint32_t target, float amount, float focus, float saturation);
    void (*envPostFocus)(float depth, float range);
    void (*envPostAmbientOcclusion)(float amount, float brighten, float contrast, float sunScale);
    void (*envPostRays)(float angleX, float angleY, float strength, float clock);
    void (*envPostAdvance)(float dt);
    // The water module's surface material, above water or under it: the
    // material file, its textures and shader constants (four floats each).
    void (*envWaterSetMaterial)(const char16_t* file, unsigned textureCount, const char16_t* const* textures,
                                unsigned constantCount, const uint32_t* tokens, const float* values, bool aboveWater);
    // The device's wind vector.
    void (*envWindSet)(const float wind[3]);
    // Colour look-up images: a file decoded into its 16 x 16 x 16 XRGB
    // texels (false when it cannot be read), and the blended look-up table
    // handed to post-processing as 16 rows of 256 texels (null: none, the
    // texture is released).
    bool (*envLookupImageLoad)(const char16_t* name, uint32_t texels[4096]);
    void (*envPostLookupTable)(const uint32_t* texels);

    // The sky's render models (sky box faces, stars, particle fields, cloud
    // layers, sky cards, lens flares and their occlusion tests), handles
    // counted as the terrain's are (skyHandleRelease drops one reference).
    // Textures: a file with its load flags, a 4 x 4 texture of one colour
    // (0xAARRGGBB). Materials: a built-in sky material (Engine/Map/Sky/
    // SkyMaterials.h) or a material file (builtin null; both null: the
    // standard material around the textures), with textures, material
    // flags and a sort order; whether its textures have loaded.
    void* (*skyTextureCreateFromFile)(const char16_t* fileName, uint32_t flags);
    void* (*skyTextureCreateSolid)(uint32_t colour);
    void* (*skyMaterialCreate)(const struct MapSkyMaterial* builtin, const char16_t* file, unsigned textureCount,
                               void* const* textures, uint32_t flags, unsigned sortOrder);
    bool (*skyMaterialIsLoaded)(void* material);
    // A model of one geometry set, or over a lens flare's geometry, joined to
    // the map's scene; shown, its transform 0 (3 x 4, row by row), a shader
    // constant by token, the material of every submodel, the render-state
    // word pair, a submodel's sort key, a texture input's transform (< 4; two
    // rows of four) and the colour factor.
    void* (*skyModelCreate)(const struct MapSkyModelDesc& desc);
    void (*skyModelSetVisible)(void* model, bool visible);
    void (*skyModelSetTransform)(void* model, const float matrix[12]);
    void (*skyModelSetConstant)(void* model, uint32_t token, const float value[4]);
    void (*skyModelSetMaterial)(void* model, void* material);
    void (*skyModelSetRenderState)(void* model, uint32_t first, uint32_t second);
    void (*skyModelSetSortKey)(void* model, unsigned submodel, uint32_t key);
    void (*skyModelSetTextureTransform)(void* model, unsigned input, const float rows[8]);
    void (*skyModelSetColorFactor)(void* model, const float colour[4]);
    // The pixels its occlusion query counted in the last finished frame
    // (-1 while none has finished).
    int (*skyModelOcclusionPixels)(void* model);
    void (*skyHandleRelease)(void* handle);
    // The graphics device: the render setting word the sky box's single-set
    // material follows (its mode metric is deviceGetMetric below), the frame's
    // view-projection transform (4 x 4, row vectors; false when none).
    uint32_t (*skyRenderSettingWord)();
    bool (*skyViewProjection)(float matrix[16]);
    // Post-processing: whether it draws its own sun, its feature bits, and
    // the sun's screen position for the light rays ((-1, -1): none).
    bool (*skyPostDrawsSun)();
    uint32_t (*skyPostFeatures)();
    void (*skyPostSunPosition)(float x, float y);
    // The lens-flare service: geometry from sprite records and the flare's
    // flags, its per-frame advance and its world position.
    void* (*skyFlareCreate)(const struct MapSkyFlareSprite* sprites, unsigned count, uint32_t flags);
    void (*skyFlareAdvance)(void* flare, float dt);
    void (*skyFlareMove)(void* flare, const float position[3]);
    // The water module's render objects. The post-processing target 4 its
    // materials sample (null: none yet); textures from a file, of one
    // colour or from bits (format 18 is 8-bit luminance, 21 ARGB 8888); a
    // material from a file or from the built-in shaders (MapWaterShaders,
    // Engine/Map/Water/Water.h) with its textures; the dynamic mesh (vertex
    // format 25) and the new vertices with their bounds; the model on it
    // (layer 12), its submodel's material, shader constants, visibility,
    // render-state words and scene; a device constant; the device's metric
    // (0: the quality level); the render callback object with its bounds,
    // bound to the scene; the height texture on stage 1; and the release of
    // any of these handles.
    void* (*waterPostTarget)();
    void* (*waterTextureLoad)(const char16_t* file);
    void* (*waterTextureColor)(uint32_t colour);
    void* (*waterTextureFromBits)(uint32_t format, unsigned width, unsigned height, const void* bits,
                                  uint32_t flags);
    void* (*waterMaterialCreate)(const char16_t* file, const struct MapWaterShaders* builtin, void* const* textures,
                                 unsigned textureCount);
    void* (*waterMeshCreate)(unsigned vertexCount, const uint16_t* indices, unsigned indexCount);
    void (*waterMeshSetVertices)(void* mesh, const void* vertices, unsigned vertexCount, const float minimum[3],
                                 const float maximum[3]);
    void* (*waterModelCreate)(void* mesh, void* material);
    void (*waterModelSetMaterial)(void* model, void* material);
    void (*waterModelSetConstant)(void* model, uint32_t token, const float value[4]);
    void (*waterModelSetVisible)(void* model, bool visible);
    void (*waterModelSetRenderState)(void* model, uint32_t low, uint32_t high);
    void (*waterModelSetScene)(void* model, void* scene);
    void (*waterDeviceSetConstant)(uint32_t token, const float value[4]);
    // A metric of the graphics device's current mode (0: the quality level),
    // which the sky and the sea both read.
    uint32_t (*deviceGetMetric)(unsigned index);
    void* (*waterCallbackCreate)(void (*callback)(void* user), void* user);
    void (*waterCallbackSetBounds)(void* callback, const float minimum[3], const float maximum[3]);
    void (*waterCallbackSetScene)(void* callback, void* scene);
    void (*waterBindHeightTexture)(void* texture);
    void (*waterRelease)(void* handle);
    // The environments' ambient models, the model runtime's: a model made
    // from a file with load flags (null when it cannot be made) and
    // released; placed in the map's scene with a transform (3 x 4 rows) on a
    // render layer; an animation request on its first layer (token, request
    // flags); shown or hidden; its attached effects told to stop or to emit
    // again (the longest time their particles still live); whether an
    // animation plays; its longest animation in seconds; a named point's
    // offset from the model (false when it has none) and a point moved to a
    // world position. Debug markers are spheres of a radius and 0xAARRGGBB
    // colour in the scene, released as models.
    void* (*envModelCreate)(const char16_t* file, uint32_t loadFlags);
    void (*envModelRelease)(void* model);
    void (*envModelPlace)(void* model, const float transform[12], unsigned renderLayer);
    void (*envModelPlay)(void* model, uint64_t token, uint32_t requestFlags);
    void (*envModelShow)(void* model, bool shown);
    float (*envModelEffects)(void* model, bool emitting);
    bool (*envModelAnimating)(void* model);
    float (*envModelLongestAnimation)(void* model);
    bool (*envModelPointOffset)(void* model, uint64_t token, float offset[3]);
    void (*envModelPointMove)(void* model, uint64_t token, const float position[3]);
    void* (*envMarkerCreate)(const float position[3], float radius, uint32_t colour);

    // The tool panels' kit: a panel with a title on the device's window,
    // its position restored from a preference key; a group of controls; a
    // slider over a range bound to a float, whose changes call back with the
    // user pointer; a text line; a redraw; the panel closed. Null: no panel.
    void* (*panelOpen)(const char* title, const char* prefKey);
    void (*panelGroup)(void* panel, const char* name);
    void (*panelSlider)(void* panel, const char* name, float minimum, float maximum, float* value,
                        void (*changed)(void* user), void* user);
    void (*panelText)(void* panel, unsigned line, const char* text);
    void (*panelRedraw)(void* panel);
    void (*panelClose)(void* panel);
    // The light rig's two reported values, shown by the lighting panel.
    void (*envLightReport)(float values[2]);

    // The environment frame's other outputs: a four-float constant of the
    // model renderer (the time of day); post-processing's eye adaptation
    // (dimTime, brightTime, darkCoeff, darkExp, darkMin, darkMax, brightMin,
    // brightMax) and its two scales (dark, bright). (The shared invalid and
    // transparent textures are made through skyTextureCreateSolid.)
    void (*modelRenderConstant)(uint32_t token, const float value[4]);
    void (*envPostEyeAdaptation)(const float values[8]);
    void (*envPostEyeScales)(float darkScale, float brightScale);
    // The river reaches' render objects, handles counted as the terrain's
    // (riverRelease drops one reference): a texture from a file, a 4 x 4
    // texture of one colour (0xAARRGGBB), a material from a file with its
    // textures and creation flags; geometry of vertexCount vertices in the
    // format word fvf with 16-bit indices; a model of that geometry and
    // material joined to the map's scene on a render layer, with transform
    // 0 the identity and the order value stored on every submodel (0: none);
    // a texture set's transform (< 3; two rows of four) and a shader
    // constant of the model.
    void* (*riverTextureCreateFromFile)(const char16_t* fileName);
    void* (*riverTextureCreateSolid)(uint32_t colour);
    void* (*riverMaterialCreate)(const char16_t* fileName, unsigned textureCount, void* const* textures,
                                 uint32_t flags);
    void* (*riverGeometryCreate)(uint32_t fvf, const void* vertices, unsigned vertexCount, unsigned vertexBytes,
                                 const uint16_t* indices, unsigned indexCount);
    void* (*riverModelCreate)(void* geometry, void* material, unsigned layer, int32_t orderValue);
    void (*riverModelSetTextureTransform)(void* model, unsigned set, const float rows[8]);
    void (*riverModelSetConstant)(void* model, uint32_t token, const float value[4]);
    void (*riverRelease)(void* handle);

    // The audio engine's game-thread context for the map's sounds (an
    // empty audioScriptCreate: no audio engine, every player stays silent).
    // The listener (where it hears from, a unit direction and up) and the
    // point the regions are heard from; emitters that carry a script's
    // position and orientation; scripts by file name (on an emitter or
    // none, with creation flags; null when refused), started, given a
    // volume, cued with a token's two halves, a delay and a value, stopped
    // and released.
    void (*audioSetListener)(const float position[3], const float direction[3], const float up[3]);
    void (*audioSetListenerTarget)(const float position[3]);
    void* (*audioEmitterCreate)();
    void (*audioEmitterSetPosition)(void* emitter, const float position[3]);
    void (*audioEmitterSetOrientation)(void* emitter, const float orientation[3]);
    void (*audioEmitterRelease)(void* emitter);
    void* (*audioScriptCreate)(const char16_t* fileName, void* emitter, uint32_t flags);
    void (*audioScriptStart)(void* script);
    void (*audioScriptSetVolume)(void* script, float volume);
    void (*audioScriptCue)(void* script, uint32_t low, uint32_t high, float delay, uint32_t value);
    void (*audioScriptStop)(void* script);
    void (*audioScriptRelease)(void* script);
    // The light module's render objects: point (kind 0) and spot (kind 1)
    // lights, enabled or not, with their frame's settings and projected
    // texture; light volumes with their box, strength and four textures;
    // the model of a portal light (vertices of position and normal, 16-bit
    // triangle indices) and its shader constants by token; textures by file
    // name and load flags, of one colour (0xAARRGGBB) or from an image's
    // bytes in a graphics format; the release of any of these handles; and
    // the graphics device's capability level (0 to 4).
    void* (*lightCreate)(unsigned kind);
    void (*lightSetEnabled)(void* light, bool enabled);
    void (*lightSet)(void* light, const struct MapLightRender& state);
    void (*lightSetTexture)(void* light, void* texture);
    void* (*lightVolumeCreate)();
    void (*lightVolumeSetEnabled)(void* volume, bool enabled);
    void (*lightVolumeSet)(void* volume, const struct MapLightVolumeRender& state);
    void* (*lightPortalModelCreate)(const struct MapLightPortalVertex* vertices, unsigned vertexCount,
                                    const uint16_t* indices, unsigned indexCount);
    void (*lightPortalModelSetConstant)(void* model, uint32_t token, const float value[4]);
    void* (*lightTextureLoad)(const char16_t* fileName, uint32_t flags);
    void* (*lightTextureSolid)(uint32_t colour);
    void* (*lightTextureFromImage)(uint32_t format, unsigned width, unsigned height, const void* bytes,
                                   unsigned byteCount);
    void (*lightRelease)(void* handle);
    unsigned (*lightCapabilityLevel)();
    // A spot light's shadow texture (null: none).
    void (*lightSetShadowTexture)(void* light, void* texture);
    // The cube-map module's textures: a cube texture of one colour
    // (0xAARRGGBB); a cube texture made from six faces of 32-bit texels
    // (each face an image of `levels` levels, `size` texels square at level
    // 0) and the faces of a mask (bit i: face i) written again; a texture
    // bound to a texture stage (null: none); references added and dropped.
    void* (*cubeTextureSolid)(uint32_t colour);
    void* (*cubeTextureCreate)(uint8_t** const* faces, uint32_t format, unsigned size, unsigned levels);
    void (*cubeTextureUpdate)(void* texture, uint8_t** const* faces, uint32_t format, unsigned size, unsigned levels,
                              uint32_t faceMask);
    void (*cubeTextureBind)(unsigned stage, void* texture);
    void (*cubeTextureAddRef)(void* texture);
    void (*cubeTextureRelease)(void* texture);
    // The graphics layer's occlusion manager, which the occlusion module
    // hands the map's carried blocks: the map's bounds (x0, y0, x1, y1), the
    // prop-id map with its format value, the visibility database (copied by
    // the manager), the re-evaluation of static occlusion; references of an
    // occlusion handle added and dropped.
    void (*occlusionSetMapBounds)(const float bounds[4]);
    void (*occlusionLoadPropIdMap)(const void* bytes, uint32_t count, uint32_t format);
    void (*occlusionLoadTome)(const void* bytes, uint32_t count);
    void (*occlusionRefreshStatic)();
    void (*occlusionHandleAddRef)(void* handle);
    void (*occlusionHandleRelease)(void* handle);
    // The render extras' decal manager that draws a map's decals (one per
    // decal module, made with its callbacks and a ring of capacity dynamic
    // decals): add returns the decal's id; the rectangle query {x0, y0, x1,
    // y1} reports every decal inside it through found; the box refresh
    // projects again the decals near the box that name the prop; the
    // update runs per frame around the view. The prop models a decal lies
    // on: whether one has loaded, and taking the decal.
    void* (*decalManagerCreate)(const MapDecalCallbacks& callbacks, uint32_t capacity);
    void (*decalManagerDestroy)(void* manager);
    uint64_t (*decalAdd)(void* manager, const MapDecalDesc& decal);
    void (*decalRemove)(void* manager, uint64_t id);
    void (*decalEnable)(void* manager, uint64_t id, bool enabled);
    void (*decalQueryInRect)(void* manager, const float rect[4], void (*found)(void* context, uint64_t id),
                             void* context);
    void (*decalClear)(void* manager);
    void (*decalRefreshInBox)(void* manager, const float centre[3], const float halfExtents[3], uint64_t propGuid);
    void (*decalUpdate)(void* manager, float dt, const float position[3], float radius);
    bool (*decalModelIsLoaded)(void* model);
    void (*decalModelAddDecal)(void* model, void* decal);

    // The shadow module's device side. Textures: the far window (size x
    // size texels of two 32-bit floats, depth and depth squared, one level),
    // one of a colour (0xAARRGGBB), a lock of the window (its bytes and row
    // pitch; null when it cannot be locked) and the unlock with the dirty
    // rectangles {x0, y0, x1, y1}; binding a texture (null: nothing) or a
    // post-processing target to a texture stage; releases.
    void* (*shadowTextureCreate)(unsigned size);
    void* (*shadowTextureSolid)(uint32_t colour);
    void* (*shadowTextureLock)(void* texture, unsigned* pitch);
    void (*shadowTextureUnlock)(void* texture, const uint32_t (*rects)[4], unsigned rectCount);
    void (*shadowBindTexture)(unsigned stage, void* texture);
    void (*shadowBindPostTarget)(unsigned stage, unsigned target);
    void (*shadowRelease)(void* handle);
    // The device: its map shadow mode (bit 0: the map's shadows are drawn
    // into the scene's shadow map), its pass flag, its mode (0 to 2) and
    // metric 14 (which mirrors the shadow preference); the shadow bias.
    uint32_t (*shadowMapMode)();
    bool (*shadowPassFlag)();
    uint32_t (*shadowDeviceMode)();
    void (*shadowSetDeviceMetric)(unsigned index, uint32_t value);
    void (*shadowSetBias)(float bias);
    // The scene's shadow-caster region: origin, unit direction, length.
    void (*shadowSetCasterRegion)(const float origin[3], const float direction[3], float length);
    // Post-processing: the size of a target, the sizes of the shadow
    // targets (window, window, near width, near height), the shadow-size
    // switch, begin and end, the colour and depth render targets (~0u:
    // none), clears and the viewport {x0, y0, x1, y1} in target fractions.
    void (*shadowPostTargetSize)(unsigned target, unsigned* width, unsigned* height);
    void (*shadowPostSizeTargets)(unsigned width, unsigned height, unsigned nearWidth, unsigned nearHeight);
    void (*shadowPostSizeSwitch)(unsigned value);
    void (*shadowPostBegin)();
    void (*shadowPostEnd)();
    void (*shadowSetRenderTargets)(unsigned colourTarget, unsigned depthTarget);
    void (*shadowClear)(bool colour, uint32_t colourValue, bool depth);
    void (*shadowSetViewport)(const float rect[4]);
    // Draws the shadow casters seen by a camera of the module (cameraCreate)
    // through an orthographic view-projection (4 x 4, row i maps a point to
    // clip coordinate i), with render flags.
    void (*shadowRenderCamera)(void* camera, const float viewProjection[16], uint32_t flags);
    // The props' models, the model system's: a model made from a file with
    // everything fixed at creation (null when none was made); its settings
    // (tint, constants, transforms, hidden and light flags); shown or not;
    // its display value (0, or 8 for the alternative display); its fade
    // (0 to 1); its level of detail chosen for a focus at a scale; its own
    // far level-of-detail distance (negative until it has loaded); a looping
    // animation request; and its release.
    void* (*propModelCreate)(const struct MapPropModelDesc& desc);
    void (*propModelApply)(void* model, const struct MapPropModelSettings& settings);
    void (*propModelSetVisible)(void* model, bool visible);
    void (*propModelSetDisplay)(void* model, unsigned value);
    void (*propModelSetFade)(void* model, float alpha);
    void (*propModelUpdateLod)(void* model, const float focus[3], float scale);
    float (*propModelFarDistance)(void* model);
    void (*propModelPlay)(void* model, const struct MapPropAnimRequest& request);
    void (*propModelRelease)(void* model);
    // A prop model's segment test from start to end (distance narrowed to
    // the hit along it), its current level of detail (0 to 2), its debug
    // tint constant, and a model file's bounding sphere (false when the file
    // cannot be read).
    bool (*propModelRayTest)(void* model, const float start[3], const float end[3], float* distance);
    unsigned (*propModelLodLevel)(void* model);
    void (*propModelSetDebugTint)(void* model, const float colour[4]);
    bool (*propModelFileSphere)(const char16_t* fileName, float centre[3], float* radius);
    // The animation sequences a prop model holds: up to capacity tokens
    // written, the count returned.
    unsigned (*propModelSequences)(void* model, uint64_t* tokens, unsigned capacity);
};

// The current table (all slots empty until set).
const MapHooks& MapHooksGet();
// Replaces the table; null empties it.
void MapHooksSet(const MapHooks* hooks);

// Wraps one step of the map's work in its performance marker (perfBegin
// now, perfEnd when the marker goes).
class CMapMarker {
public:
    explicit CMapMarker(const char* name) : m_name(name) {
        if (MapHooksGet().perfBegin)
            MapHooksGet().perfBegin(name);
    }
    ~CMapMarker() {
        if (MapHooksGet().perfEnd)
            MapHooksGet().perfEnd(m_name);
    }
    CMapMarker(const CMapMarker&) = delete;
    CMapMarker& operator=(const CMapMarker&) = delete;

private:
    const char* m_name;
};
