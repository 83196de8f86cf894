#pragma once
// The program's memory-category tree: X(getter suffix, name, parent suffix).
// The top categories name themselves as parent. Every allocation site charges
// one of these through its MemCategoryGet<suffix>() getter (MemCategory.h).

#define VL_MEM_CATEGORY_TREE(X)                                  \
    X(Root, u"Root", Root)                                       \
    X(VRAM, u"VRAM", VRAM)                                       \
    X(ArtAssets, u"Art Assets", Root)                            \
    X(Collide, u"Collide", Root)                                 \
    X(ProgrammerData, u"Programmer Data", Root)                  \
    X(Subheaps, u"Subheaps", Root)                               \
    X(Uncategorized, u"Uncategorized", Root)                     \
    X(AnimImportModels, u"Anim Import Models", ArtAssets)        \
    X(CharacterModels, u"Character Models", ArtAssets)           \
    X(CinemaModels, u"Cinema Models", ArtAssets)                 \
    X(DirectXGeoBuffers, u"DirectX Geo Buffers", ArtAssets)      \
    X(DynamicDecals, u"Dynamic Decals", ArtAssets)               \
    X(EffectModels, u"Effect Models", ArtAssets)                 \
    X(MapAssets, u"Map Assets", ArtAssets)                       \
    X(ModelAssets, u"Model Assets", ArtAssets)                   \
    X(UIAssets, u"UI Assets", ArtAssets)                         \
    X(UncategorizedGeo, u"Uncategorized Geo", ArtAssets)         \
    X(UncategorizedTex, u"Uncategorized Tex", ArtAssets)         \
    X(AnimImportGeo, u"Anim Import Geo", AnimImportModels)       \
    X(AnimImportPackfile, u"Anim Import Packfile", AnimImportModels) \
    X(AnimModelTexUnused, u"AnimModelTexUnused", AnimImportModels) \
    X(CharacterGeo, u"Character Geo", CharacterModels)           \
    X(CharacterPackfile, u"Character Packfile", CharacterModels) \
    X(CharacterTex, u"Character Tex", CharacterModels)           \
    X(CompositeModels, u"Composite Models", CharacterModels)     \
    X(CompositeGeo, u"Composite Geo", CompositeModels)           \
    X(CompositePackfile, u"Composite Packfile", CompositeModels) \
    X(CompositeTex, u"Composite Tex", CompositeModels)           \
    X(CompositeTexPool, u"Composite Tex Pool", CompositeTex)     \
    X(CinemaGeo, u"Cinema Geo", CinemaModels)                    \
    X(CinemaPackfile, u"Cinema Packfile", CinemaModels)          \
    X(CinemaTex, u"Cinema Tex", CinemaModels)                    \
    X(InstanceBuffers, u"Instance Buffers", DirectXGeoBuffers)   \
    X(DecalsGeo, u"Decals Geo", DynamicDecals)                   \
    X(DecalsTex, u"Decals Tex", DynamicDecals)                   \
    X(EffectGeo, u"Effect Geo", EffectModels)                    \
    X(EffectPackfile, u"Effect Packfile", EffectModels)          \
    X(EffectTexture, u"Effect Texture", EffectModels)            \
    X(ModelGeoUncat, u"Model Geo Uncat", ModelAssets)            \
    X(ModelPackfileUncat, u"Model Packfile Uncat", ModelAssets)  \
    X(ModelTexUncat, u"Model Tex Uncat", ModelAssets)            \
    X(DynamicGeo, u"Dynamic Geo", UncategorizedGeo)              \
    X(DecalModels, u"Decal Models", MapAssets)                   \
    X(EnvModels, u"Env Models", MapAssets)                       \
    X(MapGeo, u"Map Geo", MapAssets)                             \
    X(MapTex, u"Map Tex", MapAssets)                             \
    X(PropModels, u"Prop Models", MapAssets)                     \
    X(RiversAssets, u"Rivers Assets", MapAssets)                 \
    X(ShoreAssets, u"Shore Assets", MapAssets)                   \
    X(TerrainAssets, u"Terrain Assets", MapAssets)               \
    X(ZoneModels, u"Zone Models", MapAssets)                     \
    X(DecalGeo, u"Decal Geo", DecalModels)                       \
    X(DecalPackfile, u"Decal Packfile", DecalModels)             \
    X(DecalTex, u"Decal Tex", DecalModels)                       \
    X(MapEnvGeo, u"Map Env Geo", EnvModels)                      \
    X(MapEnvPackfile, u"Map Env Packfile", EnvModels)            \
    X(MapEnvTex, u"Map Env Tex", EnvModels)                      \
    X(SpotLightTex, u"SpotLight Tex", MapTex)                    \
    X(VolumeLightTex, u"VolumeLight Tex", MapTex)                \
    X(PropGeo, u"Prop Geo", PropModels)                          \
    X(PropPackfile, u"Prop Packfile", PropModels)                \
    X(PropTex, u"Prop Tex", PropModels)                          \
    X(RiversGeo, u"Rivers Geo", RiversAssets)                    \
    X(RiversTex, u"Rivers Tex", RiversAssets)                    \
    X(ShoreGeo, u"Shore Geo", ShoreAssets)                       \
    X(ShoreTex, u"Shore Tex", ShoreAssets)                       \
    X(TerrainGeo, u"Terrain Geo", TerrainAssets)                 \
    X(TerrainTex, u"Terrain Tex", TerrainAssets)                 \
    X(TerrainPgdImg, u"Terrain PgdImg", TerrainTex)              \
    X(ZoneGeo, u"Zone Geo", ZoneModels)                          \
    X(ZonePackfile, u"Zone Packfile", ZoneModels)                \
    X(ZoneTex, u"Zone Tex", ZoneModels)                          \
    X(FontAssets, u"Font Assets", UIAssets)                      \
    X(UIGeo, u"UI Geo", UIAssets)                                \
    X(UIModels, u"UI Models", UIAssets)                          \
    X(UITextures, u"UI Textures", UIAssets)                      \
    X(FontGeo, u"Font Geo", FontAssets)                          \
    X(FontTex, u"Font Tex", FontAssets)                          \
    X(UIModelGeo, u"UI Model Geo", UIModels)                     \
    X(UIModelPackfile, u"UI Model Packfile", UIModels)           \
    X(UIModelTex, u"UI Model Tex", UIModels)                     \
    X(WorldMapTex, u"World Map Tex", UITextures)                 \
    X(CollideHavok, u"Collide Havok", Collide)                   \
    X(CollideMesh, u"Collide Mesh", Collide)                     \
    X(Collections, u"Collections", ProgrammerData)               \
    X(Debugging, u"Debugging", ProgrammerData)                   \
    X(Engine, u"Engine", ProgrammerData)                         \
    X(Event, u"Event", ProgrammerData)                           \
    X(Vara, u"Vara", ProgrammerData)                             \
    X(IO, u"I/O", ProgrammerData)                                \
    X(Install, u"Install", ProgrammerData)                       \
    X(Jobs, u"Jobs", ProgrammerData)                             \
    X(Networking, u"Networking", ProgrammerData)                 \
    X(Packfile, u"Packfile", ProgrammerData)                     \
    X(PagedImage, u"Paged Image", ProgrammerData)                \
    X(Platform, u"Platform", ProgrammerData)                     \
    X(Reflection, u"Reflection", ProgrammerData)                 \
    X(Services, u"Services", ProgrammerData)                     \
    X(String, u"String", ProgrammerData)                         \
    X(Threading, u"Threading", ProgrammerData)                   \
    X(UI, u"UI", ProgrammerData)                                 \
    X(Xml, u"Xml", ProgrammerData)                               \
    X(Array, u"Array", Collections)                              \
    X(BTree, u"BTree", Collections)                              \
    X(Dictionary, u"Dictionary", Collections)                    \
    X(HashTable, u"HashTable", Collections)                      \
    X(List, u"List", Collections)                                \
    X(RTree, u"RTree", Collections)                              \
    X(Set, u"Set", Collections)                                  \
    X(AllocOverhead, u"Alloc Overhead", Engine)                  \
    X(Audio, u"Audio", Engine)                                   \
    X(Cinema, u"Cinema", Engine)                                 \
    X(Decals, u"Decals", Engine)                                 \
    X(FileCli, u"FileCli", Engine)                               \
    X(Gr, u"Gr", Engine)                                         \
    X(Map, u"Map", Engine)                                       \
    X(ModelProgrammer, u"Model-Programmer", Engine)              \
    X(AudioFMOD, u"Audio FMOD", Audio)                           \
    X(Video, u"Video", Cinema)                                   \
    X(VideoCodec, u"Video Codec", Video)                         \
    X(MapCache, u"Map Cache", Map)                               \
    X(MapEnv, u"Map Env", Map)                                   \
    X(MapWater, u"Map Water", Map)                               \
    X(MapZone, u"Map Zone", Map)                                 \
    X(Props, u"Props", Map)                                      \
    X(Rivers, u"Rivers", Map)                                    \
    X(Shore, u"Shore", Map)                                      \
    X(Terrain, u"Terrain", Map)                                  \
    X(HeightMap, u"HeightMap", Terrain)                          \
    X(ModelGranny, u"Model Granny", ModelProgrammer)             \
    X(ModelFileFormat, u"ModelFileFormat", ModelProgrammer)      \
    X(DDI, u"DDI", Gr)                                           \
    X(GrAppDynaset, u"Gr App Dynaset", Gr)                       \
    X(GrBounds, u"Gr Bounds", Gr)                                \
    X(GrCloth, u"Gr Cloth", Gr)                                  \
    X(GrCloud, u"Gr Cloud", Gr)                                  \
    X(GrDevice, u"Gr Device", Gr)                                \
    X(GrDynaset, u"Gr Dynaset", Gr)                              \
    X(GrFont, u"Gr Font", Gr)                                    \
    X(GrFrameBuffer, u"Gr Frame Buffer", Gr)                     \
    X(GrFvf, u"Gr Fvf", Gr)                                      \
    X(GrGeometry, u"Gr Geometry", Gr)                            \
    X(GrHeightmap, u"Gr Heightmap", Gr)                          \
    X(GrImg, u"Gr Img", Gr)                                      \
    X(GrLensFlare, u"Gr Lens Flare", Gr)                         \
    X(GrLight, u"Gr Light", Gr)                                  \
    X(GrLightning, u"Gr Lightning", Gr)                          \
    X(GrMaterial, u"Gr Material", Gr)                            \
    X(GrModel, u"Gr Model", Gr)                                  \
    X(GrObstacle, u"Gr Obstacle", Gr)                            \
    X(GrPostproc, u"Gr Postproc", Gr)                            \
    X(GrShader, u"Gr Shader", Gr)                                \
    X(GrShadow, u"Gr Shadow", Gr)                                \
    X(GrStreak, u"Gr Streak", Gr)                                \
    X(GrTexture, u"Gr Texture", Gr)                              \
    X(GrTransform, u"Gr Transform", Gr)                          \
    X(GrUmbra, u"Gr Umbra", Gr)                                  \
    X(GrWind, u"Gr Wind", Gr)                                    \
    X(DDIGeometry, u"DDI Geometry", DDI)                         \
    X(DDIShader, u"DDI Shader", DDI)                             \
    X(DDITexture, u"DDI Texture", DDI)                           \
    X(Agent, u"Agent", Vara)                                     \
    X(AgentView, u"AgentView", Vara)                             \
    X(CharClient, u"CharClient", Vara)                           \
    X(Composite, u"Composite", Vara)                             \
    X(Content, u"Content", Vara)                                 \
    X(Effects, u"Effects", Vara)                                 \
    X(VaraAnimation, u"Vara Animation", Vara)                    \
    X(Text, u"Text", Vara)                                       \
    X(Archive, u"Archive", IO)                                   \
    X(AssetService, u"Asset Service", IO)                        \
    X(Download, u"Download", IO)                                 \
    X(FileCore, u"File Core", IO)                                \
    X(FileService, u"File Service", IO)                          \
    X(Msg, u"Msg", Networking)                                   \
    X(ReflObjPool, u"Refl Obj Pool", Reflection)                 \
    X(ReflStrings, u"Refl Strings", Reflection)                  \
    X(Frame, u"Frame", UI)                                       \
    X(WebBrowser, u"Web Browser", UI)                            \
    X(WorldMap, u"World Map", UI)

