#pragma once
#include <optional>
#include <string_view>

class DemoUI_v3;

// The cab's on/off switches as the driving display's buttons work them: for the display operation
// a button calls, whether that switch of the bound train is on now. Nothing for an operation that
// is no switch (the horn, a camera) or when the display has nothing bound to ask.
std::optional<bool> CabSwitchOn(const DemoUI_v3& display, std::string_view operation);
