// vl2-map FILE [--frames N] [--path circle|line|fly|dive] [--time sweep] [--rays N] [--walk SCRIPT]:
// loads a map file of type 1 as the client does (100 ms of loading a frame),
// prints the load steps, then moves the camera along the path, updates the
// map each frame and prints the frame's update time with the height, surface
// and area under the camera. Every frame also prints what the environment
// module holds: the zones at the camera with their weights, the current
// environment, the ambient token, the fog distance, the sun and the sea's
// height under the camera: "dive" passes the zones of every shape
// and ends below sea level, "sweep" runs the time of day from day to night
// and back. On the fly path it ends with the terrain client's and the
// ground cover's reports. With --rays it casts N random rays through the
// map's collision scene and prints how many agree with a brute-force walk
// over every triangle of the map. With --walk it walks a character through
// the collision scene by the script's lines ("at x y z", "move dx dy",
// "stop", "jump", "wait seconds", "platform KEY" making the map's prop of
// the key a moving platform, "ride dx dy dz seconds" moving it), printing
// its state and position after every wait.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Core/Platform/Common/Handle.h"
#include "Engine/Map/Area/AreaContext.h"
#include "Engine/Map/Collide/CoChar.h"
#include "Engine/Map/Collide/CoKeyframed.h"
#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "Engine/Map/Collide/CoRegister.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/Light/LightModule.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapMission.h"
#include "Engine/Map/River/RiReach.h"
#include "Engine/Map/River/RiRiver.h"
#include "Engine/Map/Sky/SkyEnvironment.h"
#include "Engine/Map/Surface/Surface.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "tests/Engine/Map/Collide/CoOracle.h"
#include "tests/Support/TestPlatformStartup.h"
#include "tools/MapRun/MapRunAudio.h"
#include "tools/MapRun/MapRunCubeMap.h"
#include "tools/MapRun/MapRunDecals.h"
#include "tools/MapRun/MapRunLoad.h"
#include "tools/MapRun/MapRunShadow.h"
#include "tools/MapRun/MapRunProps.h"
#include "tools/MapRun/MapRunTerrain.h"
#include "tools/MapRun/MapRunWater.h"
#include "tools/MapRun/MapRunZones.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Random segments from above the ground down and across, within the map
// bounds; each scene hit is compared with the brute-force nearest triangle.
void CastRays(CMap* map, unsigned count) {
    auto* scene = static_cast<CCollideScene*>(map->GetModule(MAP_MODULE_COLLIDE));
    if (!scene) {
        std::printf("rays: the map has no collision scene\n");
        return;
    }
    auto* terrain = dynamic_cast<CTrnTerrain*>(map->GetModule(MAP_MODULE_TERRAIN));
    const std::vector<cotest::OracleTriangle> world = cotest::OracleFromScene(scene, terrain);
    float bounds[6];
    scene->GetMapBounds(bounds);
    std::mt19937 random(count);
    std::uniform_real_distribution<float> x(bounds[0], bounds[3]), y(bounds[1], bounds[4]), unit(0, 1);
    unsigned hits = 0, agree = 0, misses = 0;
    const Clock::time_point start = Clock::now();
    for (unsigned i = 0; i < count; ++i) {
        const Coord3f from = CollideToPhysics({x(random), y(random), -600 + 400 * unit(random)});
        const Coord3f to = CollideToPhysics({x(random), y(random), 400 * unit(random)});
        CollideHit hit;
        const bool got = CollideCastRayFirst(scene, from, to, 0, &hit);
        const cotest::OracleHit expected =
            cotest::OracleNearest(world, btVector3(from.x, from.y, from.z), btVector3(to.x, to.y, to.z), 0);
        const double length = btVector3(to.x - from.x, to.y - from.y, to.z - from.z).length() * COLLIDE_UNITS;
        if (!got && !expected.triangle) {
            ++misses;
            ++agree;
        } else if (got && expected.triangle) {
            ++hits;
            agree += cotest::OracleAgrees(expected, hit, length);
        }
    }
    std::printf("rays %u: %u hits, %u misses, %u agree with brute force over %zu triangles (%.1f ms)\n", count, hits,
                misses, agree, world.size(), MsSince(start));
}

