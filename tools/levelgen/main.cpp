// railduty-levelgen: writes the gameplay scenes, their segments, the passenger-duty train profiles
// and the scene table from the level sources in content/levels/.
#include <iostream>

#include <CLI/CLI.hpp>

#include "tools/levelgen/generate.h"
#include "tools/levelgen/level_source.h"

int main(int argc, char** argv) {
    CLI::App app{"railduty-levelgen: build the career scenes from content/levels/"};
    std::string content = "content";
    std::string out;
    app.add_option("--content", content, "the content folder to read the level sources from")
        ->check(CLI::ExistingDirectory);
    app.add_option("--out", out, "where to write (default: the content folder itself)");
    CLI11_PARSE(app, argc, argv);
    try {
        const levelgen::GeneratedFiles files = levelgen::Generate(content);
        levelgen::Write(files, content, out.empty() ? content : out);
        std::cout << files.size() << " files written\n";
    } catch (const levelgen::SourceError& e) {
        std::cerr << "railduty-levelgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
