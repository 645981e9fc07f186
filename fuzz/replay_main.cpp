// Runs a fuzz target once over every file given, and every file of the folders given: its
// findings and its seeds. Exit status 0 when every input went through; a fault aborts the
// program, which fails the test.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        std::vector<fs::path> files;
        if (fs::is_regular_file(argv[i], error)) files.push_back(argv[i]);
        if (fs::is_directory(argv[i], error))  // a target may have no findings yet
            for (const auto& entry : fs::directory_iterator(argv[i]))
                if (entry.is_regular_file()) files.push_back(entry.path());
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++inputs;
        }
    }
    if (inputs == 0) {
        std::fputs("no inputs found in the folders given\n", stderr);
        return 1;
    }
    std::printf("%d inputs replayed\n", inputs);
    return 0;
}
