/*
 * Lays a level out as one long track line and turns that layout into the JSON objects of a zone's
 * scene. LayLevel comes first: it appends the pieces in running order, records where start,
 * platform and end sensor fall, checks the source's distances against them and finds room for the
 * traffic loop. ZoneScene then takes the finished layouts and builds a root per level, collecting
 * track piece ids on the way so that the routes can point at them. Objects refer to each other by
 * id, so ids and references built in different functions must agree.
 */
#include "tools/levelgen/level_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/levelgen/trackside_loop.h"

namespace levelgen {
namespace {

// Height is left out, so track passing above or below a point counts as being at that point.
double Distance2D(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Compares every point of one list with every point of the other, so the answer is only as fine as
// the sampling. An empty list gives 1e12, which passes as clear.
double Clearance(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    double nearest = 1e12;
    for (const Vec3& p : a)
        for (const Vec3& q : b) nearest = std::min(nearest, Distance2D(p, q));
    return nearest;
}

// Rounds to whole metres for error texts, so 0.6 reads as "1 m".
std::string Metres(double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f m", d);
    return text;
}

}  // namespace

// The loop's first straight holds the traffic station (see trackside_loop.h).
TrackLine TrafficLoop(Pose start) { return LivingLoop(start); }

// Traffic trains carry the player's tags: their loop must keep clear of every volume and coupler
// of the line. Beside the start station first, then further out, then behind the line's start.
TrackLine PlaceTraffic(const TrackLine& line, const std::string& where) {
    // The line is sampled once here and compared with up to 14 candidate loops.
    const std::vector<Vec3> lineSamples = line.Samples(10);
    const Vec3 o = line.At(0).position;
    std::vector<Pose> candidates;
    // Eight starts at the same z, with x going from 45 to 325 below the line's start in steps of
    // 40.
    for (int k = 0; k < 8; ++k) candidates.push_back(Pose{{o.x - 45.0 - 40.0 * k, 0, o.z - 60}, 0});
    // Six more at the nearest x, with z going from 450 to 1450 below the line's start in steps of
    // 200.
    for (int k = 0; k < 6; ++k) candidates.push_back(Pose{{o.x - 45.0, 0, o.z - 450.0 - 200.0 * k}, 0});
    // The first candidate that fits wins, so the order of the list is the order of preference and
    // the same line gets the same loop on each run.
    for (const Pose& start : candidates) {
        TrackLine loop = TrafficLoop(start);
        if (Clearance(loop.Samples(10), lineSamples) >= kTrafficClearance) return loop;
    }
    throw SourceError(where + ": no place for the traffic loop " + Metres(kTrafficClearance) + " clear of the line");
}

// One object per track piece. The component type "Spline" is the name that Route asks for in its
// references, so the two must change together. V rounds the points to a thousandth.
Json SplineObject(const std::string& id, const Piece& piece) {
    Json points = Json::array();
    for (const Vec3& p : piece.points) points.push_back(V(p));
    return Json{{"id", id},
                {"name", piece.name},
                {"components", Json::array({Json{{"type", "Spline"}, {"points", points}, {"staticSpline", true}}})}};
}

// Keeps the order of the ids, which is the running order when they come from TrackObjects.
Json Route(const std::string& name, const std::vector<std::string>& pieceIds) {
    Json splines = Json::array();
    for (const std::string& id : pieceIds) splines.push_back(Ref(id, "Spline"));
    return Json{{"_name", name}, {"_splines", splines}};
}

// Names the pieces id_0, id_1 and so on in line order and appends each name to `ids`. The list is
// not cleared first, so a caller that wants a route of this line alone passes an empty one.
Json TrackObjects(const std::string& id, const std::string& name, const TrackLine& line,
                  std::vector<std::string>& ids) {
    Json children = Json::array();
    for (size_t i = 0; i < line.Pieces().size(); ++i) {
        ids.push_back(id + "_" + std::to_string(i));
        children.push_back(SplineObject(ids.back(), line.Pieces()[i]));
    }
    return Json{{"name", name}, {"children", children}};
}

// The object's origin lies on the track at `at`. The trigger reaches 3 m to either side and from
// the ground to 4 m up, while post and plate stand 3.2 m to the side at negative x. The post is
// 3.2 m high and centred at 1.6, which puts its foot on the ground.
Json BoardObject(const std::string& id, const Pose& at, int limit) {
    const std::string text = std::to_string(limit);
    Json post = Mesh("Post", V(-3.2, 1.6, 0), "Cylinder", V(0.15, 3.2, 0.15), "#9e9e9e");
    Json plate = Mesh("Plate", V(-3.2, 3.6, 0), "Box", V(1.3, 1.3, 0.08), "#fafafa");
    // The plate is 0.08 thick, so its face lies at -0.04 and the text at -0.06 floats 0.02 in
    // front of it. Flush with the face, the two would fight for the same depth.
    plate["components"].push_back(Json{{"type", "TextMesh"},
                                       {"text", text},
                                       {"color", "#111111"},
                                       {"characterSize", 0.6},
                                       {"offset", V(0, 0, -0.06)}});
    return Json{
        {"id", id},
        {"name", "SpeedBoard " + text},
        {"position", V(at.position)},
        {"rotation", Yaw(at.HeadingDegrees())},
        {"components",
         Json::array(
             {Json{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", V(0, 2, 0)}, {"size", V(6, 4, 1.5)}},
              Json{{"type", "SpeedLimitSensor"}, {"SpeedLimit", limit}}})},
        {"children", Json::array({post, plate})}};
}

// Builds the lamp with Mesh, then repacks it, since Mesh has no place for an id or an active flag.
// `lit` decides whether the object starts active.
Json Lamp(const std::string& id, const std::string& name, double y, const std::string& colour, bool lit) {
    Json lamp = Mesh(name, V(0, y, -0.2), "Sphere", V(0.45, 0.45, 0.45), colour);
    // Mesh puts its single MeshRenderer first, so index 0 is the sphere.
    lamp["components"][0]["emissive"] = true;
    // Json is an ordered type, so the keys are written in the order given here, with the id in
    // front. The right side is built in full before it replaces the old value.
    lamp = Json{{"id", id},
                {"name", name},
                {"position", lamp["position"]},
                {"active", lit},
                {"components", lamp["components"]}};
    return lamp;
}

// Poles stand on the driver's left and show yellow until the first broadcast, the aspect of the
// limit the signal system starts with.
Json PoleObject(const std::string& id, const Pose& at) {
    // These ids must match those given to the lamps below.
    Json colours = Json::array({Ref(id + "_red"), Ref(id + "_yellow"), Ref(id + "_green")});
    // This renderer sits on the pole object itself, whose origin is at the foot, so the cylinder
    // is shifted up by half its height: 4.6 / 2 = 2.3. The head, 2.3 high around 4.7, spans 3.55
    // to 5.85 and so holds the lamps at 4.0, 4.7 and 5.4.
    Json pole = MeshRenderer("Cylinder", V(0.2, 4.6, 0.2), "#616161");
    pole["offset"] = V(0, 2.3, 0);
    return Json{{"id", id},
                {"name", "SignalPole"},
                {"position", V(at.Offset(-4.5))},
                {"rotation", Yaw(at.HeadingDegrees())},
                {"components", Json::array({Json{{"type", "SignalPole"}, {"Colours", colours}}, pole})},
                {"children", Json::array({Mesh("Head", V(0, 4.7, 0), "Box", V(0.8, 2.3, 0.3), "#212121"),
                                          Lamp(id + "_red", "Red", 5.4, "#e53935", false),
                                          Lamp(id + "_yellow", "Yellow", 4.7, "#fdd835", true),
                                          Lamp(id + "_green", "Green", 4.0, "#43a047", false)})}};
}

// A trigger box 8 m wide and 6 m high, standing on the track. `length` is split evenly around
// `centre`: a length of 4 reaches 2 m before it and 2 m past it. `sensor` becomes the type of the
// second component.
Json Volume(const std::string& id, const std::string& name, const Pose& centre, double length, const char* sensor) {
    return Json{
        {"id", id},
        {"name", name},
        {"position", V(centre.position)},
        {"rotation", Yaw(centre.HeadingDegrees())},
        {"components",
         Json::array(
             {Json{{"type", "BoxCollider"}, {"isTrigger", true}, {"center", V(0, 3, 0)}, {"size", V(8, 6, length)}},
              Json{{"type", sensor}}})}};
}

namespace {

// Builds one level's object tree and hands back the piece ids of main line and traffic loop
// through the last two parameters, for ZoneScene to make routes from. The root is written as
// inactive.
Json LevelRoot(const Level& level, const LevelLayout& layout, int index, const std::vector<std::string>& segments,
               std::vector<std::string>& routeIds, std::vector<std::string>& trafficIds) {
    const std::string id = LevelId(index);
    Json children = Json::array();
    children.push_back(TrackObjects(id + "_track", "Track", layout.line, routeIds));
    children.push_back(TrackObjects(id + "_traffic", "Traffic Track", layout.traffic, trafficIds));

    // Source distances count from the start position, not from the end of the track. AlongLine
    // adds the difference, so a board at 500 stands 692 m along the line.
    Json boards = Json::array();
    for (size_t i = 0; i < level.boards.size(); ++i)
        boards.push_back(BoardObject(id + "_board_" + std::to_string(i),
                                     layout.line.At(layout.AlongLine(level.boards[i].at)), level.boards[i].limit));
    children.push_back(Json{{"name", "Speed Boards"}, {"children", boards}});

    // Signals use the same measure as boards. A pole gets no collider, so it is scenery to a
    // passing train.
    Json poles = Json::array();
    for (size_t i = 0; i < level.signals.size(); ++i)
        poles.push_back(
            PoleObject(id + "_pole_" + std::to_string(i), layout.line.At(layout.AlongLine(level.signals[i]))));
    children.push_back(Json{{"name", "Signal Poles"}, {"children", poles}});

    // Volume wants a centre and a length, so the goal box is placed at the middle of the platform
    // and made as long as the platform.
    const double platform = layout.platformTo - layout.platformFrom;
    children.push_back(Volume(id + "_goal", "Goal " + level.to,
                              layout.line.At((layout.platformFrom + layout.platformTo) / 2), platform, "Winsensor"));
    // The 4 m length goes with the half length of 2 in CheckVolumesClearOfLine.
    children.push_back(Volume(id + "_end", "End of line", layout.line.At(layout.endSensorAt), 4, "endsensor"));

    // Segments stay in files of their own and are only named here by asset path.
    Json segmentRefs = Json::array();
    for (const std::string& s : segments) segmentRefs.push_back(Asset(s));
    return Json{{"id", id},
                {"name", LevelName(level, index)},
                {"active", false},
                {"components", Json::array({Json{{"type", "level_manager"},
                                                 {"segments", segmentRefs},
                                                 {"loadingScreen", Ref("cab_display/Loadingscreen")}}})},
                {"children", children}};
}

// A line that loops back past one of its own volumes would fire it from the side.
void CheckVolumesClearOfLine(const LevelLayout& layout, const Level& level, const std::string& where) {
    // Signal poles are left out because they have no trigger.
    std::vector<std::pair<double, double>> volumes;  // distance along the line, half its length
    // A board's trigger is 1.5 m long, so its half length of 0.75 is rounded up to 1.
    for (const Board& b : level.boards) volumes.emplace_back(layout.AlongLine(b.at), 1);
    volumes.emplace_back((layout.platformFrom + layout.platformTo) / 2, (layout.platformTo - layout.platformFrom) / 2);
    volumes.emplace_back(layout.endSensorAt, 2);
    const TrackLine& line = layout.line;
    for (const auto& [at, half] : volumes) {
        const Vec3 centre = line.At(at).position;
        // Walks the whole line in 5 m steps for each volume, including the first piece and the
        // run-off.
        for (double s = 0; s <= line.Length(); s += 5) {
            // The stretch around the volume itself is near it by nature and must be skipped. With
            // a 100 m platform, half is 50: points within 110 m along the line are ignored, and
            // the others must stay 70 m away from its centre. The distance is flat, so a crossing
            // on a bridge is refused too.
            if (std::abs(s - at) < half + 60) continue;
            if (Distance2D(line.At(s).position, centre) < half + 20)
                throw SourceError(where + ": the line comes back past its own volume at " +
                                  Metres(at - layout.startAt));
        }
    }
}

}  // namespace

// Takes a zero-based index: 0 gives "level_01" and 9 gives "level_10". LevelRoot and ZoneScene
// both call it, which keeps the roots and the references to them in step.
std::string LevelId(int index) {
    char id[24];
    std::snprintf(id, sizeof id, "level_%02d", index + 1);
    return id;
}

std::string LevelName(const Level& level, int index) {
    return "Level " + std::to_string(index + 1) + ": " + level.from + " - " + level.to;
}

// Each wagon counts 23 m, its own 21 and a 2 m coupling, so an engine with five wagons is 17 + 115
// = 132 m.
double TrainLength(const Profile& profile) {
    // Locomotive 17 m, coaches and wagons 21 m, couplers about 2 m apart.
    return 17.0 + 23.0 * static_cast<double>(profile.wagons.size());
}

// Order matters here: platform and end sensor positions are read from the length of the line as it
// grows, and the checks need those positions. A broken rule throws, so a returned layout has
// passed them all.
LevelLayout LayLevel(const Zone& zone, const Level& level, const std::string& where) {
    LevelLayout layout;
    TrackLine& line = layout.line;
    line.Straight("Start platform", kStartPieceLength);
    // 320 * 0.6 puts the start 192 m along the line.
    layout.startAt = kStartPieceLength * kStartShare;
    // The train stands behind the start with 40 m to spare. Five wagons need 132 + 40 = 172 and
    // fit in 192; six need 155 + 40 = 195 and are refused.
    for (const Profile& p : zone.profiles)
        if (TrainLength(p) + 40 > layout.startAt)
            throw SourceError(where + ": the " + p.name + " does not fit on the first piece behind the start");

    int legNumber = 0;
    for (const Leg& leg : level.legs) {
        const std::string name = "Leg " + std::to_string(++legNumber);
        if (leg.kind == Leg::Kind::Straight)
            line.Straight(name, leg.length, leg.grade);
        else
            line.Curve(name, leg.radius, leg.angle, leg.grade);
    }
    // The goal lies on level, straight track: a platform on a slope or a bend reads badly, and
    // stopping distances stay what the driver expects.
    if (std::abs(line.End().position.y) > 0.5)
        throw SourceError(where + ": the line reaches the goal at " + Metres(line.End().position.y) +
                          " above the ground; balance the grades");
    // A line can end at ground height and still dip on the way, which the check of the end point
    // does not see. The small margin absorbs rounding in the summed heights.
    if (line.LowestPoint() < -0.01) throw SourceError(where + ": the line dips below the ground");
    line.Straight("Goal approach", level.approach);
    // Must be read after the approach and before the platform is added.
    layout.platformFrom = line.Length();
    line.Straight("Goal platform", level.platform);
    layout.platformTo = line.Length();
    line.Straight("Run-off", kRunOff);
    // With 90 m of run-off and the sensor 35 m before its end, the train has 55 m past the
    // platform before it reaches the centre of the volume.
    layout.endSensorAt = line.Length() - kEndSensorBack;

    // Distance from the start to the near end of the platform, in the same measure as the source.
    // With 1000 m of legs and a 100 m approach it is 320 + 1000 + 100 - 192 = 1228.
    const double goal = layout.platformFrom - layout.startAt;
    // In that example a board may stand from 0 to 1208.
    for (const Board& b : level.boards)
        if (b.at < 0 || b.at > goal - 20)
            throw SourceError(where + ": the board at " + Metres(b.at) + " is not before the goal");
    // A signal, unlike a board, may stand right where the platform begins.
    for (double s : level.signals)
        if (s < 0 || s > goal) throw SourceError(where + ": the signal at " + Metres(s) + " is not before the goal");
    // Both lists follow one rule: 60 m clear of the start position and of the platform, so 60 to
    // 1168 in the example.
    for (const auto* list : {&level.bridges, &level.crossings})
        for (double d : *list)
            if (d < 60 || d > goal - 60)
                throw SourceError(where + ": a bridge or crossing at " + Metres(d) + " is too near a station");
    // Reads startAt, the platform and the end sensor, so it has to wait until they are set.
    CheckVolumesClearOfLine(layout, level, where);
    // Comes last so that the loop is measured against the complete line, run-off included.
    layout.traffic = PlaceTraffic(line, where);
    return layout;
}

// `layouts` and `segmentAssets` are read with the index of zone.levels and must hold an entry for
// each level in the same order.
Json ZoneScene(const Zone& zone, const std::vector<LevelLayout>& layouts,
               const std::vector<std::vector<std::string>>& segmentAssets,
               const std::vector<std::string>& profileAssets, const std::string& displayAsset) {
    Json objects = Json::array();
    objects.push_back(Json{{"id", "master"},
                           {"name", "GamemodeMaster"},
                           {"components", Json::array({Json{{"type", "GamemodeMaster"},
                                                            {"PassengerDuty", Ref("passenger_duty")},
                                                            {"CustomMode", Ref("custom_mode")},
                                                            {"MissionMode", Ref("mission_mode")}}})}});

    // Filled in one pass, so entry i of each list belongs to the same level.
    Json levelRoots = Json::array(), levelRefs = Json::array(), routes = Json::array(), trafficRoutes = Json::array();
    for (size_t i = 0; i < zone.levels.size(); ++i) {
        std::vector<std::string> routeIds, trafficIds;
        // Has to run before the two Route calls, because it fills the id lists they use.
        levelRoots.push_back(
            LevelRoot(zone.levels[i], layouts[i], static_cast<int>(i), segmentAssets[i], routeIds, trafficIds));
        levelRefs.push_back(Ref(LevelId(static_cast<int>(i))));
        routes.push_back(Route("Level " + std::to_string(i + 1), routeIds));
        trafficRoutes.push_back(Route("Traffic " + std::to_string(i + 1), trafficIds));
    }
    Json profiles = Json::array();
    for (const std::string& p : profileAssets) profiles.push_back(Asset(p));
    // `levels` and `_routes` run in parallel. The start share is the constant LayLevel used for
    // startAt; a different value here would shift the train against its boards, signals and goal.
    objects.push_back(Json{{"id", "passenger_duty"},
                           {"name", "PassengerDuty"},
                           {"active", false},
                           {"components", Json::array({Json{{"type", "Game_Controller"},
                                                            {"levels", levelRefs},
                                                            {"TrainsSets", profiles},
                                                            {"_positionAlongRails", kStartShare},
                                                            {"_routes", routes}}})}});
    // Nothing but a name and an id, which the master object refers to.
    objects.push_back(Json{{"id", "custom_mode"}, {"name", "CustomMode"}, {"active", false}});
    objects.push_back(Json{{"id", "mission_mode"}, {"name", "MissionMode"}, {"active", false}});
    // Each level root points at "cab_display/Loadingscreen", so this id is part of that path.
    objects.push_back(Json{{"id", "cab_display"}, {"instance", Asset(displayAsset)}});
    objects.push_back(Json{{"id", "cab_signals"},
                           {"name", "SignalSystem"},
                           {"components", Json::array({Json{{"type", "SignalSystem"}}})}});
    objects.push_back(
        Json{{"id", "cab_stopwatch"}, {"name", "Stopwatch"}, {"components", Json::array({Json{{"type", "time"}}})}});

    // A fixed list, the same for every zone, unlike the player's trains, which come from the
    // zone's profiles.
    Json trainsets = Json::array();
    for (const char* t : {"00_red_freight", "01_blue_express", "02_green_mixed", "03_red_local", "04_blue_goods",
                          "05_green_light_engine"})
        trainsets.push_back(Asset(std::string("data/traffic/") + t + ".json"));
    // The routes hold one traffic loop per level, in level order.
    objects.push_back(Json{{"id", "traffic"},
                           {"name", "Traffic"},
                           {"components", Json::array({Json{{"type", "TrafficManager"},
                                                            {"_positionAlongRails", 0.5},
                                                            {"_routes", trafficRoutes},
                                                            {"_Customroutes", Json::array()},
                                                            {"_Trainsets", trainsets}}})}});
    objects.push_back(Json{{"id", "cab_ads"}, {"instance", Asset("templates/ads_controller.json")}});
    // The roots go in last and are moved rather than copied, as they carry the whole track;
    // levelRoots is not read again.
    for (Json& root : levelRoots) objects.push_back(std::move(root));
    return Json{{"name", zone.name}, {"objects", objects}};
}

}  // namespace levelgen
