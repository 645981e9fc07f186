#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

// `railduty progress show|get|set|reset`: looks at and edits the stored progress from outside the
// game. Every subcommand takes --data-dir; without it the game's own data directory is used.
//
// Adds the command to `root`. After root.parse(), `exitCode` holds the outcome of the subcommand
// that ran (0 success, 1 an error that was printed to `err`). `out` and `err` must outlive the
// parse.
CLI::App* AddProgressCommand(CLI::App& root, int& exitCode, std::ostream& out, std::ostream& err);

// Parses and runs one command line given after "progress" (e.g. {"get", "gems"}); returns its exit
// code, including CLI11's for a usage error.
int RunProgress(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
