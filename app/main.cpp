#include <CLI/CLI.hpp>

#include "app/run_command.h"

int main(int argc, char** argv) {
    CLI::App app{"railduty: drive trains along curved track, past signals, into the station."};
    app.require_subcommand(0, 1);
    RunOptions run;
    CLI::App* runCommand = app.add_subcommand("run", "Run a scene headless for a number of frames");
    AddRunOptions(*runCommand, run);
    CLI11_PARSE(app, argc, argv);
    if (runCommand->parsed()) return RunHeadless(run);
    std::puts(app.help().c_str());
    return 0;
}
