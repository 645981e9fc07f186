#pragma once
#include "app/desktop/ui_layout.h"

namespace desktop {

// Marks the buttons of the layout that work an on/off switch of the cab (engine, lights, cab
// light, bell, wipers, marker lights, emergency brake) with whether that switch is on now, read
// from the train the driving display is bound to. Content gives these buttons no image of their
// own for either state, so the painter lights a lamp on them.
void MarkCabSwitches(UiLayout& layout);

// Where a switch's lamp sits on its button: a small square in the top right corner.
WindowRect SwitchLampOf(const WindowRect& button);

}  // namespace desktop