void WalkScript(CMap* map, const char* path) {
    auto* scene = static_cast<CCollideScene*>(map->GetModule(MAP_MODULE_COLLIDE));
    std::ifstream in(path);
    if (!scene || !in) {
        std::printf("walk: %s\n", scene ? "cannot read the script" : "the map has no collision scene");
        return;
    }
    static const char* const STATES[] = {"ground", "in air", "jumping", "under water", "at surface", "sliding", "none"};
    // Let go at every exit, the walker first (it is declared last).
    TRef<CColliderKeyframed> platform;
    TRef<CColliderChar> walker;
    std::string word;
    while (in >> word) {
        if (word == "at") {
            float x, y, z;
            in >> x >> y >> z;
            walker = TRef<CColliderChar>::Adopt(CColliderChar::Create(scene, 0, {x, y, z, 0}, 64, 16, 50, nullptr));
            if (!walker) {
                std::printf("walk: (%.0f, %.0f, %.0f) is not in the map\n", x, y, z);
                return;
            }
            walker->EnterScene();
        } else if (!walker) {
            std::printf("walk: the script must start with at x y z\n");
            return;
        } else if (word == "move") {
            float dx, dy;
            in >> dx >> dy;
            const float length = std::sqrt(dx * dx + dy * dy);
            walker->Move(length > 0 ? Coord3f{dx / length, dy / length, 0} : Coord3f{0, 0, 0});
        } else if (word == "stop") {
            walker->Move({0, 0, 0});
        } else if (word == "jump") {
            walker->Jump();
        } else if (word == "platform") {
            // A static prop of the map becomes a moving platform.
            unsigned long long key = 0;
            in >> key;
            platform = TRef<CColliderKeyframed>::Adopt(CColliderKeyframed::CreateFromProp(scene, key, 0x1, nullptr));
            if (!platform) {
                std::printf("walk: the map has no prop %llu\n", key);
                return;
            }
            platform->SetPlatformSection(1);
            platform->EnterScene();
        } else if (word == "ride") {
            float dx, dy, dz, seconds;
            in >> dx >> dy >> dz >> seconds;
            if (!platform) {
                std::printf("walk: ride needs a platform\n");
                return;
            }
            const Coord3f at = platform->GetPosition();
            const uint32_t ms = seconds > 0.04f && seconds < 600 ? static_cast<uint32_t>(seconds * 1000) : 40;
            platform->MoveTo({at.x + dx, at.y + dy, at.z + dz}, {0, 0, 0, 1}, ms);
        } else if (word == "wait") {
            float seconds = 0;
            in >> seconds;
            scene->AdvanceSteps(seconds);
            const Coord3f at = walker->GetFeetPosition();
            std::printf("walk %-6s %-11s (%.1f, %.1f, %.1f)%s\n", (word + " " + std::to_string(seconds).substr(0, 4)).c_str(),
                        STATES[walker->GetMovementState() < 7 ? walker->GetMovementState() : 6], at.x, at.y, at.z,
                        walker->GetPlatform() ? " on the platform" : "");
        }
    }
}

// The river module after the run: each river's reaches with the triangles
// of their meshes and their bounds.
void ReportRivers(CMap* map) {
    auto* rivers = map->HasModule(MAP_MODULE_RIVER) ? static_cast<CRiverModule*>(map->GetModule(MAP_MODULE_RIVER))
                                                    : nullptr;
    if (!rivers) {
        std::printf("rivers: none\n");
        return;
    }
    std::printf("rivers: %u, clock %.2f s\n", rivers->RiverCount(), rivers->Time());
    for (const CRiver* river : rivers->Rivers()) {
        std::printf("river %llx: %u points, %u reaches, %s\n", static_cast<unsigned long long>(river->Id()),
                    river->PointCount(),
                    river->ReachCount(), river->Splines() ? "splines" : "no splines");
        for (unsigned i = 0; i < river->ReachCount(); ++i) {
            const CRiverReach* reach = river->Reach(i);
            if (!reach->PrimitiveCount()) {
                std::printf("  reach %u: not drawn\n", i);
                continue;
            }
            std::printf("  reach %u: %u triangles, width %.0f, bounds (%.0f, %.0f, %.0f) - (%.0f, %.0f, %.0f)\n", i,
                        reach->PrimitiveCount(), reach->Settings().width, reach->BoundsMin().x, reach->BoundsMin().y,
                        reach->BoundsMin().z, reach->BoundsMax().x, reach->BoundsMax().y, reach->BoundsMax().z);
        }
    }
}

// The environment module's frame: the zones at the camera with their
// weights, the current environment, the ambient token, the fog distance,
// the sun and the sea's height under the camera.
void PrintEnvironment(const EnvContext& context, unsigned frame, const Coord3f& camera, bool hasWater,
                      float waterHeight) {
    std::printf("env %3u (%.0f, %.0f, %.0f) time %.2f:", frame, camera.x, camera.y, camera.z, context.TimeOfDay());
    for (const EnvContext::ZoneWeight& zone : context.FrameZones())
        std::printf(" zone %llx %.3f", static_cast<unsigned long long>(zone.env->Guid()), zone.weight);
    uint64_t token = 0;
    float weight = 0;
    context.GetAmbientAudio(&token, &weight);
    const Coord3f sun = context.GetSunDirection();
    std::printf("%s current %llx, ambient %llx %.2f, fog %.0f, sun (%.3f, %.3f, %.3f)",
                context.FrameZones().Count() ? "," : " no zone,",
                static_cast<unsigned long long>(context.CurrentEnvironment()), static_cast<unsigned long long>(token),
                weight, context.GetFogDistance(camera.z), sun.x, sun.y, sun.z);
    if (hasWater)
        std::printf(", water %.2f", waterHeight);
    std::printf("%s\n", camera.z > 0 ? ", under water" : "");
}