// The standard list, registered at start-up in this order.
#define VL_MEM_CATEGORY_STANDARD_LIST(X)                                                                       \
    X(Root) X(Uncategorized) X(Subheaps) X(ProgrammerData) X(Platform) X(Collections) X(Array) X(BTree)        \
    X(Dictionary) X(HashTable) X(List) X(RTree) X(Set) X(String) X(Services) X(Debugging) X(Jobs)              \
    X(Networking) X(Packfile) X(Threading) X(Xml) X(PagedImage) X(IO) X(FileCore) X(FileService)               \
    X(AssetService) X(Archive) X(UI) X(WebBrowser) X(Engine) X(Audio) X(AudioFMOD) X(Cinema) X(Video)          \
    X(VideoCodec) X(Decals) X(Gr) X(GrBounds) X(GrCloth) X(GrCloud) X(GrFont) X(GrFrameBuffer) X(GrImg)        \
    X(GrGeometry) X(GrMaterial) X(GrModel) X(GrPostproc) X(GrShader) X(GrShadow) X(GrTexture) X(GrUmbra)       \
    X(DDI) X(DDIGeometry) X(DDIShader) X(DDITexture) X(ModelProgrammer) X(ModelGranny) X(ModelFileFormat)      \
    X(Map) X(MapCache) X(MapWater) X(MapZone) X(MapEnv) X(Props) X(Rivers) X(Shore) X(Terrain) X(HeightMap)    \
    X(ArtAssets) X(UncategorizedGeo) X(DynamicGeo) X(UncategorizedTex) X(DirectXGeoBuffers) X(UIAssets)       \
    X(UIGeo) X(UITextures) X(FontAssets) X(FontGeo) X(FontTex) X(DynamicDecals) X(DecalsGeo) X(DecalsTex)      \
    X(MapAssets) X(MapTex) X(SpotLightTex) X(VolumeLightTex) X(MapGeo) X(TerrainAssets) X(TerrainGeo)          \
    X(TerrainTex) X(TerrainPgdImg) X(RiversAssets) X(RiversGeo) X(RiversTex) X(ShoreAssets) X(ShoreGeo)        \
    X(ShoreTex) X(ModelAssets) X(ModelGeoUncat) X(ModelTexUncat) X(ModelPackfileUncat) X(AnimImportModels)     \
    X(AnimImportGeo) X(AnimModelTexUnused) X(AnimImportPackfile) X(EnvModels) X(MapEnvGeo) X(MapEnvTex)        \
    X(MapEnvPackfile) X(ZoneModels) X(ZoneGeo) X(ZoneTex) X(ZonePackfile) X(CinemaModels) X(CinemaGeo)         \
    X(CinemaTex) X(CinemaPackfile) X(DecalModels) X(DecalGeo) X(DecalTex) X(DecalPackfile) X(PropModels)       \
    X(PropGeo) X(PropTex) X(PropPackfile)

// The game list, registered by the game layer's start-up in this order.
#define VL_MEM_CATEGORY_GAME_LIST(X)                                                                           \
    X(FileCli) X(Install) X(Msg) X(Download) X(Event) X(Frame) X(WorldMap) X(Vara) X(Agent) X(AgentView)       \
    X(Effects) X(CharClient) X(Composite) X(VaraAnimation) X(Content) X(Text) X(Collide) X(CollideHavok)       \
    X(CollideMesh) X(Reflection) X(ReflObjPool) X(ReflStrings) X(WorldMapTex) X(CharacterModels)               \
    X(CharacterGeo) X(CharacterTex) X(CharacterPackfile) X(EffectModels) X(EffectGeo) X(EffectTexture)         \
    X(EffectPackfile) X(CompositeModels) X(CompositeGeo) X(CompositeTex) X(CompositePackfile) X(UIModels)      \
    X(UIModelGeo) X(UIModelTex) X(UIModelPackfile)
