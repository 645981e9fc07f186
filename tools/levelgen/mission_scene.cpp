/*
 * Builds a zone's mission yards out of levels/missions/<zone>.json and adds them to its scene,
 * together with the segment, profile and template files they refer to. AddMissions drives it:
 * shared templates first, then train profiles, then one Mission call per entry, and last the
 * wiring of the scene's mission_mode object. Mission lays a Yard before all else, because volumes,
 * props, buffer stops and routes name their places as LINE.PIECE and the Yard resolves them.
 * Objects refer to one another by ids that begin with the slot's prefix, and generated text is
 * only collected in the GeneratedFiles map.
 */
#include "tools/levelgen/mission_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>

#include "tools/levelgen/level_scene.h"
#include "tools/levelgen/scenery.h"
#include "tools/levelgen/track_layout.h"

namespace levelgen {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

constexpr double kSlotSpacing = 600;  // metres between the yards of two slots
constexpr double kVolumeWidth = 4;    // narrow: a coach on the next track must not touch it
// Metres in plan from an item's position to a sampled track point; the item's own size is not
// taken into account.
constexpr double kSceneryClearance = 14;
// AddMissions generates both of these files, and their folders are listed in MissionFolders. The
// locomotive is also the default for a mission's "extra" vehicle.
const char* kExtraLocomotive = "templates/vehicles/missions/extra_locomotive.json";
const char* kExtraCabRig = "templates/cab/missions/extra_cab_rig.json";

// Swaps the first occurrence only. Text that is not found is an error, so a reworded template
// stops the run instead of coming out unchanged; `file` serves the message alone.
std::string Replaced(std::string text, const std::string& from, const std::string& to, const std::string& file) {
    const size_t at = text.find(from);
    if (at == std::string::npos)
        throw SourceError(file + " no longer holds " + from + ": teach the mission generator the new form");
    text.replace(at, from.size(), to);
    return text;
}

// A named track line of a yard. A line laid toward a junction is laid from the junction backwards
// and then read the other way round, so that its pieces run toward the junction.
struct YardLine {
    // Stays in the order it was laid, whatever `reversed` says. Only the accessors below turn
    // indexes, points and distances round, so code that takes this member directly loses the
    // running direction.
    TrackLine line;
    bool reversed = false;
    size_t Count() const { return line.Pieces().size(); }
    // On a reversed line of three pieces, k = 0 gives the laid piece 2 and k = 2 the laid piece 0.
    // k must be below Count(); Yard::Parse checks that for names from the source.
    const Piece& Underlying(size_t k) const { return line.Pieces()[reversed ? Count() - 1 - k : k]; }
    double Length(size_t k) const { return Underlying(k).length; }
    std::vector<Vec3> Points(size_t k) const {
        std::vector<Vec3> points = Underlying(k).points;
        if (reversed) std::reverse(points.begin(), points.end());
        return points;
    }
    // `metres` counts from where a train enters the piece. For a reversed piece laid from 100 to
    // 150, At(k, 10) reads the laid line at 140 and turns the heading by half a circle, so the
    // pose faces the way the line runs.
    Pose At(size_t k, double metres) const {
        const Piece& p = Underlying(k);
        if (!reversed) return line.At(p.start + metres);
        Pose pose = line.At(p.start + p.length - metres);
        pose.heading += std::numbers::pi;
        return pose;
    }
};

// "main.2" split into "main" and 2. The index counts pieces from 0 in running order, not in laying
// order.
struct PieceName {
    std::string line;
    size_t index = 0;
};

// The named track lines of one mission and the lookups on them. The map is filled by the
// constructor alone and read through const methods afterwards, so references from Line() hold as
// long as the Yard does. Failed lookups throw a SourceError that begins with the mission's name.
class Yard {
public:
    // Relies on ordered_json keeping the keys as written. With sorted keys a line "branch" would
    // be laid before the "main" it starts from, and Line() would reject the reference.
    Yard(const json& tracks, const Pose& origin, const std::string& where) : where_(where) {
        // Lines may name lines written before them only.
        for (const auto& [name, source] : tracks.items()) Lay(name, source, origin);
    }