// The sky objects the environment module drives (there is no renderer, so
// nothing is drawn). One line a frame: the box's blend, the star density,
// and each environment's intensities while one of its channels is live.
void PrintSky(const EnvContext& context, unsigned frame) {
    const auto* sky = static_cast<const CSkyEnvironment*>(context.Sky());
    if (!sky)
        return;
    std::printf("sky %3u: box %.3f, stars %.3f", frame, sky->Box().Blend(), sky->Stars().Density());
    for (unsigned i = 0; i < context.EnvironmentCount(); ++i) {
        const EnvEnvironment* env = context.Environment(i);
        if (env->CloudsLive() || env->ParticleFieldsLive() || env->SkyCardsLive())
            std::printf(", %llx clouds %.2f fields %.2f cards %.2f", static_cast<unsigned long long>(env->Guid()),
                        env->CloudIntensity(), env->ParticleFieldIntensity(), env->SkyCardIntensity());
    }
    std::printf("\n");
}

// Through the sphere, the cylinder, the prism and the compound of the test
// map's environment, descending below sea level (z > 0) in the last third.
Coord3f DivePoint(float t) {
    const Coord3f stops[] = {{0, 1000, -300}, {1000, 1000, -300}, {5000, 1000, 0}, {4000, 4000, 0},
                             {8500, 8000, 0},  {9200, 8000, 150}};
    const float at = t * 5;
    const unsigned i = std::min(4u, static_cast<unsigned>(at));
    const float f = at - static_cast<float>(i);
    const Coord3f a = stops[i], b = stops[i + 1];
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

}  // namespace

