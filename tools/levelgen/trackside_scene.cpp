#include "tools/levelgen/trackside_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>

#include "tools/levelgen/level_scene.h"
#include "tools/levelgen/trackside_loop.h"

namespace levelgen {
namespace {

namespace fs = std::filesystem;
using Plan = LivingLoopPlan;

// The player's train fires every volume it meets, as traffic does: the kit keeps this far from
// the line of the root it stands in.
constexpr double kClearOfLine = 25;

// Distances of the kit along the loop's pieces, in metres from each piece's start. The loop's
// traffic starts halfway along bend B and halfway along the exit, clear of every volume.
constexpr double kTownAt = 0.75 * std::numbers::pi * Plan::kBendRadius;  // on bend B
constexpr double kBellOnAt = 12;                                         // on the approach
// The lock opens before the points trigger: the collider switch turns each changer by whether it
// shows in the scene, and behind a closed lock neither does.
constexpr double kLockOnAt = 46, kPointsTriggerAt = 50, kChangersAt = 54, kLockOffAt = 61;
constexpr double kBellOffAt = 15, kLineSpeedAt = 50;  // on the exit
constexpr double kHornAt = 110, kCrossingAt = 210;    // on straight B
// Along a platform road: the stop trigger, placed so that a train braking from the town speed
// comes to a stand with its locomotive near the platform's far end.
constexpr double kStopAt = 182;
constexpr double kIslandCentre = Plan::kRoadSpacing / 2;  // left of road 1

struct Vec2 {
    double x, z;
};

// "Random 50" -> {"Random", 50}; a mode alone takes `fallback`.
std::pair<std::string, int> ModeAndChance(const std::string& text, const std::vector<std::string>& modes, int fallback,
                                          const std::string& where) {
    std::istringstream in(text);
    std::string mode;
    int chance = fallback;
    in >> mode;
    if (!(in >> std::ws).eof() && !(in >> chance))
        throw SourceError(where + ": \"" + text + "\" is no mode and chance");
    if (std::find(modes.begin(), modes.end(), mode) == modes.end())
        throw SourceError(where + ": unknown mode \"" + mode + "\"");
    if (chance < 0 || chance > 100) throw SourceError(where + ": a chance is 0 to 100 percent");
    return {mode, chance};
}

Vec3 Point(const Json& v) { return {v[0].get<double>(), v[1].get<double>(), v[2].get<double>()}; }

// The Bezier chains of a root's "Track", every two metres, in plan.
std::vector<Vec2> LineSamples(const Json& track) {
    std::vector<Vec2> out;
    for (const Json& piece : track["children"]) {
        const Json& p = piece["components"][0]["points"];
        for (size_t i = 0; i + 3 < p.size(); i += 3) {
            const Vec3 a = Point(p[i]), b = Point(p[i + 1]), c = Point(p[i + 2]), d = Point(p[i + 3]);
            const int steps = std::max(4, static_cast<int>(std::hypot(d.x - a.x, d.z - a.z) / 2));
            for (int s = 0; s <= steps; ++s) {
                const double t = static_cast<double>(s) / steps, u = 1 - t;
                auto mix = [&](double p0, double p1, double p2, double p3) {
                    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
                };
                out.push_back({mix(a.x, b.x, c.x, d.x), mix(a.z, b.z, c.z, d.z)});
            }
        }
    }
    return out;
}

const Json* Child(const Json& object, const std::string& name) {
    if (!object.contains("children")) return nullptr;
    for (const Json& c : object["children"])
        if (c.value("name", "") == name) return &c;
    return nullptr;
}

// A trigger volume across the track at `at`, from `low` up to `low + height` over the rail.
Json KitVolume(const std::string& id, const std::string& name, const Pose& at, Json behaviour, double low = 0,
               double height = 6, double width = 5, double length = 2) {
    return Json{{"id", id},
                {"name", name},
                {"position", V(at.position)},
                {"rotation", Yaw(at.HeadingDegrees())},
                {"components", Json::array({Json{{"type", "BoxCollider"},
                                                 {"isTrigger", true},
                                                 {"center", V(0, low + height / 2, 0)},
                                                 {"size", V(width, height, length)}},
                                            std::move(behaviour)})}};
}

Json Passenger(const std::string& id, const Vec3& at, int n) {
    static const char* coats[] = {"#c0392b", "#2980b9", "#27ae60", "#8e44ad", "#d35400", "#34495e"};
    return Json{{"id", id},
                {"name", "Passenger"},
                {"tag", "Passenger"},
                {"position", V(at)},
                {"components",
                 Json::array({Json{{"type", "BoxCollider"}, {"center", V(0, 0.85, 0)}, {"size", V(0.5, 1.7, 0.5)}},
                              Json{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                              Json{{"type", "PlatformPassenger"}}})},
                {"children", Json::array({Mesh("Coat", V(0, 0.65, 0), "Box", V(0.45, 1.0, 0.3), coats[n % 6]),
                                          Mesh("Legs", V(0, 0.08, 0), "Box", V(0.36, 0.3, 0.24), "#2c2c2c"),
                                          Mesh("Head", V(0, 1.4, 0), "Sphere", V(0.3, 0.3, 0.3), "#e0b48c")})}};
}

// The island platform between the roads, its canopy and name board, and the waiting passengers.
Json Station(const std::string& id, const Look& look, const LoopLife& life, const Pose& road1Start) {
    const double length = PlatformTo() - PlatformFrom();
    const Pose centre{road1Start.Offset(-kIslandCentre, 0, (PlatformFrom() + PlatformTo()) / 2), road1Start.heading};
    const double width = Plan::kRoadSpacing - 4.0;
    Json parts = Json::array();
    parts.push_back(Mesh("Platform", V(0, 0.45, 0), "Box", V(width, 0.9, length), look.Colour("platform")));
    for (int side : {-1, 1})
        parts.push_back(
            Mesh("PlatformEdge", V(side * (width / 2 - 0.15), 0.92, 0), "Box", V(0.3, 0.04, length), "#f5f5f5"));
    const double canopy = std::min(60.0, length * 0.5);
    parts.push_back(Mesh("Canopy", V(0, 4.0, 0), "Box", V(width - 0.6, 0.2, canopy), look.Colour("stationRoof")));
    for (double z : {-canopy / 2 + 3, 0.0, canopy / 2 - 3})
        parts.push_back(Mesh("CanopyPost", V(0, 2.45, z), "Cylinder", V(0.18, 3.1, 0.18), "#5d5d5d"));
    for (int side : {-1, 1}) {
        // Along the platform, lettered on the face toward its road.
        Json board = Mesh("NameBoard", V(side * 0.3, 2.6, canopy / 2 + 6), "Box", V(5.0, 1.0, 0.12), "#1c3d6e");
        board["rotation"] = V(0, -side * 90.0, 0);
        board["components"].push_back(Json{{"type", "TextMesh"},
                                           {"text", life.station},
                                           {"color", "#ffffff"},
                                           {"characterSize", 0.35},
                                           {"offset", V(0, 0, -0.08)}});
        parts.push_back(board);
    }
    Json station{{"name", "Station " + life.station},
                 {"position", V(centre.position)},
                 {"rotation", Yaw(centre.HeadingDegrees())},
                 {"children", parts}};
    Json passengers = Json::array();
    for (int n = 0; n < life.passengers; ++n) {
        // In pairs along the middle of the platform, where the coaches' doors come to stand.
        const double along = PlatformTo() - 30 - 9.0 * (n / 2);
        const Vec3 at = road1Start.Offset(-kIslandCentre + (n % 2 ? 0.7 : -0.7), 0.9, along);
        char pid[64];
        std::snprintf(pid, sizeof pid, "%s_passenger_%d", id.c_str(), n + 1);
        passengers.push_back(Passenger(pid, at, n));
    }
    return Json{{"name", "Traffic station " + life.station},
                {"children", Json::array({station, Json{{"name", "Passengers"}, {"children", passengers}}})}};
}

Json Crossing(const Look& look, const Pose& at) {
    Json parts = Json::array({Mesh("Road", V(0, -0.05, 0), "Box", V(18, 0.12, 7), look.Colour("road"))});
    for (int side : {-1, 1}) {
        parts.push_back(Mesh("BarrierPost", V(side * 5.0, 0.6, side * -4.6), "Box", V(0.3, 1.2, 0.3), "#eeeeee"));
        parts.push_back(Mesh("Sign", V(side * 5.6, 2.4, side * 4.8), "Box", V(1.2, 1.2, 0.08), "#fbc02d"));
    }
    return Json{{"name", "Traffic level crossing"},
                {"position", V(at.position)},
                {"rotation", Yaw(at.HeadingDegrees())},
                {"children", parts}};
}

Json SwitchRef(const std::string& id) { return Ref(id, "RailroadSwitch_v3"); }

Json Trackside(const std::string& rootId, const std::string& where, const Look& look, const LoopLife& life,
               const ZoneLife& zone, const Json& trafficTrack, const std::vector<Vec2>& line) {
    std::vector<std::string> loopIds;
    for (const Json& piece : trafficTrack["children"]) loopIds.push_back(piece["id"]);
    if (loopIds.size() != Plan::PieceCount) throw SourceError(where + ": the traffic loop is not a station loop");
    const Pose start = LivingLoopStart(Point(trafficTrack["children"][0]["components"][0]["points"][0]));
    const TrackLine loop = LivingLoop(start);
    const TrackLine road2 = PlatformRoad2(start);
    const std::string id = rootId + "_life";
    auto along = [&](Plan::Piece piece, double d) { return loop.At(Plan::PieceStart(piece) + d); };

    Json children = Json::array();
    std::vector<std::string> road2Ids;
    children.push_back(TrackObjects(id + "_road2", "Traffic Platform Road 2", road2, road2Ids));

    // Road 2's route is road 1's with the platform road in place of road 1.
    std::vector<std::string> viaRoad2 = loopIds;
    viaRoad2.erase(viaRoad2.begin() + Plan::Road1);
    viaRoad2.insert(viaRoad2.begin() + Plan::Road1, road2Ids.begin(), road2Ids.end());

    // The points: a switch whose alternative "rails" are two track changers, one per road, of which
    // one stands active. Traffic locomotives get the kit's collider switch, so each operation of
    // the points trigger swaps the roads. The lock, two custom-event zones, shows the changers only
    // while a locomotive passes between them: wagons and couplers never meet a changer. It sets
    // the changers shown or hidden rather than toggling them, so a train taken away between its
    // zones (custom mode replaces traffic at every trip) leaves nothing out of step. The changers
    // start above the couplers for the same reason.
    const std::string points = id + "_points", changers = id + "_changers";
    Json road1Changer =
        KitVolume(id + "_to_road1", "To platform road 1", along(Plan::Lead, kChangersAt),
                  Json{{"type", "MyTrackChanger"}, {"newRoute", Route("Via road 1", loopIds)}}, 1.6, 4.4);
    Json road2Changer =
        KitVolume(id + "_to_road2", "To platform road 2", along(Plan::Lead, kChangersAt),
                  Json{{"type", "MyTrackChanger"}, {"newRoute", Route("Via road 2", viaRoad2)}}, 1.6, 4.4);
    road2Changer["active"] = false;
    children.push_back(Json{{"id", changers},
                            {"name", "Points changers"},
                            {"active", false},
                            {"children", Json::array({road1Changer, road2Changer})}});
    children.push_back(Json{
        {"id", points},
        {"name", "Points"},
        {"position", V(along(Plan::Lead, Plan::kLead).position)},
        {"components",
         Json::array({Json{{"type", "RailroadSwitch_v3"},
                           {"_railsColliders", Json::array({Ref(id + "_to_road1"), Ref(id + "_to_road2")})},
                           {"_railsSplines",
                            Json::array({Ref(loopIds[Plan::Road1], "Spline"), Ref(road2Ids.front(), "Spline")})}}})}});
    children.push_back(KitVolume(id + "_points_trigger", "Points trigger", along(Plan::Lead, kPointsTriggerAt),
                                 Json{{"type", "SwitchTrigger"},
                                      {"_switchMode", life.points},
                                      {"_randomSwitchProbability", life.pointsProbability},
                                      {"_railroadSwitches", Json::array({SwitchRef(points)})}}));
    for (const bool open : {true, false})
        children.push_back(KitVolume(
            id + (open ? "_lock_on" : "_lock_off"), open ? "Points lock on" : "Points lock off",
            along(Plan::Lead, open ? kLockOnAt : kLockOffAt),
            Json{{"type", "CustomEventZone"},
                 {"_customEvents",
                  Json::array({Json{{"target", "#" + changers}, {"operation", "SetActive"}, {"argument", open}}})}}));

    // Through the town at the town speed, ringing the bell; out on the line at the line speed.
    children.push_back(KitVolume(id + "_town", "Town speed", along(Plan::BendB, kTownAt),
                                 Json{{"type", "SpeedChangeZone_v3"}, {"_targetSpeed", zone.townSpeed}}));
    children.push_back(KitVolume(id + "_bell_on", "Station bell", along(Plan::Lead, kBellOnAt),
                                 Json{{"type", "BellZone"}, {"_triggerType", "Activate"}}));
    children.push_back(KitVolume(id + "_bell_off", "Station bell end", along(Plan::Exit, kBellOffAt),
                                 Json{{"type", "BellZone"}, {"_triggerType", "Deactivate"}}));
    children.push_back(KitVolume(id + "_line", "Line speed", along(Plan::Exit, kLineSpeedAt),
                                 Json{{"type", "SpeedChangeZone_v3"}, {"_targetSpeed", zone.lineSpeed}}));
    children.push_back(
        KitVolume(id + "_horn", "Crossing horn", along(Plan::StraightB, kHornAt), Json{{"type", "HonkZone_v3"}}));
    children.push_back(Crossing(look, along(Plan::StraightB, kCrossingAt)));

    // The platform stops: road 1 has the island on its left, road 2 on its right. Every train
    // stops (see ReadZoneLife).
    const Pose road1Start = along(Plan::Road1, 0);
    const double road2Stop = kStopAt + (road2.Length() - Plan::kRoad) / 2;
    for (const auto& [road, side, at] : {std::tuple{1, "Left", road1Start.Offset(0, 0, kStopAt)},
                                         std::tuple{2, "Right", road2.At(road2Stop).position}}) {
        Pose pose{at, road1Start.heading};
        children.push_back(KitVolume(id + "_stop_road" + std::to_string(road),
                                     "Platform stop road " + std::to_string(road), pose,
                                     Json{{"type", "StationStopTrigger"},
                                          {"_stopMode", "Always"},
                                          {"_stationDoorDirection", side},
                                          {"_stopTimeout", zone.stopTimeout}}));
    }
    children.push_back(Station(id, look, life, road1Start));

    // Nothing of the kit may reach the player's line.
    for (const Json& c : children) {
        if (!c.contains("components") && !c.contains("children")) continue;
        std::vector<const Json*> volumes = {&c};
        if (c.contains("children"))
            for (const Json& g : c["children"]) volumes.push_back(&g);
        for (const Json* v : volumes) {
            if (!v->contains("position") || !v->contains("components")) continue;
            const bool trigger = (*v)["components"][0].value("isTrigger", false);
            if (!trigger) continue;
            const Vec3 p = Point((*v)["position"]);
            for (const Vec2& q : line)
                if (std::hypot(p.x - q.x, p.z - q.z) < kClearOfLine)
                    throw SourceError(where + ": the traffic's " + (*v)["name"].get<std::string>() + " stands within " +
                                      std::to_string(static_cast<int>(kClearOfLine)) + " m of the line");
        }
    }
    return Json{{"name", "Trackside"}, {"children", children}};
}

}  // namespace

ZoneLife ReadZoneLife(const fs::path& contentDir, const std::string& zone) {
    ZoneLife life;
    const fs::path file = contentDir / "levels/trackside" / (zone + ".json");
    if (!fs::exists(file)) return life;
    const std::string where = file.string();
    try {
        const nlohmann::json source = nlohmann::json::parse(ReadSourceText(file));
        life.townSpeed = source.value("townSpeed", life.townSpeed);
        life.lineSpeed = source.value("lineSpeed", life.lineSpeed);
        life.stopTimeout = source.value("stopTimeout", life.stopTimeout);
        if (life.townSpeed <= 0 || life.lineSpeed < life.townSpeed)
            throw SourceError(where + ": the town speed is above 0 and no faster than the line speed");
        for (const auto& l : source.at("loops")) {
            LoopLife loop;
            loop.station = l.at("station").get<std::string>();
            std::tie(loop.points, loop.pointsProbability) =
                ModeAndChance(l.value("points", "Random 50"),
                              {"Always", "Once", "Random", "IfActivated", "IfDeactivated"}, 50, where);
            // Every train stops: the loop's two trains run half a lap apart at the same speeds, and
            // one that passed the platform would catch the other up standing there.
            if (l.contains("stop"))
                throw SourceError(where + ": every traffic train stops at its station; no \"stop\"");
            loop.passengers = l.value("passengers", loop.passengers);
            if (loop.passengers < 0 || loop.passengers > 12)
                throw SourceError(where + ": 0 to 12 passengers a station");
            life.loops.push_back(loop);
        }
    } catch (const nlohmann::json::exception& e) {
        throw SourceError(where + ": " + e.what());
    }
    if (life.loops.empty()) throw SourceError(where + ": no loops");
    return life;
}

void AddTrackside(const ZoneLife& life, const Zone& zone, Json& scene) {
    if (life.loops.empty()) return;
    int career = 0, custom = 0;
    for (Json& object : scene["objects"]) {
        const std::string id = object.value("id", "");
        const bool isLevel = id.starts_with("level_"), isLine = id.starts_with("custom_line_");
        if (!isLevel && !isLine) continue;
        const Json* track = Child(object, "Track");
        const Json* traffic = Child(object, "Traffic Track");
        if (!track || !traffic) continue;
        const int turn = isLevel ? career++ : zone.levelCount + custom++;
        const LoopLife& loop = life.loops[static_cast<size_t>(turn) % life.loops.size()];
        const std::string where = zone.name + " " + object.value("name", id);
        object["children"].push_back(Trackside(id, where, zone.look, loop, life, *traffic, LineSamples(*track)));
    }
}

}  // namespace levelgen
