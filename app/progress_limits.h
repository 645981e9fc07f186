#pragma once
#include <string>
#include <vector>

#include "game/progress/progress_keys.h"

// What the game itself can ever store under each key, so that `railduty progress set` refuses a
// value that would only break play later (a negative cash, an unlock array of the wrong length).
// Each check returns an empty string for a value the game could have written, else a sentence
// saying what is allowed.
namespace progress_limits {

std::string CheckInt(const progress::PrefKey& key, int value);
std::string CheckArray(const progress::SaveKey& key, const std::vector<int>& values);

}  // namespace progress_limits