int main(int argc, char** argv) {
    unsigned frames = 200;
    bool circle = true;
    bool fly = false;
    bool dive = false;
    bool sweep = false;
    const char* path = nullptr;
    unsigned rays = 0;
    const char* walk = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--walk") && i + 1 < argc)
            walk = argv[++i];
        else if (!std::strcmp(argv[i], "--rays") && i + 1 < argc)
            rays = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (!std::strcmp(argv[i], "--path") && i + 1 < argc)
        {
            fly = !std::strcmp(argv[i + 1], "fly");
            dive = !std::strcmp(argv[i + 1], "dive");
            circle = !std::strcmp(argv[++i], "circle");
        }
        else if (!std::strcmp(argv[i], "--time") && i + 1 < argc)
            sweep = !std::strcmp(argv[++i], "sweep");
        else
            path = argv[i];
    }
    if (!path) {
        std::fprintf(stderr, "usage: vl2-map FILE [--frames N] [--path circle|line|fly|dive] [--time sweep] [--rays N] "
                             "[--walk SCRIPT]\n");
        return 2;
    }
    TestPlatformStartup();
    CollideSystemInit();
    WaterRegisterModules();
    // The terrain client draws into a recording stand-in of the render code.
    trntest::CRender render;
    CMapRunDecals decals;
    CMapRunShadow shadows;
    CMap* map = MapRunLoad("vl2-map", path, true);
    if (!map)
        return 1;
    if (rays || walk) {
        if (rays)
            CastRays(map, rays);
        if (walk)
            WalkScript(map, walk);
        MapDestroy(map);
        CollideSystemQuit();
        return 0;
    }
    if (map->HasModule(MAP_MODULE_MISSION)) {
        const auto* mission = static_cast<CMapMission*>(map->GetModule(MAP_MODULE_MISSION));
        for (unsigned i = 0; i < mission->GetInterestPointCount(); ++i) {
            MapInterestPoint point;
            mission->GetInterestPoint(i, &point);
            std::string text;
            for (const char16_t* c = point.description; *c; ++c)
                text += *c < 0x80 ? static_cast<char>(*c) : '?';
            std::printf("interest point %u (%.0f, %.0f, %.0f): %s\n", i, point.position.x, point.position.y,
                        point.position.z, text.c_str());
        }
    }
    const MapRect rect = map->GetMapRect();
    const float cx = (rect.x0 + rect.x1) / 2, cy = (rect.y0 + rect.y1) / 2;
    const float radius = 0.4f * (rect.x1 - rect.x0);
    auto* surface = static_cast<CSurface*>(map->GetModule(MAP_MODULE_SURFACE));
    auto* areas = static_cast<CAreaContext*>(map->GetModule(MAP_MODULE_AREA));
    auto* environment = map->HasModule(MAP_MODULE_ENVIRONMENT)
                            ? static_cast<EnvContext*>(map->GetModule(MAP_MODULE_ENVIRONMENT))
                            : nullptr;
    std::printf("environment: %s, water: %s\n", environment ? "module" : "none",
                map->HasModule(MAP_MODULE_WATER) ? "module" : "none");
    CMapRunWater water(map);
    CMapRunTerrain terrainClient(map);
    terrainClient.SetRender(&render);
    CMapRunZones groundCover(map);
    CMapRunAudio audio(map, path, cx, cy, radius);
    CMapRunCubeMap cubeMaps(map, path);
    CMapRunProps props(map);
    double total = 0;
    for (unsigned frame = 0; frame < frames; ++frame) {
        const float t = static_cast<float>(frame) / static_cast<float>(frames ? frames : 1);
        Coord3f position = circle ? Coord3f{cx + radius * std::cos(6.2831853f * t),
                                                  cy + radius * std::sin(6.2831853f * t), -300}
                                        : Coord3f{rect.x0 + (rect.x1 - rect.x0) * t, cy, -300};
        // Fly: a diagonal pass over the map, high enough to see far chunks coarsely.
        if (fly)
            position = {rect.x0 + (rect.x1 - rect.x0) * t, rect.y1 - (rect.y1 - rect.y0) * t, 1500};
        if (dive)
            position = DivePoint(t);
        const Coord3f target = {position.x + 10, position.y, position.z};
        if (environment && sweep)
            environment->SetTimeOfDay(std::fabs(1 - 2 * t));
        const Clock::time_point start = Clock::now();
        map->Update(0.033f, position, target, {0, 0, -1});
        const double ms = MsSince(start);
        total += ms;
        water.EndFrame();
        if (environment) {
            float waterHeight = 0;
            const bool hasWater = water.Height(position, &waterHeight);
            PrintEnvironment(*environment, frame, position, hasWater, waterHeight);
            PrintSky(*environment, frame);
        }
        if (frame % 20)
            continue;
        audio.Report(frame);
        cubeMaps.Report(frame);
        decals.Report(frame);
        if (fly) {
            terrainClient.Report("now");
            groundCover.Report("now");
        }
        float height = 0;
        const bool onTerrain = map->GetTerrainHeight(position, &height);
        SurfaceAttribute attribute = {};
        const bool hasSurface = surface && surface->GetSurfaceAttributesAt({position.x, position.y, height},
                                                                           &attribute, false, nullptr);
        const uint64_t area = areas ? areas->FindAreaAt({position.x, position.y, height}, ~0u, 0) : AREA_ID_INVALID;
        // A ray from the camera ahead and down, 45 degrees below the path.
        float rayDistance = 4000;
        bool rayHit = false;
        if (map->HasModule(MAP_MODULE_TERRAIN)) {
            Coord3f down = {target.x - position.x, target.y - position.y, 10};
            down.Normalize(1e-6f);
            rayHit = static_cast<CTrnTerrain*>(map->GetModule(MAP_MODULE_TERRAIN))
                         ->RayQuery(position, down, &rayDistance);
        }
        std::printf("frame %3u (%.0f, %.0f): update %.4f ms, height %s%.1f, surface %llx, area %s%llx, "
                    "ray %s%.1f\n",
                    frame, position.x, position.y, ms, onTerrain ? "" : "outside ", height,
                    hasSurface ? static_cast<unsigned long long>(attribute.id) : 0ull,
                    area == AREA_ID_INVALID ? "none " : "", static_cast<unsigned long long>(area),
                    rayHit ? "" : "none ", rayHit ? rayDistance : 0.0f);
        if (const auto* lights = map->HasModule(MAP_MODULE_LIGHT)
                                     ? dynamic_cast<const CLightModule*>(map->GetModule(MAP_MODULE_LIGHT))
                                     : nullptr)
            std::printf("frame %3u lights: %u placed, %u on, %u leaving\n", frame, lights->GetLightCount(),
                        lights->GetActiveCount(), lights->GetLeavingLights().Count());
        shadows.Report(map, frame);
        props.Report(frame);
    }
    std::printf("%u frames, mean update %.4f ms\n", frames, frames ? total / frames : 0.0);
    terrainClient.Report("after the run");
    groundCover.Report("after the run");
    ReportRivers(map);
    MapDestroy(map);
    CollideSystemQuit();
    return 0;
}
