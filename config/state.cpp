// The one configuration state of the run, the selection states of the two selection dialogs,
// and the built-in bindings.
#include "config/config.h"

ConfigState Config;

int32_t SelectedFunction = 0;
int32_t SelectingSecondary = 0;
uint32_t MouseTargetKind = 0;
int32_t MouseTargetIndex = 0;
int32_t MouseTargetClicked = 0;

// Built-in keys, taken as the table writes them (so "KPad6" stays "KPad6").
static void SetDefaultKeys(ConfigState& state)
{
    for (int function = 0; function < GameFunctionCount; ++function) {
        state.KeyAssignments[function].primary = DefaultKeyTable[function].primary;
        state.KeyAssignments[function].secondary = DefaultKeyTable[function].secondary;
    }
}

// Built-in single and double-click bindings of the six mouse buttons.
static void SetDefaultMouseButtons(ConfigState& state)
{
    for (int button = 0; button < MouseButtonCount; ++button) {
        state.MouseButtonAssignments[button].single = DefaultMouseButtons[button];
        state.MouseButtonAssignments[button].clicked = DefaultMouseButtonsClicked[button];
    }
}

// Built-in analog functions (by name, turned into rows) and digital directions of the mouse.
static void SetDefaultMouseAxes(ConfigState& state)
{
    for (int axis = 0; axis < MouseAxisCount; ++axis)
        state.MouseAnalogAxes[axis] = FindAnalogAxis(DefaultMouseAnalogAxes[axis]);
    for (int direction = 0; direction < MouseDirectionCount; ++direction)
        state.MouseDigitalAxes[direction] = DefaultMouseDigitalAxes[direction];
}

// Every built-in binding into the state.
static void PutDefaultBindings(ConfigState& state)
{
    SetDefaultKeys(state);
    SetDefaultMouseButtons(state);
    SetDefaultMouseAxes(state);
}

void SetDefaultBindings()
{
    PutDefaultBindings(Config);
}

ConfigState BuiltInConfig()
{
    ConfigState state;
    PutDefaultBindings(state);
    return state;
}
