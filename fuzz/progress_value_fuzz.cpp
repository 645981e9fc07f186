// The values `railduty progress set` parses: whatever is accepted reads back the same once
// written out.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/progress_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const std::optional<int> number = progress_values::ParseInt(text))
        if (progress_values::ParseInt(std::to_string(*number)) != number) std::abort();
    if (const std::optional<std::vector<int>> array = progress_values::ParseArray(text))
        if (progress_values::ParseArray(progress_values::FormatArray(*array)) != array) std::abort();
    return 0;
}