    const YardLine& Line(const std::string& name) const {
        auto it = lines_.find(name);
        if (it == lines_.end()) throw SourceError(where_ + ": no track line \"" + name + "\"");
        return it->second;
    }
    // Checks both halves of the name, so callers can use the index on the line without a check of
    // their own.
    PieceName Parse(const std::string& text) const {
        const auto dot = text.find('.');
        if (dot == std::string::npos) throw SourceError(where_ + ": \"" + text + "\" is not LINE.PIECE");
        PieceName p{text.substr(0, dot), 0};
        try {
            p.index = static_cast<size_t>(std::stoul(text.substr(dot + 1)));
        } catch (const std::exception&) {
            throw SourceError(where_ + ": \"" + text + "\" is not LINE.PIECE");
        }
        // This also turns down a negative index: std::stoul wraps "-1" to a huge number, which is
        // past the end of the line.
        if (p.index >= Line(p.line).Count()) throw SourceError(where_ + ": no piece " + text);
        return p;
    }
    // "main.2:40": 40 m into piece 2 of the main line; "main.2" alone is its end.
    Pose PoseAt(const std::string& text) const {
        // Without a colon, find gives npos and substr hands the whole text to Parse.
        const auto colon = text.find(':');
        const PieceName p = Parse(text.substr(0, colon));
        const YardLine& line = Line(p.line);
        const double metres = colon == std::string::npos ? line.Length(p.index) : std::stod(text.substr(colon + 1));
        // The small margin lets a distance equal to the piece's length through when that length,
        // as on a curve, is not a round number.
        if (metres < 0 || metres > line.Length(p.index) + 1e-6)
            throw SourceError(where_ + ": " + text + " lies beyond its piece");
        return line.At(p.index, metres);
    }
    // "main.2" under the prefix "mission_01" becomes "mission_01_main_2". Mission gives the spline
    // objects their ids in the same form, so a change here has to be made there too.
    std::string IdOf(const std::string& prefix, const std::string& piece) const {
        const PieceName p = Parse(piece);
        return prefix + "_" + p.line + "_" + std::to_string(p.index);
    }
    // Sorted by name, not in the order of the source.
    const std::map<std::string, YardLine>& Lines() const { return lines_; }

private:
    // Lays one line and stores it under its name. "reverse" wins outright and skips the other
    // keys. Otherwise "from" replaces the whole pose that "start" set, and "to" replaces both.
    void Lay(const std::string& name, const json& source, const Pose& origin) {
        YardLine laid;
        Pose start = origin;
        if (source.contains("reverse")) {
            laid = Line(source.at("reverse").get<std::string>());
            // Flipped rather than set, so the reverse of a "to" line runs the way it was laid. The
            // result is a full copy under its own name, and its pieces get spline objects and ids
            // of their own.
            laid.reversed = !laid.reversed;
            lines_[name] = laid;
            return;
        }
        // "start": [right, ahead] of the yard's origin, for a line of its own beside the others.
        if (source.contains("start")) {
            const auto offset = source.at("start").get<std::vector<double>>();
            start.position = origin.Offset(offset.at(0), 0, offset.at(1));
        }
        // Takes over heading as well as position, so the new line leaves the junction in the
        // direction of the piece it starts from.
        if (source.contains("from")) start = PoseAt(source.at("from").get<std::string>());
        if (source.contains("to")) {
            // The legs of a "to" line are written from the junction outwards. In "s100 r300:20"
            // the straight touches the junction and becomes piece 1, while the curve is piece 0,
            // where a train enters. Bends and grades read outwards too: a right curve is a left
            // one for the train, and uphill is downhill.
            start = PoseAt(source.at("to").get<std::string>());
            start.heading += std::numbers::pi;
            laid.reversed = true;
        }
        laid.line = TrackLine(start);
        std::vector<Leg> legs;
        try {
            // ParseTrack knows neither the mission nor the line, so its error is thrown again with
            // both in front.
            legs = ParseTrack(source.at("legs").get<std::string>());
        } catch (const SourceError& e) {
            throw SourceError(where_ + ": track " + name + ": " + e.what());
        }
        // Numbers the pieces in laying order. On a reversed line this differs from the LINE.PIECE
        // index, and Mission names the pieces afresh in running order.
        int number = 0;
        for (const Leg& leg : legs) {
            const std::string piece = name + " " + std::to_string(number++);
            if (leg.kind == Leg::Kind::Straight)
                laid.line.Straight(piece, leg.length, leg.grade);
            else
                laid.line.Curve(piece, leg.radius, leg.angle, leg.grade);
        }
        lines_[name] = std::move(laid);
    }

