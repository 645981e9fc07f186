/*
 * Turns the JSON source of a zone into checked Zone, Level and Profile values. ReadZone drives the
 * work: it reads look and profiles, then passes each level to ReadLevel, which parses the compact
 * strings for track, boards and distances. The first broken rule stops the reading with a
 * SourceError, in most cases naming the zone and level. Rules that need the laid-out line, such as
 * a board standing before the goal, are left to LayLevel.
 */
#include "tools/levelgen/level_source.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace levelgen {

// Binary mode keeps the bytes as they are, line endings included. An empty file gives an empty
// string, not an error.
std::string ReadSourceText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SourceError(file.string() + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

using nlohmann::json;

// Splits at runs of white space, so extra blanks do no harm and a blank text gives an empty list.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Accepts the word only when all of it is a number. `what` says in the error where the word stood.
double Number(const std::string& word, const std::string& what) {
    try {
        size_t used = 0;
        const double value = std::stod(word, &used);
        // stod stops at the first character it can't use: for "12m" it returns 12 with `used` at 2
        // of 3, which falls through to the error below. Words it can't read or hold make it throw
        // and end there too.
        if (used == word.size()) return value;
    } catch (const std::exception&) {}
    throw SourceError(what + ": \"" + word + "\" is not a number");
}

// A missing key means an empty list, since these features are optional.
std::vector<double> Distances(const json& level, const char* key, const std::string& where) {
    std::vector<double> out;
    if (!level.contains(key)) return out;
    for (const std::string& w : Words(level.at(key).get<std::string>())) out.push_back(Number(w, where + ": " + key));
    // Equal neighbours count as sorted, so the same distance may appear twice here; boards are
    // stricter.
    if (!std::is_sorted(out.begin(), out.end())) throw SourceError(where + ": " + key + " must be in running order");
    return out;
}

// Reads words such as "400:80 900:50", a distance and the limit that starts there. Whether a
// distance fits the level is checked later in LayLevel, once the length of the line is known.
std::vector<Board> Boards(const json& level, const std::string& where) {
    std::vector<Board> boards;
    if (!level.contains("boards")) return boards;
    // Because of this starting value, a first board of 50 is refused as a repeat.
    int inForce = 50;  // the signal system's limit when a scene starts
    for (const std::string& w : Words(level.at("boards").get<std::string>())) {
        const auto colon = w.find(':');
        if (colon == std::string::npos) throw SourceError(where + ": board \"" + w + "\" is not AT:LIMIT");
        Board b{Number(w.substr(0, colon), where + ": board"),
                static_cast<int>(Number(w.substr(colon + 1), where + ": board"))};
        // Two boards at the same distance are refused as well, as it would be unclear which limit
        // holds.
        if (!boards.empty() && b.at <= boards.back().at) throw SourceError(where + ": boards must be in running order");
        // A board that repeats the limit in force changes nothing, not even the display.
        if (b.limit == inForce)
            throw SourceError(where + ": the board at " + w.substr(0, colon) + " repeats the limit in force (" +
                              std::to_string(inForce) + ")");
        if (b.limit <= 0) throw SourceError(where + ": board limits must be positive");
        // The next board is compared with this one, so 80, 50, 80 is fine while 80, 80 is not.
        inForce = b.limit;
        boards.push_back(b);
    }
    return boards;
}

// All fields are required: a missing key or a wrong type makes the JSON library throw its own
// exception instead of a SourceError.
Profile ReadProfile(const json& p, const std::string& zone) {
    Profile profile;
    profile.name = p.at("name").get<std::string>();
    profile.file = p.at("file").get<std::string>();
    profile.maxSpeed = p.at("maxSpeed").get<double>();
    profile.acceleration = p.at("acceleration").get<double>();
    profile.braking = p.at("braking").get<double>();
    // The number of wagons decides the train's length in TrainLength. An empty list is accepted
    // and means a locomotive alone.
    for (const json& w : p.at("wagons")) profile.wagons.push_back(w.get<std::string>());
    // The readout is half the locomotive's speed value: below 160 an 80 board would never bind.
    if (profile.maxSpeed < 160)
        throw SourceError(zone + ": profile " + profile.name + ": maxSpeed below 160 leaves the 80 boards meaningless");
    return profile;
}

}  // namespace

// The colours each zone must define. ReadZone demands every key in this list, so adding one here
// makes it required in all zone sources. The list is built on first use and lives until the
// program ends, so the reference stays valid.
const std::vector<std::string>& LookColourKeys() {
    static const std::vector<std::string> keys = {"ground",    "platform",  "stationWall", "stationRoof",
                                                  "houseWall", "houseRoof", "foliage",     "trunk",
                                                  "fence",     "water",     "road",        "bridge"};
    return keys;
}

