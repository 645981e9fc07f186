/*
 * Declares the command line of the program, parses it and turns the chosen subcommand into the
 * exit code of the process. The option structs and exit codes are locals of main, since the
 * commands hold references to them that are filled in while parsing. The progress and map commands
 * do their work in callbacks during the parse, so only their exit codes are returned afterwards,
 * while a headless run starts after it.
 */
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/map/map_command.h"
#include "app/progress_command.h"
#include "app/run_command.h"
#include "app/verify/verify_command.h"
#if RAILDUTY_HAS_DESKTOP
#include "app/desktop/desktop_command.h"
#endif

int main(int argc, char** argv) {
    CLI::App app{"railduty: drive trains along curved track, past signals, into the station."};
    app.require_subcommand(0, 1);
    // Every option of every command shows its default in --help (subcommands take this over).
    app.option_defaults()->always_capture_default();

#if RAILDUTY_HAS_DESKTOP
    desktop::DesktopOptions desktopOptions;
    desktop::AddDesktopOptions(app, desktopOptions);
    app.footer("Without a subcommand, railduty opens the game in a window (F1 in the game lists its keys).\n");
#endif

    RunOptions run;
    CLI::App* runCommand = app.add_subcommand("run", "Run a scene headless for a number of frames");
    AddRunOptions(*runCommand, run);

    int progressExit = 0;
    CLI::App* progressCommand = AddProgressCommand(app, progressExit, std::cout, std::cerr);

    VerifyOptions verify;
    int verifyExit = 0;
    CLI::App* verifyCommand = AddVerifyCommand(app, verify, verifyExit, std::cout, std::cerr);

    MapOptions map;
    int mapExit = 0;
    CLI::App* mapCommand = AddMapCommand(app, map, mapExit, std::cerr);

    // On a bad command line, or for --help, this macro prints the text and returns from main by
    // itself.
    CLI11_PARSE(app, argc, argv);
    if (runCommand->parsed()) return RunHeadless(run);
    if (progressCommand->parsed()) return progressExit;
    if (verifyCommand->parsed()) return verifyExit;
    if (mapCommand->parsed()) return mapExit;
#if RAILDUTY_HAS_DESKTOP
    return desktop::RunDesktop(desktopOptions);
#else
    std::cout << "This railduty was built without its desktop front end (RAILDUTY_BUILD_FRONTEND=OFF): "
                 "play a scene headless with `railduty run SCENE_FILE`.\n\n"
              << app.help();
    return 0;
#endif
}
