#pragma once
#include <optional>
#include <string_view>

class DemoUI_v3;
class ILocomotive;

// The player's side of the driving display, and nothing more: the throttle and brake levers, the
// buttons wired to the panel's operations, and what the panel shows. Anything that drives through
// it could be done by a thumb on the screen.
class CabControls {
public:
    explicit CabControls(DemoUI_v3& display) : display_(display) {}

    void SetThrottle(float value);
    // The brake lever only moves while it accepts input (the automatic brakes disable it).
    void SetBrake(float value);
    bool BrakeLeverFree() const;
    // Presses the shown button wired to the display's `operation`; false when there is none, or
    // it does not accept a press.
    bool Press(std::string_view operation);

    // The number the limit sign shows, when it shows one.
    std::optional<int> LimitShown() const;
    bool WinPanelShown() const;
    bool FailPanelShown() const;
    bool LoadingPanelShown() const;
    int Gear() const;

    // The bound locomotive, to be read (speed, rates, engine state): never driven directly.
    const ILocomotive* Locomotive() const;

private:
    DemoUI_v3& display_;
};
