#include <iostream>

#include <CLI/CLI.hpp>

#include "app/progress_command.h"
#include "app/run_command.h"

int main(int argc, char** argv) {
    CLI::App app{"railduty: drive trains along curved track, past signals, into the station."};
    app.require_subcommand(0, 1);

    RunOptions run;
    CLI::App* runCommand = app.add_subcommand("run", "Run a scene headless for a number of frames");
    AddRunOptions(*runCommand, run);

    int progressExit = 0;
    CLI::App* progressCommand = AddProgressCommand(app, progressExit, std::cout, std::cerr);

    CLI11_PARSE(app, argc, argv);
    if (runCommand->parsed()) return RunHeadless(run);
    if (progressCommand->parsed()) return progressExit;
    std::cout << app.help();
    return 0;
}