// Reads one leg per word. "s500" is a 500 m straight, "l300:45" a left curve of radius 300 through
// 45 degrees, and "r400:90^1.5" a right curve climbing at 1.5 %. Errors name the leg but not the
// level, which ReadLevel adds.
std::vector<Leg> ParseTrack(const std::string& text) {
    // Groups: 1 is the kind, 2 the length or radius, 3 the angle after the colon, 4 the grade
    // after the caret. Only the grade may carry a minus sign. Static, because building a regex is
    // costly.
    static const std::regex leg(R"(([slr])(\d+(?:\.\d+)?)(?::(\d+(?:\.\d+)?))?(?:\^(-?\d+(?:\.\d+)?))?)");
    std::vector<Leg> legs;
    for (const std::string& w : Words(text)) {
        std::smatch m;
        if (!std::regex_match(w, m, leg))
            throw SourceError("track leg \"" + w + "\" is not sLENGTH, rRADIUS:ANGLE or lRADIUS:ANGLE");
        Leg l;
        const bool curve = m[1] != "s";
        // Catches both mistakes at once: "s200:30" has an angle it can't use, and "r400" lacks
        // one.
        if (curve != m[3].matched)
            throw SourceError("track leg \"" + w + "\": only curves take :ANGLE, and they need it");
        l.kind = curve ? Leg::Kind::Curve : Leg::Kind::Straight;
        if (curve) {
            l.radius = std::stod(m[2]);
            // Left turns are stored as negative angles, so "l300:45" becomes -45; the sign is the
            // only trace of the direction.
            l.angle = std::stod(m[3]) * (m[1] == "l" ? -1.0 : 1.0);
            if (l.radius < 150) throw SourceError("track leg \"" + w + "\": radius below 150 m");
            if (std::abs(l.angle) > 180 || l.angle == 0)
                throw SourceError("track leg \"" + w + "\": angle must be 1 to 180");
        } else {
            l.length = std::stod(m[2]);
            if (l.length < 20) throw SourceError("track leg \"" + w + "\": straight shorter than 20 m");
        }
        // No caret means level track. The limit holds for climbs and falls alike.
        l.grade = m[4].matched ? std::stod(m[4]) : 0.0;
        if (std::abs(l.grade) > 3) throw SourceError("track leg \"" + w + "\": grade beyond 3 %");
        legs.push_back(l);
    }
    // Reached with an empty list when the text is blank, as the loop then never runs.
    if (legs.empty()) throw SourceError("a level needs track");
    return legs;
}

// The ends and the track are required. Lists that are left out stay empty, and style, platform and
// approach keep the defaults that Level starts with.
Level ReadLevel(const json& l, const std::string& where) {
    Level level;
    level.from = l.at("from").get<std::string>();
    level.to = l.at("to").get<std::string>();
    level.track = l.at("track").get<std::string>();
    // ParseTrack knows only the text it was given, so its error is thrown again with the level's
    // name in front.
    try {
        level.legs = ParseTrack(level.track);
    } catch (const SourceError& e) {
        throw SourceError(where + ": " + e.what());
    }
    level.boards = Boards(l, where);
    level.signals = Distances(l, "signals", where);
    level.bridges = Distances(l, "bridges", where);
    level.crossings = Distances(l, "crossings", where);
    // The member's current value serves as the fallback, which keeps the default in one place, the
    // Level type.
    level.style = l.value("style", level.style);
    if (level.style != "open" && level.style != "forest" && level.style != "village" && level.style != "town")
        throw SourceError(where + ": style must be open, forest, village or town");
    level.platform = l.value("platform", level.platform);
    level.approach = l.value("approach", level.approach);
    // A goal is won by stopping with any part of the train inside: shorter is a lottery.
    if (level.platform < 40) throw SourceError(where + ": the goal platform must be at least 40 m");
    if (level.approach < 50) throw SourceError(where + ": the goal approach must be at least 50 m");
    return level;
}

// Works through one zone from top to bottom and throws at the first fault, so a caller gets a
// complete zone or none.
Zone ReadZone(const json& source) {
    Zone zone;
    zone.name = source.at("zone").get<std::string>();
    zone.scene = source.at("scene").get<int>();
    zone.levelCount = source.at("levelCount").get<int>();
    const json& look = source.at("look");
    zone.look.tree = look.at("tree").get<std::string>();
    if (zone.look.tree != "palm" && zone.look.tree != "round" && zone.look.tree != "conifer")
        throw SourceError(zone.name + ": look.tree must be palm, round or conifer");
    // Walks the list of required keys rather than the source, so a missing colour is reported by
    // name and extra keys are ignored.
    for (const std::string& key : LookColourKeys()) {
        if (!look.contains(key)) throw SourceError(zone.name + ": look." + key + " is missing");
        zone.look.colours[key] = look.at(key).get<std::string>();
    }
    for (const json& p : source.at("profiles")) zone.profiles.push_back(ReadProfile(p, zone.name));
    if (zone.profiles.size() < 2) throw SourceError(zone.name + ": a gameplay scene needs at least two train profiles");

    // Holds the track texts seen so far. They are compared letter by letter: "s500" and "s500.0"
    // count as different routes.
    std::set<std::string> routes;
    for (const json& l : source.at("levels")) {
        // The level is not yet in the list, so size() + 1 is its number counted from 1.
        const std::string where = zone.name + " level " + std::to_string(zone.levels.size() + 1);
        Level level = ReadLevel(l, where);
        // insert copies the text, which leaves the level whole for the move that follows.
        if (!routes.insert(level.track).second) throw SourceError(where + ": the same route as an earlier level");
        zone.levels.push_back(std::move(level));
    }
    // The count is stated separately in the source, so a level dropped or added by accident shows
    // up here.
    if (static_cast<int>(zone.levels.size()) != zone.levelCount)
        throw SourceError(zone.name + ": " + std::to_string(zone.levels.size()) + " levels, the zone has " +
                          std::to_string(zone.levelCount));
    return zone;
}

}  // namespace levelgen
