#pragma once
// A level laid out on the ground (main line, goal, end of line, traffic loop) and the scene objects
// that play it: the level root with its track, boards, poles and sensors, and the zone's scene.
#include <string>
#include <vector>

#include "tools/levelgen/json_out.h"
#include "tools/levelgen/level_source.h"
#include "tools/levelgen/track_layout.h"

namespace levelgen {

// The train starts at this share of the first piece, the controller's default; the first piece is
// long enough to hold the longest train behind that point and leave room to reverse.
constexpr double kStartPieceLength = 320;
constexpr double kStartShare = 0.6;
constexpr double kRunOff = 90;         // track past the goal platform, to the buffer stop
constexpr double kEndSensorBack = 35;  // end-of-line volume this far before the buffer stop
constexpr double kTrafficClearance = 30;

struct LevelLayout {
    TrackLine line;
    double startAt = 0;  // distance of the start position along the line
    double platformFrom = 0, platformTo = 0;
    double endSensorAt = 0;
    TrackLine traffic;  // a closed loop beside the line
    double AlongLine(double fromStart) const { return startAt + fromStart; }
};

std::string LevelId(int index);                        // "level_01"
std::string LevelName(const Level& level, int index);  // "Level 1: A - B"

// Lays the level and checks the rules the rail kit imposes; `where` names it in errors.
LevelLayout LayLevel(const Zone& zone, const Level& level, const std::string& where);

Json ZoneScene(const Zone& zone, const std::vector<LevelLayout>& layouts,
               const std::vector<std::vector<std::string>>& segmentAssets,
               const std::vector<std::string>& profileAssets, const std::string& displayAsset);

double TrainLength(const Profile& profile);

// The pieces of the scene, shared by career levels and custom trips.
TrackLine TrafficLoop(Pose start);
// A traffic loop beside the line's start, clear of the line.
TrackLine PlaceTraffic(const TrackLine& line, const std::string& where);
Json SplineObject(const std::string& id, const Piece& piece);
Json Route(const std::string& name, const std::vector<std::string>& pieceIds);
Json TrackObjects(const std::string& id, const std::string& name, const TrackLine& line, std::vector<std::string>& ids);
Json BoardObject(const std::string& id, const Pose& at, int limit);
Json Lamp(const std::string& id, const std::string& name, double y, const std::string& colour, bool lit);
Json PoleObject(const std::string& id, const Pose& at);
Json Volume(const std::string& id, const std::string& name, const Pose& centre, double length, const char* sensor);

}  // namespace levelgen