    std::string where_;
    std::map<std::string, YardLine> lines_;
};

// Slot 3 gives "mission_03". The result is the mission's root id, the prefix of the ids below it
// and the start of its segment names. Two digits is a minimum, not a limit, and the buffer has
// room for the longest int.
std::string SlotId(int slot) {
    char id[24];
    std::snprintf(id, sizeof id, "mission_%02d", slot);
    return id;
}

// Addresses the target by object id. Operations that take a value get an "argument" key from the
// caller; the others go out without one.
Json Call(const std::string& target, const std::string& component, const std::string& operation) {
    return Json{{"target", "#" + target}, {"component", component}, {"operation", operation}};
}

// The step language of the sources: each step one small array, turned into a wired call. Every
// step list the player sets off says what to do next on the guidance line.
Json Steps(const json& steps, const std::string& prefix, const std::string& where) {
    // A step such as ["show", "load"] in mission_02 becomes SetActive(true) on "#mission_02_load".
    // Calls keep the order of the steps.
    Json calls = Json::array();
    const bool says = std::any_of(steps.begin(), steps.end(), [](const json& s) { return s.at(0) == "say"; });
    // An empty list passes and gives no calls, which is how an omitted "coupled" or "decoupled"
    // list comes through.
    if (!steps.empty() && !says) throw SourceError(where + ": the step list tells the player nothing (no \"say\")");
    for (const auto& step : steps) {
        const std::string verb = step.at(0).get<std::string>();
        Json call;
        if (verb == "say") {
            call = Call("cab_display", "DemoUI_v3", "DisplayMsg");
            call["argument"] = step.at(1).get<std::string>();
        } else if (verb == "show" || verb == "hide") {
            // Volumes and buttons are both given the id prefix_name, so one step form reaches
            // either. They therefore share one set of names within a mission.
            const std::string name = step.at(1).get<std::string>();
            // "cab:" names a part of the driving display by its path.
            const std::string target = name.starts_with("cab:") ? "cab_display/" + name.substr(4) : prefix + "_" + name;
            call = Call(target, "GameObject", "SetActive");
            call["argument"] = verb == "show";
        } else if (verb == "engine") {
            call = Call("cab_display", "DemoUI_v3", "ToggleEngine");
        } else if (verb == "camera") {
            call = Call("cab_display", "DemoUI_v3", "CamChange");
            call["argument"] = step.at(1).get<int>();
        } else if (verb == "switch") {
            // The prefix alone is the id of the mission's root object, which carries the
            // Level_mission script.
            call = Call(prefix, "Level_mission", "SwitchTrain");
        } else if (verb == "fail") {
            // "mission_mode" is the scene object that AddMissions fills with the routes, levels
            // and trains.
            call = Call("mission_mode", "MissionMode", "LevelFail");
        } else {
            throw SourceError(where + ": unknown step \"" + verb + "\"");
        }
        calls.push_back(call);
    }
    return calls;
}

// Keeps the pieces in the order listed, and a name the yard does not know fails in IdOf before a
// reference is made.
Json SplineRefs(const Yard& yard, const std::string& prefix, const json& pieces) {
    Json refs = Json::array();
    for (const auto& p : pieces) refs.push_back(Ref(yard.IdOf(prefix, p.get<std::string>()), "Spline"));
    return refs;
}

// Four posts at the corners of a volume, in the volume's own frame since they become its children.
// They are 2.4 m high and centred at 1.2, so their feet are at track level. At 2.4 m either side
// they stand just outside the default 4 m width.
Json Marker(const std::string& name, const Pose& at, double length, const std::string& colour) {
    Json posts = Json::array();
    for (int end : {-1, 1})
        for (int side : {-1, 1})
            posts.push_back(Mesh(name, V(side * 2.4, 1.2, end * length / 2), "Box", V(0.3, 2.4, 0.3), colour));
    (void)at;
    return posts;
}

// Makes the trigger box all kinds share, then adds the sensor that fits the kind. The box has the
// pose of "at" at its middle, so half of its length lies before that point and half after it.
Json VolumeObject(const Yard& yard, const std::string& prefix, const json& v, const std::string& where) {
    const std::string name = v.at("name").get<std::string>();
    const std::string kind = v.at("kind").get<std::string>();
    const std::string id = prefix + "_" + name;
    // CheckRivalClear repeats this default and the one for the width; the three places must agree,
    // or the check measures a different box from the one built here.
    const double length = v.value("length", 4.0);
    const Pose at = yard.PoseAt(v.at("at").get<std::string>());
    // Centred 3 m up and 6 m high, so the box reaches from track level to 6 m.
    Json components = Json::array({Json{{"type", "BoxCollider"},
                                        {"isTrigger", true},
                                        {"center", V(0, 3, 0)},
                                        {"size", V(v.value("width", kVolumeWidth), 6, length)}}});
    Json children = Json::array();
    if (kind == "goal") {
        components.push_back(Json{{"type", "WinSensorMissionMode"}});
        children = Marker("GoalPost", at, length, "#fdd835");
    } else if (kind == "end") {
        components.push_back(Json{{"type", "endsensor"}});
    } else if (kind == "checkpoint") {
        Json sensor{{"type", "MissionTriggerSensor"}, {"checkpointId", v.at("id").get<int>()}};
        // The sensor's action calls back to its own object, hence the volume's own id as the
        // target.
        sensor["Action"] = Json::array({Call(id, "MissionTriggerSensor", "TriggerCheckpoint")});
        components.push_back(sensor);
        children = Marker("CheckpointPost", at, length, "#29b6f6");
    } else if (kind == "trigger") {
        Json sensor{{"type", "MissionTriggerSensor"}};
        // The same step language as the buttons, so a trigger that does anything must also contain
        // a "say".
        sensor["Action"] = Steps(v.at("do"), prefix, where + ": " + name);
        components.push_back(sensor);
    } else if (kind == "changer") {
        components.push_back(
            Json{{"type", "MyTrackChanger"},
                 {"newRoute", Json{{"_name", name}, {"_splines", SplineRefs(yard, prefix, v.at("route"))}}}});
    } else {
        throw SourceError(where + ": volume " + name + " is of no kind I know (\"" + kind + "\")");
    }
    Json object{{"id", id},
                {"name", name},
                {"position", V(at.position)},
                {"rotation", Yaw(at.HeadingDegrees())},
                {"components", components}};
    // "active" and "children" are written only where they differ from the plain case. A volume
    // that starts inactive can be turned on by a "show" step with its name.
    if (!v.value("active", true)) object["active"] = false;
    if (!children.empty()) object["children"] = children;
    return object;
}

// Buttons start inactive and wait for a "show" step with their name. The click and the key get the
// same list of calls, so both do the same thing.
Json Buttons(const json& buttons, const std::string& prefix, const std::string& where) {
    Json children = Json::array();
    // Each row lies 76 above the last: 96, 172, 248. With a height of 64 that leaves a gap of 12.
    int row = 0;
    for (const auto& b : buttons) {
        const std::string name = b.at("name").get<std::string>();
        const Json calls = Steps(b.at("do"), prefix, where + ": " + name);
        const std::string text = b.at("text").get<std::string>();
        // G works the shown mission button from the keyboard, as the cab's keys work theirs.
        children.push_back(
            Json{{"id", prefix + "_" + name},
                 {"name", name},
                 {"active", false},
                 {"components",
                  Json::array(
                      {Json{{"type", "RectPlacement"},
                            {"anchorMin", Json::array({0, 0})},
                            {"anchorMax", Json::array({0, 0})},
                            {"pivot", Json::array({0, 0})},
                            {"anchoredPosition", Json::array({525, 96 + 76 * row++})},
                            {"sizeDelta", Json::array({230, 64})}},
                       Json{{"type", "Image"}, {"sprite", "#1565c0"}},
                       Json{{"type", "Text"}, {"text", text}, {"fontSize", 20}},
                       Json{{"type", "Button"}, {"onClick", calls}},
                       Json{{"type", "KeyboardShortcut"}, {"key", "G"}, {"description", text}, {"onPress", calls}}})}});
    }
    return Json{{"name", "Mission buttons"},
                {"components", Json::array({Json{{"type", "Canvas"}, {"sortingOrder", 11}},
                                            Json{{"type", "RectPlacement"},
                                                 {"anchorMin", Json::array({0, 0})},
                                                 {"anchorMax", Json::array({1, 1})},
                                                 {"pivot", Json::array({0.5, 0.5})},
                                                 {"anchoredPosition", Json::array({0, 0})},
                                                 {"sizeDelta", Json::array({0, 0})}}})},
                {"children", children}};
}

// The beam lies across the track at the given pose. The posts are centred 0.8 m further along z
// and are 1.8 m long, so they run from 0.1 m before the beam's centre to 1.7 m past it.
Json BufferStop(const Pose& end) {
    Json parts = Json::array({Mesh("Beam", V(0, 1.0, 0), "Box", V(3.2, 0.6, 0.6), "#c62828"),
                              Mesh("PostLeft", V(-0.9, 0.6, 0.8), "Box", V(0.3, 1.2, 1.8), "#424242"),
                              Mesh("PostRight", V(0.9, 0.6, 0.8), "Box", V(0.3, 1.2, 1.8), "#424242")});
    return Json{{"name", "Buffer stop"},
                {"position", V(end.position)},
                {"rotation", Yaw(end.HeadingDegrees())},
                {"children", parts}};
}

// The buildings that tell a yard's task at a glance: a shed over a road, a loader over the line,
// an end ramp, tanks, stacked containers. `side` moves it off the track (metres, + to the right).
Json Prop(const Yard& yard, const json& p, const std::string& where) {
    // Parts are placed in the frame of the pose at "at", with z along the track, and "side" then
    // shifts the whole prop without turning it.
    const std::string kind = p.at("kind").get<std::string>();
    const Pose at = yard.PoseAt(p.at("at").get<std::string>());
    // Only the shed and the ramp use the length; the other kinds have fixed sizes.
    const double length = p.value("length", 40.0);
    Json parts = Json::array();
    if (kind == "shed") {
        for (int side : {-1, 1})
            parts.push_back(Mesh("Wall", V(side * 3.4, 3.2, 0), "Box", V(0.4, 6.4, length), "#8d6e63"));
        parts.push_back(Mesh("Roof", V(0, 6.6, 0), "Box", V(7.6, 0.4, length + 1), "#4e342e"));
    } else if (kind == "loader") {
        for (int side : {-1, 1})
            for (int end : {-1, 1})
                parts.push_back(Mesh("Leg", V(side * 3.0, 4.0, end * 5.0), "Box", V(0.5, 8.0, 0.5), "#616161"));
        parts.push_back(Mesh("Bunker", V(0, 9.5, 0), "Box", V(7.0, 3.0, 12.0), "#424242"));
        parts.push_back(Mesh("Chute", V(0, 7.3, 0), "Box", V(1.6, 1.4, 1.6), "#212121"));
    } else if (kind == "ramp") {
        // Beyond the buffer stop at the end of the road: `at` is the dead end.
        Json ramp = Mesh("Ramp", V(0, 0.8, -length / 2 - 1), "Box", V(3.6, 0.3, length), "#9e9e9e");
        // Tilts the slab by 4 degrees about the axis across the track. At the default length of 40
        // its centre is at z = -21 and the apron's at -51, so both lie on the negative z side of
        // the pose, and "at" has to face away from the ramp.
        ramp["rotation"] = V(4, 0, 0);
        parts.push_back(ramp);
        parts.push_back(Mesh("Apron", V(0, 0.6, -length - 11), "Box", V(20, 1.2, 20), "#757575"));
    } else if (kind == "tanks") {
        // Centres at z = -18, 0 and 18, which puts the row's middle at the pose.
        for (int i = 0; i < 3; ++i)
            parts.push_back(Mesh("Tank", V(0, 5.0, (i - 1) * 18.0), "Cylinder", V(14, 10, 14), "#eceff1"));
    } else if (kind == "containers") {
        const char* colours[] = {"#1565c0", "#c62828", "#2e7d32", "#f9a825"};
        // The low bit of i picks the column, the next bit the layer, and i / 4 the block.
        // Container 5 is in the second column (x 2.8), the bottom layer (y 1.3) and the second
        // block (z 13), in colour 1. The group starts at the pose and extends forward instead of
        // being centred on it.
        for (int i = 0; i < 8; ++i)
            parts.push_back(Mesh("Container", V((i % 2) * 2.8, 1.3 + 2.6 * ((i / 2) % 2), (i / 4) * 13.0), "Box",
                                 V(2.5, 2.6, 12.2), colours[i % 4]));
    } else {
        throw SourceError(where + ": no prop of the kind \"" + kind + "\"");
    }
    return Json{{"name", kind},
                {"position", V(at.Offset(p.value("side", 0.0)))},
                {"rotation", Yaw(at.HeadingDegrees())},
                {"children", parts}};
}

// Compares in plan only, so height is left out. An item without a position counts as not near and
// is kept.
bool NearTrack(const Json& item, const std::vector<Vec3>& track) {
    if (!item.contains("position")) return false;
    const Vec3 p{item["position"][0].get<double>(), 0, item["position"][2].get<double>()};
    for (const Vec3& q : track)
        if (std::hypot(p.x - q.x, p.z - q.z) < kSceneryClearance) return true;
    return false;
}

// The main line's stations and lineside as a career level has them, kept off the yard's other tracks,
// with buffer stops at the tracks' dead ends.
std::vector<Segment> MissionScenery(const Zone& zone, const json& m, const Yard& yard, int slot,
                                    const std::string& where) {
    // Dresses the main line up as a career level so that LevelScenery can be reused. Only the ends
    // and the style are filled in; legs, boards, signals and the rest keep their defaults.
    Level level;
    level.from = m.at("from").get<std::string>();
    level.to = m.at("to").get<std::string>();
    level.style = m.value("style", "open");
    LevelLayout layout;
    layout.line = yard.Line("main").line;
    // The layout takes the bare TrackLine, which does not carry the reversed flag, so a reversed
    // main line would get its stations in laying order.
    if (yard.Line("main").reversed) throw SourceError(where + ": the main line runs the way it is laid");
    // Three distances along the main line: the train's start, then the beginning and the end of
    // the goal platform.
    const auto station = m.at("station").get<std::vector<double>>();
    layout.startAt = station.at(0);
    layout.platformFrom = station.at(1);
    layout.platformTo = station.at(2);
    // A line that begins where the main line does and has no legs laid on it.
    layout.traffic = TrackLine(layout.line.At(0));
    // Sample points of every line but "main". A reversed copy of main under another name counts as
    // another line, so scenery close to main is dropped as well when there is one.
    std::vector<Vec3> others;
    for (const auto& [name, line] : yard.Lines())
        if (name != "main")
            for (const Vec3& p : line.line.Samples(6)) others.push_back(p);
    // LevelScenery names its segments after this level number. The stem below must be made from
    // the same 200 + slot, since its length decides how much of the name SlotId replaces.
    std::vector<Segment> segments = LevelScenery(zone, level, layout, 200 + slot);
    for (Segment& s : segments) {
        const std::string stem = LevelId(200 + slot);
        s.name.replace(0, stem.size(), SlotId(slot));
        s.root["root"]["name"] = m.at("name").get<std::string>() + ": " + s.name.substr(SlotId(slot).size() + 1);
        // Items are moved out of the old list, which is then replaced whole. Only trees, houses
        // and fences can be dropped; other items stay however close they are to a track.
        Json kept = Json::array();
        for (Json& item : s.root["root"]["children"]) {
            const std::string name = item.value("name", "");
            const bool scenery = name == "Tree" || name == "House" || name == "Fence";
            if (!scenery || !NearTrack(item, others)) kept.push_back(std::move(item));
        }
        s.root["root"]["children"] = kept;
    }
    // Props and buffer stops are added after the filter, so their nearness to a track does not
    // remove them. They all go into the first segment, which must exist once either list has an
    // entry.
    for (const auto& p : m.value("props", json::array()))
        segments.front().root["root"]["children"].push_back(Prop(yard, p, where));
    for (const auto& end : m.value("bufferStops", json::array()))
        segments.front().root["root"]["children"].push_back(BufferStop(yard.PoseAt(end.get<std::string>())));
    return segments;
}

// The self-driving train carries the player's tags and fires every volume it touches: a rival on a
// track of its own must keep this far from every volume that is not its own.
constexpr double kRivalClearance = 5;

// Compares points along the rival's own track with the rectangle of each volume and stops at the
// first one that is too near. A rival without a "track" uses the extra vehicle's and is not
// checked.
void CheckRivalClear(const Yard& yard, const json& m, const std::string& where) {
    if (!m.contains("rival") || !m.at("rival").contains("track")) return;
    std::vector<Vec3> samples;
    for (const auto& piece : m.at("rival").at("track")) {
        const PieceName p = yard.Parse(piece.get<std::string>());
        const YardLine& line = yard.Line(p.line);
        // One point every 2 m from the start of each piece: 45 m gives 0, 2, up to 44. The next
        // piece carries on from its own start.
        for (double d = 0; d <= line.Length(p.index); d += 2) samples.push_back(line.At(p.index, d).position);
    }
    for (const auto& v : m.at("volumes")) {
        // Volumes marked for the rival are meant to be touched by it.
        if (v.value("for", "") == "rival") continue;
        const Pose at = yard.PoseAt(v.at("at").get<std::string>());
        const double halfWidth = v.value("width", kVolumeWidth) / 2, halfLength = v.value("length", 4.0) / 2;
        for (const Vec3& q : samples) {
            // Distance from a point to a turned rectangle: project onto the volume's right and
            // forward axes, take off the half sizes and count a negative rest as 0. A track 6 m to
            // the side of a default 4 by 4 volume gives across 4, along 0, distance 4, which is an
            // error; at 8 m the distance is 6 and it passes.
            const double dx = q.x - at.position.x, dz = q.z - at.position.z;
            const double across = std::abs(dx * at.Right().x + dz * at.Right().z) - halfWidth;
            const double along = std::abs(dx * at.Forward().x + dz * at.Forward().z) - halfLength;
            if (std::hypot(std::max(across, 0.0), std::max(along, 0.0)) < kRivalClearance)
                throw SourceError(where + ": the rival's track passes within " + std::to_string(int(kRivalClearance)) +
                                  " m of volume " + v.at("name").get<std::string>());
        }
    }
}

// Kept apart because they go to different places: the root among the scene's objects, the route
// into the MissionMode component.
struct MissionOut {
    Json root;
    Json route;
};

// Builds one mission and adds its segment files to `files`. `profiles` must already hold all the
// zone's mission trains, because the rival names its train by index.
MissionOut Mission(const Zone& zone, const json& m, int slot, const Pose& origin,
                   const std::vector<std::string>& profiles, GeneratedFiles& files) {
    const std::string name = m.at("name").get<std::string>();
    const std::string where = zone.name + " mission " + std::to_string(slot) + " (" + name + ")";
    const std::string prefix = SlotId(slot);
    const Yard yard(m.at("tracks"), origin, where);
    CheckRivalClear(yard, m, where);

    Json track = Json::array();
    for (const auto& [line, laid] : yard.Lines())
        for (size_t k = 0; k < laid.Count(); ++k) {
            // Points and length come through YardLine, so the spline of a reversed piece runs the
            // way trains do. The track's start position is part of the points, as the yard was
            // laid from the slot's origin.
            Piece piece{line + " " + std::to_string(k), laid.Points(k), 0, laid.Length(k)};
            // Must be the id that Yard::IdOf gives for the same piece; routes, changers and the
            // extra track refer to it.
            track.push_back(SplineObject(prefix + "_" + line + "_" + std::to_string(k), piece));
        }

    Json children = Json::array({Json{{"name", "Track"}, {"children", track}}});
    Json volumes = Json::array();
    for (const auto& v : m.at("volumes")) volumes.push_back(VolumeObject(yard, prefix, v, where));
    children.push_back(Json{{"name", "Volumes"}, {"children", volumes}});
    children.push_back(Buttons(m.value("buttons", json::array()), prefix, where));

    std::vector<std::string> segmentAssets;
    for (const Segment& s : MissionScenery(zone, m, yard, slot, where)) {
        const std::string path = "templates/segments/" + zone.name + "/" + s.name + ".json";
        std::string text = s.root.dump(1);
        files[path] = text + "\n";
        segmentAssets.push_back(path);
    }
    Json segments = Json::array();
    for (const std::string& s : segmentAssets) segments.push_back(Asset(s));

    // value() returns a copy, which this reference keeps alive to the end of the function.
    const json& steps = m.value("steps", json::object());
    Json checkpoints = Json::array();
    // Checkpoint steps are keyed by number in the source but written as a list, so gaps need
    // filling. Keys "0" and "2" give three entries with an empty one in the middle; with no
    // numbered key, last stays -1 and the list is empty.
    int last = -1;
    for (const auto& [key, list] : steps.items())
        if (key != "coupled" && key != "decoupled") last = std::max(last, std::stoi(key));
    for (int id = 0; id <= last; ++id) {
        const std::string key = std::to_string(id);
        checkpoints.push_back(steps.contains(key) ? Steps(steps.at(key), prefix, where + ": step " + key)
                                                  : Json::array());
    }
    // Any type other than "Coupling" is treated as a full-train mission, which must then have a
    // rival.
    const bool coupling = m.at("type").get<std::string>() == "Coupling";
    Json script{
        {"type", "Level_mission"},
        {"segments", segments},
        {"loadingScreen", Ref("cab_display/Loadingscreen")},
        {"CheckpointEvents", checkpoints},
        {"CouplingHappenEvent", Steps(steps.value("coupled", json::array()), prefix, where + ": coupled")},
        {"DecouplingHappenEvent", Steps(steps.value("decoupled", json::array()), prefix, where + ": decoupled")},
        {"currentmissiontype", coupling ? "Coupling" : "FullTrain"}};
    if (coupling) {
        script["locoPosition"] = m.at("loco").get<double>();
        // The wagon's piece is a bare number here, not a LINE.PIECE name, and is passed on without
        // being looked up in the yard.
        script["CoachSpline"] = m.at("wagon").at("piece").get<int>();
        script["CoachPosition"] = m.at("wagon").at("t").get<double>();
    }
    if (m.contains("extra")) {
        const json& extra = m.at("extra");
        script["ExtraRailwayVehicle"] = Asset(extra.value("vehicle", std::string(kExtraLocomotive)));
        script["ExtraSpline"] = SplineRefs(yard, prefix, extra.at("track"));
        script["ExtraVehiclepos"] = extra.at("t").get<double>();
    }
    if (m.contains("rival")) {
        const json& rival = m.at("rival");
        // Counts from 0 in the order of the source's "trains" list. A negative number wraps to a
        // huge one and fails the comparison as well.
        const size_t train = rival.at("train").get<size_t>();
        if (train >= profiles.size()) throw SourceError(where + ": the rival is no train of the zone's missions");
        script["FullTrainSet"] = Asset(profiles[train]);
        // The self-driving train sets off from where the extra vehicle stands, on the same track.
        if (m.contains("extra") == rival.contains("track"))
            throw SourceError(where + ": the rival runs on the extra vehicle's track, or on its own without one");
        // A rival of its own fills the same two fields that the extra vehicle would. The test
        // above lets exactly one of them supply the track: both would compete for the fields, and
        // neither would leave them unset.
        if (!m.contains("extra")) {
            script["ExtraSpline"] = SplineRefs(yard, prefix, rival.at("track"));
            script["ExtraVehiclepos"] = rival.at("t").get<double>();
        }
    } else if (!coupling) {
        // The script composes a self-driving train in every full-train mission.
        throw SourceError(where + ": a full-train mission needs its self-driving train (\"rival\")");
    }

    MissionOut out;
    out.root = Json{{"id", prefix},
                    {"name", "Mission " + std::to_string(slot) + ": " + name},
                    {"active", false},
                    {"components", Json::array({script})},
                    {"children", children}};
    // The player's route, under the mission's name. Its pieces are listed in the source and need
    // not be those of the main line.
    out.route = Json{{"_name", name}, {"_splines", SplineRefs(yard, prefix, m.at("route"))}};
    return out;
}

// The freight wagon of the kit with the body of a mission's goods: the same frame, couplers,
// wheels, lamps and sounds, so it couples and runs exactly as the freight wagon does.
Json MissionWagon(const fs::path& contentDir, const std::string& kind) {
    const std::string file = "templates/vehicles/freight_wagon.json";
    Json wagon;
    try {
        wagon = Json::parse(ReadSourceText(contentDir / file));
    } catch (const Json::exception& e) {
        throw SourceError(file + ": " + e.what());
    }
    Json& root = wagon.at("root");
    Json kept = Json::array();
    // Keeps whatever is not part of the van body, so parts added to the freight wagon later carry
    // over to the mission wagons.
    for (Json& child : root.at("children")) {
        const std::string name = child.value("name", "");
        if (name != "Body" && name != "Roof" && name != "DoorLeft" && name != "DoorRight") kept.push_back(child);
    }
    // Exactly four children must have gone. If a door were renamed it would be kept, only three
    // would be dropped, and the wagon would show a door beside its new load.
    if (kept.size() + 4 != root.at("children").size())
        throw SourceError(file + " no longer has a body, roof and two doors: teach the mission generator its new form");
    // The pitch turns a part about the axis across the wagon; at 0 no rotation is written.
    auto add = [&](Json part, double pitch = 0) {
        if (pitch != 0) part["rotation"] = V(pitch, 0, 0);
        kept.push_back(std::move(part));
    };
    // Centred at 1.55 and 0.2 thick, so its top is at 1.65. The loads are placed by that height:
    // the container, 2.6 high and centred at 2.95, has its underside at exactly 1.65.
    add(Mesh("Deck", V(0, 1.55, 0), "Box", V(2.9, 0.2, 13.4), "#5d4a3a"));
    if (kind == "flat") {
        root["name"] = "FlatWagon";
        for (int side : {-1, 1})
            for (double z : {-5.5, -2.0, 2.0, 5.5})
                add(Mesh("Stake", V(side * 1.35, 2.0, z), "Box", V(0.12, 0.8, 0.12), "#3e2f24"));
    } else if (kind == "container") {
        root["name"] = "ContainerFlat";
        add(Mesh("Container", V(0, 2.95, 0), "Box", V(2.5, 2.6, 12.2), "#1565c0"));
        // 6 cm wider than the container but lower and shorter, so it stands out 3 cm on each side
        // and is hidden inside at the top and the ends.
        add(Mesh("ContainerRibs", V(0, 2.95, 0), "Box", V(2.56, 2.3, 11.6), "#0d47a1"));
    } else if (kind == "hopper") {
        root["name"] = "CoalHopper";
        add(Mesh("Hopper", V(0, 3.0, 0), "Box", V(2.9, 2.6, 12.6), "#37474f"));
        // Reaches from 4.2 to 4.5 while the hopper's rim is at 4.3, so the load shows above it.
        add(Mesh("Coal", V(0, 4.35, 0), "Box", V(2.6, 0.3, 12.0), "#151515"));
        for (double z : {-3.5, 0.0, 3.5}) add(Mesh("Chute", V(0, 1.35, z), "Box", V(1.6, 0.5, 1.4), "#263238"));
    } else if (kind == "tank") {
        root["name"] = "TankWagon";
        // Cylinders stand upright, as the dome does; the quarter turn lays this one along the
        // wagon.
        add(Mesh("Tank", V(0, 3.0, 0), "Cylinder", V(2.7, 12.4, 2.7), "#eceff1"), 90);
        add(Mesh("Dome", V(0, 4.45, 0), "Cylinder", V(1.0, 0.5, 1.0), "#cfd8dc"));
        add(Mesh("Walkway", V(0, 1.75, 0), "Box", V(3.0, 0.08, 12.8), "#455a64"));
    } else {
        throw SourceError("no mission wagon of the kind \"" + kind + "\"");
    }
    root["children"] = kept;
    return wagon;
}

}  // namespace

