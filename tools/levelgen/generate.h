#pragma once
// Everything the generator makes from content/levels/: file path (relative to content/) -> text.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace levelgen {

using GeneratedFiles = std::map<std::string, std::string>;

// Reads content/levels/zones.json and the zone sources it names; throws SourceError on bad source.
GeneratedFiles Generate(const std::filesystem::path& contentDir);

// Folders (relative to content/) that hold generated files only: a file there that the generator
// did not write is left over from an earlier source.
std::vector<std::string> GeneratedFolders(const std::filesystem::path& contentDir);

// Writes the files under `outDir` and removes left-overs from the generated folders.
void Write(const GeneratedFiles& files, const std::filesystem::path& contentDir, const std::filesystem::path& outDir);

}  // namespace levelgen
