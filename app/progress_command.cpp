/*
 * Shows, reads, changes and resets the stored progress from the command line. AddProgressCommand
 * declares the subcommands, and each one's callback calls a method of a shared Command, whose
 * result becomes the exit code. Show and Get open the store for reading and fall back to the
 * defaults of the key tables, Set checks a value before it opens the store for writing, and Reset
 * moves the stored file aside. RunProgress offers the same commands for a given list of arguments
 * and streams.
 */
#include "app/progress_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <ostream>

#include "app/progress_limits.h"
#include "app/progress_values.h"
#include "game/progress/progress_keys.h"
#include "platform/stores/progress_store.h"
#include "platform/stores/stores.h"

namespace {

namespace fs = std::filesystem;
using platform::ProgressStore;

// A single instance is shared by all subcommands; each one declares only the options it uses, and
// the other fields keep their defaults.
struct Options {
    std::string dataDir;
    std::string key;
    std::string value;
    bool yes = false;
    bool force = false;  // set: store a value the game itself would never write
};

// Names the preference keys first, then the save keys, for the message about an unknown key.
std::string KnownKeys() {
    std::string list;
    for (const auto& key : progress::keys::AllPrefKeys) list += (list.empty() ? "" : ", ") + std::string(key.name);
    for (const auto& key : progress::keys::AllSaveKeys) list += ", " + std::string(key.name);
    return list;
}

using progress_values::FormatArray;
using progress_values::ParseArray;
using progress_values::ParseInt;

// Each public method is one subcommand and returns its exit code, 0 or 1. The private helpers that
// can fail print the error themselves, so on an empty result a caller only returns 1. The streams
// are held by reference and must outlive the object.
class Command {
public:
    Command(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    // Lists the keys from the game's tables rather than from the store, so a key that was never
    // stored still appears, marked as a default.
    int Show(const Options& options) {
        const std::optional<fs::path> dir = DataDir(options);
        if (!dir) return 1;
        // With an error code, exists does not throw; a folder that cannot be examined counts as
        // one without a store.
        std::error_code ec;
        std::unique_ptr<ProgressStore> store;
        // Looking must not create anything: with no file yet, every key shows its default.
        if (fs::exists(*dir / ProgressStore::kFileName, ec)) {
            store = OpenToRead(*dir);
            if (!store) return 1;
            out_ << "Progress store: " << store->file().string() << "\n";
        } else {
            out_ << "Progress store: " << (*dir / ProgressStore::kFileName).string()
                 << " (not created yet: every key has its default)\n";
        }

        out_ << "Preferences:\n";
        for (const auto& key : progress::keys::AllPrefKeys) {
            // Empty both when there is no store and when the store lacks the key; either way the
            // default is printed.
            const std::optional<int> stored = store ? store->GetInt(key.name) : std::nullopt;
            out_ << "  " << Padded(key.name) << (stored ? std::to_string(*stored) : std::to_string(key.defaultValue))
                 << (stored ? "" : " (default)") << "\n";
        }
        out_ << "Saves:\n";
        for (const auto& key : progress::keys::AllSaveKeys) {
            const auto stored = store ? store->LoadArray(key.name) : std::nullopt;
            out_ << "  " << Padded(key.name) << (stored ? FormatArray(*stored) : FormatArray(key.Default()))
                 << (stored ? "" : " (default)") << "\n";
        }
        if (store) ShowUnknown(*store);
        return 0;
    }

    // Prints the bare value, without marking a default. The key is looked up before the data
    // folder, so an unknown key is reported without opening anything.
    int Get(const Options& options) {
        const progress::PrefKey* pref = progress::FindPrefKey(options.key);
        const progress::SaveKey* save = progress::FindSaveKey(options.key);
        if (!pref && !save) return UnknownKey(options.key);
        const std::optional<fs::path> dir = DataDir(options);
        if (!dir) return 1;
        std::error_code ec;
        std::unique_ptr<ProgressStore> store;
        if (fs::exists(*dir / ProgressStore::kFileName, ec)) {
            store = OpenToRead(*dir);
            if (!store) return 1;
        }
        if (pref) {
            const std::optional<int> stored = store ? store->GetInt(pref->name) : std::nullopt;
            out_ << stored.value_or(pref->defaultValue) << "\n";
        } else {
            const auto stored = store ? store->LoadArray(save->name) : std::nullopt;
            out_ << FormatArray(stored.value_or(save->Default())) << "\n";
        }
        return 0;
    }

    // Checks key, syntax and limits before it resolves the folder and opens the store, so a
    // refused value never reaches the disk.
    int Set(const Options& options) {
        const progress::PrefKey* pref = progress::FindPrefKey(options.key);
        const progress::SaveKey* save = progress::FindSaveKey(options.key);
        if (!pref && !save) return UnknownKey(options.key);
        std::optional<int> number;
        std::optional<std::vector<int>> array;
        // A preference key fills number and a save key fills array. The lines below tell the two
        // cases apart by whether number is set; number may well hold 0, as the test is on the
        // optional and not on its value.
        if (pref && !(number = ParseInt(options.value)))
            return Error("\"" + options.value + "\" is not a 32-bit integer, as \"" + options.key + "\" needs");
        if (save && !(array = ParseArray(options.value)))
            return Error("\"" + options.value + "\" is not a list of 32-bit integers such as 1,0,0, as \"" +
                         options.key + "\" needs");
        // --force skips only the limits. A text that does not parse has already been turned down
        // above.
        if (!options.force) {
            const std::string refused =
                number ? progress_limits::CheckInt(*pref, *number) : progress_limits::CheckArray(*save, *array);
            if (!refused.empty())
                return Error("\"" + options.value + "\" is refused: " + refused +
                             " (--force stores it anyway, for testing)");
        }

        const std::optional<fs::path> dir = DataDir(options);
        if (!dir) return 1;
        std::unique_ptr<ProgressStore> store = OpenStore(*dir);
        if (!store) return 1;
        const bool written = number ? store->SetInt(pref->name, *number) : store->SaveArray(save->name, *array);
        if (!written) return Error("could not write \"" + options.key + "\" to " + store->file().string());
        out_ << options.key << " = " << (number ? std::to_string(*number) : FormatArray(*array)) << "\n";
        return 0;
    }

    // Without --yes this changes nothing and returns 1. Having nothing to reset is a success.
    int Reset(const Options& options) {
        if (!options.yes)
            return Error(
                "reset moves the stored progress aside and the game starts afresh; run it again with "
                "--yes to do so");
        const std::optional<fs::path> dir = DataDir(options);
        if (!dir) return 1;
        std::error_code ec;
        if (!fs::exists(*dir / ProgressStore::kFileName, ec)) {
            out_ << "No progress is stored in " << dir->string() << ": nothing to reset.\n";
            return 0;
        }
        // A message means that the move failed; otherwise file names the place where the progress
        // now lies.
        const ProgressStore::MovedAside moved = ProgressStore::MoveAside(*dir, "reset");
        if (!moved.message.empty()) return Error(moved.message);
        out_ << "Progress moved aside to " << moved.file.string() << "; the game starts afresh.\n";
        return 0;
    }

private:
    // Pads to 20 columns but keeps at least two blanks after a long name: 5 letters give 20
    // columns, 19 letters give 21.
    static std::string Padded(std::string_view name) {
        std::string text(name);
        text.resize(std::max<std::size_t>(text.size() + 2, 20), ' ');
        return text;
    }

    // Gathers the lines first, so that the heading appears only if there is something to put under
    // it.
    void ShowUnknown(ProgressStore& store) {
        std::vector<std::string> lines;
        for (const auto& [key, value] : store.AllInts())
            if (!progress::FindPrefKey(key)) lines.push_back("  " + Padded(key) + std::to_string(value));
        for (const auto& [key, values] : store.AllArrays())
            if (!progress::FindSaveKey(key))
                lines.push_back("  " + Padded(key) + FormatArray(std::vector<int>(values.begin(), values.end())));
        if (lines.empty()) return;
        out_ << "Stored keys that the game does not use:\n";
        for (const auto& line : lines) out_ << line << "\n";
    }

    // An empty --data-dir counts as not given and leaves the choice to ResolveDataDir. On failure
    // the error has been printed by the time nullopt is returned.
    std::optional<fs::path> DataDir(const Options& options) {
        const platform::DataDir dataDir =
            platform::ResolveDataDir(options.dataDir.empty() ? std::nullopt : std::optional<fs::path>(options.dataDir));
        if (!dataDir.message.empty()) {
            Error(dataDir.message + "; give one with --data-dir");
            return std::nullopt;
        }
        return dataDir.dir;
    }

    // Opens the store for writing, for Set. Returns null after printing the reason.
    std::unique_ptr<ProgressStore> OpenStore(const fs::path& dir) {
        ProgressStore::Opened opened = ProgressStore::Open(dir);
        if (!opened.store) Error(opened.message);
        // A member of a local object is not moved implicitly on return, and a unique_ptr cannot be
        // copied, so the move must be written out.
        return std::move(opened.store);
    }

    // Looking takes no lock and writes nothing: it works on a read-only folder and while the game
    // runs.
    std::unique_ptr<ProgressStore> OpenToRead(const fs::path& dir) {
        ProgressStore::Opened opened = ProgressStore::OpenForReading(dir);
        if (!opened.store) Error(opened.message);
        return std::move(opened.store);
    }

    int UnknownKey(const std::string& key) {
        return Error("unknown key \"" + key + "\"; the keys are: " + KnownKeys());
    }

    // Returns 1 so that a caller can report and leave in one statement.
    int Error(const std::string& message) {
        err_ << "railduty progress: " << message << "\n";
        return 1;
    }

    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace

// The callbacks run after this function has returned, so they hold shared pointers to options and
// command, which keep both alive. exitCode and the two streams are only referenced and must
// outlive the parsing of root.
CLI::App* AddProgressCommand(CLI::App& root, int& exitCode, std::ostream& out, std::ostream& err) {
    auto options = std::make_shared<Options>();
    auto command = std::make_shared<Command>(out, err);

    CLI::App* progress = root.add_subcommand("progress", "Show or change the stored progress");
    progress->require_subcommand(1);
    // Capturing by reference is fine here, as the lambda is called only within this function. Each
    // subcommand gets its own option, and all of them write to the same field.
    const auto addDataDir = [&](CLI::App* sub) {
        sub->add_option("--data-dir", options->dataDir,
                        "Directory of the progress store (default: $RAILDUTY_DATA_DIR, else "
                        "$XDG_DATA_HOME/railduty)")
            ->type_name("DIR");
    };

    CLI::App* show = progress->add_subcommand("show", "List every key with its value; defaults are marked");
    addDataDir(show);
    show->callback([=, &exitCode] { exitCode = command->Show(*options); });

    CLI::App* get = progress->add_subcommand("get", "Print the value of one key");
    get->add_option("KEY", options->key, "A progress key")->required();
    addDataDir(get);
    get->callback([=, &exitCode] { exitCode = command->Get(*options); });

    CLI::App* set = progress->add_subcommand("set", "Store a value under one key");
    set->add_option("KEY", options->key, "A progress key")->required();
    set->add_option("VALUE", options->value, "An integer, or for an array key a list such as 1,0,0")->required();
    set->add_flag("--force", options->force,
                  "Store a value the game itself never writes (a negative count, an array of another length)");
    addDataDir(set);
    set->callback([=, &exitCode] { exitCode = command->Set(*options); });

    CLI::App* reset = progress->add_subcommand("reset", "Move the stored progress aside (nothing is deleted)");
    reset->add_flag("--yes", options->yes, "Confirm the reset");
    addDataDir(reset);
    reset->callback([=, &exitCode] { exitCode = command->Reset(*options); });
    return progress;
}

// Runs the subcommand without main. The arguments start after the word progress, which is put in
// front here: get KEY becomes progress get KEY, and reversed KEY get progress. The callback runs
// inside parse, so exitCode is set by the time parse returns.
int RunProgress(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App root{"railduty"};
    root.require_subcommand(1);
    int exitCode = 0;
    AddProgressCommand(root, exitCode, out, err);
    std::vector<std::string> argv{"progress"};
    argv.insert(argv.end(), args.begin(), args.end());
    // CLI11 takes its arguments last first.
    std::reverse(argv.begin(), argv.end());
    try {
        root.parse(argv);
    } catch (const CLI::ParseError& e) {
        // Requests for help arrive as exceptions too; exit prints the fitting text to the given
        // streams and returns 0 for help and another code for errors.
        return root.exit(e, out, err);
    }
    return exitCode;
}