// Empty for a zone without missions. The profile folder belongs to the zone, while the two
// template folders are the same for all zones. They must match the paths that AddMissions writes
// to; the segments go to templates/segments/<zone>, which is not listed.
std::vector<std::string> MissionFolders(const fs::path& contentDir, const std::string& zone) {
    if (!fs::exists(contentDir / "levels/missions" / (zone + ".json"))) return {};
    return {"data/profiles/missions/" + zone, "templates/vehicles/missions", "templates/cab/missions"};
}

// Leaves the scene and the files as they are when the zone has no mission source. Otherwise the
// scene must already contain the mission_mode object, because it is looked up here and not
// created.
void AddMissions(const fs::path& contentDir, const Zone& zone, Json& scene, GeneratedFiles& files) {
    const fs::path file = contentDir / "levels/missions" / (zone.name + ".json");
    if (!fs::exists(file)) return;
    const json source = ReadSourceJson<json>(file);

    // The extra vehicles start with their cameras off: a placed copy with a live camera would take
    // over the player's view.
    files[kExtraCabRig] = Replaced(
        ReadSourceText(contentDir / "templates/cab/cab_rig.json"), "\"id\": \"orbit_cam\", \"name\": \"OrbitCamera\",",
        "\"id\": \"orbit_cam\", \"name\": \"OrbitCamera\", \"active\": false,", "templates/cab/cab_rig.json");
    // Works together with the cab rig above: this copy of the locomotive differs only in pointing
    // at the rig whose orbit camera is off. Both texts are matched to the letter, spaces included.
    files[kExtraLocomotive] = Replaced(
        ReadSourceText(contentDir / "templates/vehicles/locomotive.json"), "\"asset\": \"templates/cab/cab_rig.json\"",
        std::string("\"asset\": \"") + kExtraCabRig + "\"", "templates/vehicles/locomotive.json");

    // These names must each have a branch in MissionWagon, which throws on others. The paths do
    // not depend on the zone, so a second zone with missions writes the same entries again.
    for (const char* kind : {"flat", "container", "hopper", "tank"})
        files[std::string("templates/vehicles/missions/") + kind + "_wagon.json"] =
            MissionWagon(contentDir, kind).dump(1) + "\n";

    std::vector<std::string> profiles;
    Json trainRefs = Json::array();
    try {
        // Puts the train's place in front of the file name, as in "00_" and "01_", so the files
        // sort in the order of the list. A rival's "train" number counts the same way.
        int index = 0;
        for (const auto& t : source.at("trains")) {
            char stem[64];
            std::snprintf(stem, sizeof stem, "%02d_", index++);
            const std::string path =
                "data/profiles/missions/" + zone.name + "/" + stem + t.at("file").get<std::string>() + ".json";
            Json wagons = Json::array();
            for (const auto& w : t.at("wagons")) wagons.push_back(Asset(w.get<std::string>()));
            files[path] = Json{{"type", "TrainProfile"},
                               {"name", t.at("name").get<std::string>()},
                               {"locomotiveTemplate", Asset(t.at("locomotive").get<std::string>())},
                               {"wagonsTemplates", wagons}}
                              .dump(1) +
                          "\n";
            profiles.push_back(path);
            trainRefs.push_back(Asset(path));
        }

        const auto at = source.at("origin").get<std::vector<double>>();
        std::vector<MissionOut> missions;
        for (const auto& m : source.at("missions")) {
            const int slot = m.at("slot").get<int>();
            // Routes and levels are written as lists indexed by slot, so a gap would shift all
            // later ones. Slots 0, 1, 3 fail at the third entry, where 2 is expected.
            if (slot != static_cast<int>(missions.size()))
                throw SourceError(file.string() + ": missions must be listed by slot, from 0");
            // Yards are laid side by side toward negative x, all with heading 0. With an origin x
            // of 100, slot 2 begins at 100 - 1200 = -1100.
            const Pose origin{{at.at(0) - kSlotSpacing * slot, 0, at.at(1)}, 0};
            missions.push_back(Mission(zone, m, slot, origin, profiles, files));
        }
        Json routes = Json::array(), levels = Json::array();
        // One pass fills both lists, so entry n of the routes belongs to entry n of the levels.
        for (size_t slot = 0; slot < missions.size(); ++slot) {
            routes.push_back(missions[slot].route);
            levels.push_back(Ref(SlotId(static_cast<int>(slot))));
        }
        Json& objects = scene["objects"];
        // Replaces the object's whole component list, so whatever components it had before are
        // gone.
        for (Json& object : objects)
            if (object.value("id", "") == "mission_mode")
                object["components"] = Json::array({Json{
                    {"type", "MissionMode"}, {"_routes", routes}, {"levels", levels}, {"TrainsSets", trainRefs}}});
        // Appended only after the loop above has finished, since growing the array while it is
        // being walked would invalidate the iteration.
        for (MissionOut& m : missions) objects.push_back(std::move(m.root));
    } catch (const json::exception& e) {
        // A missing key or a value of the wrong type in the trains or missions becomes a
        // SourceError naming the source file, which main reports.
        throw SourceError(file.string() + ": " + e.what());
    }
}

}  // namespace levelgen
