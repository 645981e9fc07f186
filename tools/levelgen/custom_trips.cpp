/*
 * Turns a zone's custom journeys from their JSON source into track and scene objects.
 * ReadCustomZone parses and checks the trips, LayCustomZone lays each line of trips as one
 * continuous track, and AddCustomMode writes the track, trip roots and routes into the scene.
 * Trips on a line share its piece list: the last piece of one is the first of the next. The trip
 * number is the index into the layouts, segment lists and routes, so numbers must run from 0
 * without a gap. Faults in the trips are thrown as SourceError with the place where they were
 * found.
 */
#include "tools/levelgen/custom_trips.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace levelgen {
namespace {

namespace fs = std::filesystem;

// A station piece: the approach to the platform, the platform and the run-off, in one straight
// piece. A trip ends on one and the next trip starts on the same one, at the custom start share,
// which falls on the platform.
constexpr double kStationApproach = 200;
constexpr double kStationPlatform = 120;
constexpr double kStationPiece = kStationApproach + kStationPlatform + kRunOff;
// The longest custom train (Goliath with four commuter cars, or six hoppers) is about 125 m: it
// must stand wholly on the station piece when its locomotive is at the platform.
constexpr double kLongestCustomTrain = 130;
// A locomotive at the near edge of the platform has 200 m of straight piece behind it, against 130
// m of train.
static_assert(kStationApproach >= kLongestCustomTrain, "a train at the platform must stand on the station piece");
// The start share is a fraction of the whole piece, so changing any of the lengths moves the start
// point. It must stay strictly between 200 and 320 m into the piece, or the build stops here.
static_assert(kStationPiece * kStartShare > kStationApproach &&
                  kStationPiece * kStartShare < kStationApproach + kStationPlatform,
              "a journey starts at the platform");
constexpr double kLineSpacing = 3000;  // clear ground between two lines

// Two digits keep the ids in trip order as text: trip 3 becomes custom_03. ReadCustomZone holds
// the numbers to 99, so the width is enough.
std::string TripId(int trip) {
    char id[24];
    std::snprintf(id, sizeof id, "custom_%02d", trip);
    return id;
}

// AddCustomTrips in generate.cpp builds the same wording for the titles of scenery segments;
// change the two together.
std::string TripName(const Level& level, int trip) {
    return "Custom trip " + std::to_string(trip) + ": " + level.from + " - " + level.to;
}

// Consecutive trips of a catalogue journey must follow each other on one line.
void CheckCatalogue(const fs::path& contentDir, const std::string& zone, const CustomZone& custom) {
    const fs::path file = contentDir / "data/routes" / (zone + "_routes.json");
    if (!fs::exists(file)) return;
    // Each trip has one place here because ReadCustomZone has already refused duplicates.
    std::map<int, std::pair<size_t, size_t>> place;  // trip -> line, position
    for (size_t l = 0; l < custom.lines.size(); ++l)
        for (size_t i = 0; i < custom.lines[l].trips.size(); ++i) place[custom.lines[l].trips[i].trip] = {l, i};
    const nlohmann::json catalogue = ReadSourceJson(file);
    for (const auto& route : catalogue.at("C_Routes")) {
        const std::vector<int> sequence = route.at("RoundSequence").get<std::vector<int>>();
        const std::string where = file.string() + ": journey " + std::to_string(route.at("FromStation").get<int>()) +
                                  " to " + std::to_string(route.at("ToStation").get<int>());
        if (sequence.empty()) throw SourceError(where + " has no trip");
        for (size_t i = 0; i < sequence.size(); ++i) {
            if (!place.contains(sequence[i]))
                throw SourceError(where + ": trip " + std::to_string(sequence[i]) + " is not in levels/custom/" + zone +
                                  ".json");
            if (i == 0) continue;
            const auto [line, at] = place[sequence[i - 1]];
            const auto [nextLine, nextAt] = place[sequence[i]];
            // With a line of trips 4, 5, 6, the journey 4, 5 passes, but 4, 6 is refused since
            // position 2 does not follow position 0. Going from the last trip of one line to the
            // first of the next is refused as well, as no track joins them.
            if (nextLine != line || nextAt != at + 1)
                throw SourceError(where + ": trip " + std::to_string(sequence[i]) + " does not follow trip " +
                                  std::to_string(sequence[i - 1]) + " on its line");
        }
    }
}

// One line as laid: its whole track, its trips in driving order and the traffic loop they share.
struct LaidLine {
    TrackLine track;
    std::vector<TripLayout> trips;
    TrackLine traffic;
};

// Lays the first station, then for each trip its legs and its goal station. With three legs in the
// first trip, the pieces are 0 (station), 1 to 3 (legs) and 4 (goal), and the second trip begins
// at piece 4. The line must have at least one trip. All distances in the layouts count from the
// start of the line, not of the trip.
LaidLine LayLine(const Zone& zone, const CustomLine& line, size_t lineIndex, Pose start) {
    // The traffic track is only a placeholder until the whole line is laid.
    LaidLine out{TrackLine(start), {}, TrackLine(Pose{})};
    TrackLine& track = out.track;
    track.Straight("Station " + line.trips.front().level.from, kStationPiece);
    size_t firstPiece = 0;
    for (const CustomTrip& trip : line.trips) {
        const Level& level = trip.level;
        const std::string where = zone.name + " custom trip " + std::to_string(trip.trip);
        // A copy: laying the trip's legs grows the piece list, which moves its elements.
        const Piece startPiece = track.Pieces()[firstPiece];
        TripLayout laid;
        laid.line = lineIndex;
        laid.firstPiece = firstPiece;
        laid.layout.startAt = startPiece.start + startPiece.length * kStartShare;
        int legNumber = 0;
        for (const Leg& leg : level.legs) {
            const std::string name = "Trip " + std::to_string(trip.trip) + " leg " + std::to_string(++legNumber);
            if (leg.kind == Leg::Kind::Straight)
                track.Straight(name, leg.length, leg.grade);
            else
                track.Curve(name, leg.radius, leg.angle, leg.grade);
        }
        // The height is compared with the start of the line, not of the trip, so small differences
        // cannot add up from trip to trip. The check comes before the goal station is laid, at the
        // point where the legs end.
        if (std::abs(track.End().position.y - start.position.y) > 0.5)
            throw SourceError(where + ": the line reaches the goal off the ground; balance the grades");
        // The centimetre allows for rounding in the summed grades.
        if (track.LowestPoint() < start.position.y - 0.01)
            throw SourceError(where + ": the line dips below the ground");
        track.Straight("Station " + level.to, kStationPiece);
        // The reference is good only until another piece is added; none is before this round ends.
        const Piece& goalPiece = track.Pieces().back();
        laid.lastPiece = track.Pieces().size() - 1;
        // The platform lies 200 to 320 m into the goal piece.
        laid.layout.platformFrom = goalPiece.start + kStationApproach;
        laid.layout.platformTo = laid.layout.platformFrom + kStationPlatform;
        laid.layout.endSensorAt = goalPiece.start + goalPiece.length - kEndSensorBack;
        // Boards, signals, bridges and crossings are given in metres from the trip's start point,
        // so the goal is turned into the same measure. It marks the near edge of the goal
        // platform.
        const double goal = laid.layout.platformFrom - laid.layout.startAt;
        // The train stands anywhere on the start platform when the trip begins: boards behind it
        // would never be passed.
        const double clear = kStationApproach + kStationPlatform - startPiece.length * kStartShare;
        // Were the start 260 m into the station piece, clear would be 320 - 260 = 60, and a board
        // at 50 m would be refused. At the other end a board must stand at least 20 m before the
        // platform.
        for (const Board& b : level.boards)
            if (b.at < clear || b.at > goal - 20)
                throw SourceError(where + ": the board at " + std::to_string(static_cast<int>(b.at)) +
                                  " m is not between the start platform and the goal");
        // Signals have no such lower limit: one may stand right at the start point.
        for (double s : level.signals)
            if (s < 0 || s > goal) throw SourceError(where + ": a signal is not before the goal");
        // Bridges and crossings keep 60 m from the goal platform, three times the margin of a
        // board.
        for (const auto* list : {&level.bridges, &level.crossings})
            for (double d : *list)
                if (d < clear || d > goal - 60)
                    throw SourceError(where + ": a bridge or crossing is too near a station");
        out.trips.push_back(laid);
        // The goal piece becomes the next trip's start piece; this is what lets a train drive on
        // without a jump.
        firstPiece = laid.lastPiece;
    }
    // Traffic is placed beside the finished line, so this has to wait until every trip is laid.
    out.traffic = PlaceTraffic(track, zone.name + " custom line " + std::to_string(lineIndex + 1));
    // The track is copied into the trips only now. Copied inside the loop above, each trip would
    // hold just the pieces laid so far, and its later neighbours would be absent.
    for (TripLayout& trip : out.trips) {
        trip.layout.line = track;
        trip.layout.traffic = out.traffic;
    }
    return out;
}

std::pair<double, double> XRange(const TrackLine& a, const TrackLine& b) {
    // The limits start inverted so that the first sample sets both.
    double lo = 1e12, hi = -1e12;
    for (const TrackLine* line : {&a, &b})
        for (const Vec3& p : line->Samples(20)) {
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
    return {lo, hi};
}

}  // namespace

// A zone without a source file gives a trip count of 0, which AddCustomMode takes as nothing to
// do. Otherwise the result is complete: every number from 0 up to the highest is present exactly
// once.
CustomZone ReadCustomZone(const fs::path& contentDir, const std::string& zone) {
    CustomZone custom;
    const fs::path file = contentDir / "levels/custom" / (zone + ".json");
    if (!fs::exists(file)) return custom;
    const nlohmann::json source = ReadSourceJson(file);
    std::vector<bool> seen;
    try {
        for (const auto& line : source.at("lines")) {
            CustomLine laid;
            for (const auto& trip : line.at("trips")) {
                CustomTrip t;
                t.trip = trip.at("trip").get<int>();
                const std::string where = zone + " custom trip " + std::to_string(t.trip);
                t.level = ReadLevel(trip, where);
                // Must come before the number is used as an index: a negative one would turn into
                // a huge size in the cast below.
                if (t.trip < 0 || t.trip > 99) throw SourceError(where + ": trip numbers run from 0 to 99");
                if (static_cast<size_t>(t.trip) >= seen.size()) seen.resize(static_cast<size_t>(t.trip) + 1, false);
                if (seen[static_cast<size_t>(t.trip)]) throw SourceError(where + ": the trip appears twice");
                seen[static_cast<size_t>(t.trip)] = true;
                laid.trips.push_back(std::move(t));
            }
            if (laid.trips.empty()) throw SourceError(file.string() + ": a line without trips");
            custom.lines.push_back(std::move(laid));
        }
    } catch (const nlohmann::json::exception& e) {
        // Only JSON faults are caught, to add the file's name; a SourceError thrown inside passes
        // through with its own message.
        throw SourceError(file.string() + ": " + e.what());
    }
    // Trips 0, 1 and 3 leave seen with four entries and the third one false, so trip 2 is
    // reported. After this loop the size of seen equals the number of trips.
    for (size_t t = 0; t < seen.size(); ++t)
        if (!seen[t]) throw SourceError(file.string() + ": trip " + std::to_string(t) + " is missing");
    custom.tripCount = static_cast<int>(seen.size());
    CheckCatalogue(contentDir, zone, custom);
    return custom;
}

// Sets the lines out from west to east and returns the layouts by trip number, whatever order the
// source lists them in.
std::vector<TripLayout> LayCustomZone(const Zone& zone, const CustomZone& custom, double clearOfX) {
    std::vector<TripLayout> byTrip(static_cast<size_t>(custom.tripCount));
    double cursor = clearOfX + kLineSpacing;
    for (size_t l = 0; l < custom.lines.size(); ++l) {
        // Laid once at the origin to learn its width, then again where it fits.
        const LaidLine probe = LayLine(zone, custom.lines[l], l, Pose{});
        const auto [lo, hi] = XRange(probe.track, probe.traffic);
        // A probe reaching from x = -400 to 1600, with the cursor at 3000, gives a start at 3400
        // and a line from 3000 to 5000. The next cursor is then 3000 + 2000 + 3000 = 8000. This
        // works because the second laying differs from the first only by a shift in x.
        const LaidLine laid = LayLine(zone, custom.lines[l], l, Pose{{cursor - lo, 0, 0}, 0});
        cursor += hi - lo + kLineSpacing;
        // Moves from driving order on the line to trip number, the order the callers index by.
        for (size_t i = 0; i < laid.trips.size(); ++i)
            byTrip[static_cast<size_t>(custom.lines[l].trips[i].trip)] = laid.trips[i];
    }
    return byTrip;
}

// The reference points into custom, which must outlive it. An unknown number throws.
const Level& TripLevel(const CustomZone& custom, int trip) {
    for (const CustomLine& line : custom.lines)
        for (const CustomTrip& t : line.trips)
            if (t.trip == trip) return t.level;
    throw SourceError("no custom trip " + std::to_string(trip));
}

double EastmostX(const std::vector<LevelLayout>& layouts) {
    // Starting at 0 means that no layouts, or only ones west of the origin, give 0.
    double east = 0;
    for (const LevelLayout& layout : layouts) east = std::max(east, XRange(layout.line, layout.traffic).second);
    return east;
}

// Expects one layout and one segment list for every trip number. The controller and traffic
// objects are found by their ids and must already be in the scene to be filled.
void AddCustomMode(Json& scene, const CustomZone& custom, const std::vector<TripLayout>& layouts,
                   const std::vector<std::vector<std::string>>& segmentAssets,
                   const std::vector<std::string>& locomotives, const std::vector<std::string>& coaches) {
    if (custom.tripCount == 0) return;
    Json& objects = scene["objects"];
    // Each line's track stands for the whole scene: its pieces are shared by consecutive trips.
    std::vector<std::vector<std::string>> pieceIds(custom.lines.size()), trafficIds(custom.lines.size());
    for (size_t l = 0; l < custom.lines.size(); ++l) {
        // Every trip holds the full track and loop of its line, so the first one serves for all.
        const TripLayout& any = layouts[static_cast<size_t>(custom.lines[l].trips.front().trip)];
        const std::string id = "custom_line_" + std::to_string(l + 1);
        // Fills pieceIds in piece order, so that the piece indexes kept in the layouts can pick
        // out ids below.
        Json track = TrackObjects(id + "_track", "Track", any.layout.line, pieceIds[l]);
        Json traffic = TrackObjects(id + "_traffic", "Traffic Track", any.layout.traffic, trafficIds[l]);
        objects.push_back(Json{
            {"id", id}, {"name", "Custom line " + std::to_string(l + 1)}, {"children", Json::array({track, traffic})}});
    }

    // These lists grow by one entry per trip, so entry 3 in each belongs to trip 3.
    Json roots = Json::array(), rootRefs = Json::array(), routes = Json::array(), trafficRoutes = Json::array();
    for (int trip = 0; trip < custom.tripCount; ++trip) {
        const TripLayout& laid = layouts[static_cast<size_t>(trip)];
        const Level& level = TripLevel(custom, trip);
        const LevelLayout& layout = laid.layout;
        const std::string id = TripId(trip);
        Json children = Json::array();
        Json boards = Json::array();
        // AlongLine turns metres from the trip's start into a distance on the whole line, where At
        // finds the pose.
        for (size_t i = 0; i < level.boards.size(); ++i)
            boards.push_back(BoardObject(id + "_board_" + std::to_string(i),
                                         layout.line.At(layout.AlongLine(level.boards[i].at)), level.boards[i].limit));
        children.push_back(Json{{"name", "Speed Boards"}, {"children", boards}});
        Json poles = Json::array();
        for (size_t i = 0; i < level.signals.size(); ++i)
            poles.push_back(
                PoleObject(id + "_pole_" + std::to_string(i), layout.line.At(layout.AlongLine(level.signals[i]))));
        children.push_back(Json{{"name", "Signal Poles"}, {"children", poles}});
        // Centred on the goal platform and as long as it: 260 m into the piece and 120 m in
        // length.
        children.push_back(Volume(id + "_goal", "Goal " + level.to,
                                  layout.line.At((layout.platformFrom + layout.platformTo) / 2),
                                  layout.platformTo - layout.platformFrom, "RoundComplete_sensor"));
        children.push_back(Volume(id + "_end", "End of line", layout.line.At(layout.endSensorAt), 4, "end_custommode"));
        Json segments = Json::array();
        for (const std::string& s : segmentAssets[static_cast<size_t>(trip)]) segments.push_back(Asset(s));
        roots.push_back(Json{{"id", id},
                             {"name", TripName(level, trip)},
                             {"active", false},
                             {"components", Json::array({Json{{"type", "levels_customMode"},
                                                              {"segments", segments},
                                                              {"loadingScreen", Ref("cab_display/Loadingscreen")}}})},
                             {"children", children}});
        rootRefs.push_back(Ref(id));
        const std::vector<std::string>& pieces = pieceIds[laid.line];
        // The last piece belongs to the route, hence the + 1: pieces 4 to 8 give five ids. The
        // next trip's route begins again with piece 8.
        routes.push_back(Route("Custom trip " + std::to_string(trip),
                               std::vector<std::string>(pieces.begin() + static_cast<long>(laid.firstPiece),
                                                        pieces.begin() + static_cast<long>(laid.lastPiece) + 1)));
        // Trips on one line list the same whole loop, repeated so that traffic routes can be
        // indexed by trip too.
        trafficRoutes.push_back(Route("Custom traffic " + std::to_string(trip), trafficIds[laid.line]));
    }

    Json locomotiveRefs = Json::array(), coachRefs = Json::array();
    for (const std::string& l : locomotives) locomotiveRefs.push_back(Asset(l));
    for (const std::string& c : coaches) coachRefs.push_back(Asset(c));
    // The controller's component list is replaced outright, while the traffic object keeps its
    // component and gains one field.
    for (Json& object : objects) {
        if (object.value("id", "") == "custom_mode")
            object["components"] = Json::array({Json{{"type", "CustomMode"},
                                                     {"_routes", routes},
                                                     {"customLevels", rootRefs},
                                                     {"Locomotives", locomotiveRefs},
                                                     {"coaches", coachRefs}}});
        if (object.value("id", "") == "traffic") object["components"][0]["_Customroutes"] = trafficRoutes;
    }
    // Added after the loop over objects, since growing the array inside it would invalidate the
    // iteration. The references made earlier go by id and do not depend on position.
    for (Json& root : roots) objects.push_back(std::move(root));
}

}  // namespace levelgen
