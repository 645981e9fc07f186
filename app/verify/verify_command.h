#pragma once
#include <iosfwd>
#include <optional>
#include <string>

namespace CLI {
class App;
}

struct VerifyOptions {
    std::string zone;  // empty: every zone
    std::optional<int> level;
    std::optional<int> route;  // custom: only this journey of the zone's catalogue
    std::string mission;       // missions: only this one (the mission menu's name)
    std::string report;        // JSON file of every run
    int jobs = 0;              // runs at once; 0: one per core
    double frameTime = 1.0 / 60.0;
    double timeLimit = 900.0;
};

// `railduty verify career`: adds the command; `exitCode` receives its outcome once it has run.
CLI::App* AddVerifyCommand(CLI::App& app, VerifyOptions& options, int& exitCode, std::ostream& out, std::ostream& err);

// Plays every planned career run, in parallel child processes (each its own runtime, store and
// random source), prints one line per run in level order and the summary. 0 only when every run
// is won.
int VerifyCareer(const VerifyOptions& options, std::ostream& out, std::ostream& err);

// `railduty verify custom`: every journey of every zone's route catalogue from its hand-over keys,
// with the longest train and with each locomotive and coach set in turn; 0 only when all are won.
int VerifyCustom(const VerifyOptions& options, std::ostream& out, std::ostream& err);

// `railduty verify menus`: the shipped menus walked headless by pressing their buttons, from the
// home menu into play and back; 0 only when every path ends where it should.
int VerifyMenus(const VerifyOptions& options, std::ostream& out, std::ostream& err);

// `railduty verify missions`: every mission of the mission menu from its hand-over keys, driven by
// the plan beside it; 0 only when all are won (and the race played waiting is lost).
int VerifyMissions(const VerifyOptions& options, std::ostream& out, std::ostream& err);
