#pragma once
// The compact description of a zone's career levels, as written in content/levels/<zone>.json, and
// its reader. Distances along a level are metres from the train's start position.
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace levelgen {

// A fault in a level source; the message names the zone, the level and what is wrong.
class SourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A source or template file read whole; one that cannot be read is a SourceError naming it.
std::string ReadSourceText(const std::filesystem::path& file);

// The same, parsed as JSON (`nlohmann::ordered_json` where the order of keys matters); a parse
// error is a SourceError naming the file.
template <class JsonType = nlohmann::json>
JsonType ReadSourceJson(const std::filesystem::path& file) {
    const std::string text = ReadSourceText(file);
    try {
        return JsonType::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw SourceError(file.string() + ": " + e.what());
    }
}

struct Leg {
    enum class Kind { Straight, Curve };
    Kind kind = Kind::Straight;
    double length = 0;  // straight: metres
    double radius = 0;  // curve: metres
    double angle = 0;   // curve: degrees, positive to the right
    double grade = 0;   // percent, positive uphill
};

struct Board {
    double at = 0;
    int limit = 0;
};

struct Level {
    std::string from, to;
    std::string track;  // the legs as written, which also tells two routes apart
    std::vector<Leg> legs;
    std::vector<Board> boards;
    std::vector<double> signals, bridges, crossings;
    std::string style = "open";
    double platform = 120;  // goal platform and goal volume length
    double approach = 150;  // straight track before the goal platform
};

struct Profile {
    std::string name, file;
    double maxSpeed = 0, acceleration = 0, braking = 0;
    std::vector<std::string> wagons;  // template paths under content/
};

struct Look {
    std::map<std::string, std::string> colours;
    std::string tree;  // "palm", "round" or "conifer"
    const std::string& Colour(const std::string& key) const { return colours.at(key); }
};

struct Zone {
    std::string name;
    int scene = 0;
    int levelCount = 0;
    Look look;
    std::vector<Profile> profiles;
    std::vector<Level> levels;
};

// "s400^1.5" (straight, grade), "r600:30" (right curve: radius, angle), "l300:45^-1".
std::vector<Leg> ParseTrack(const std::string& text);

// Reads one level (or custom trip) of a source; `where` names it in errors.
Level ReadLevel(const nlohmann::json& source, const std::string& where);

// Reads one zone source and checks what can be checked without laying the track.
Zone ReadZone(const nlohmann::json& source);

const std::vector<std::string>& LookColourKeys();

}  // namespace levelgen
