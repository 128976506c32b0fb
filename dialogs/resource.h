// Resource numbers of the dialog templates, their controls and the tool's icon.
// Plain #defines, since the resource compiler reads this file too.
#pragma once

// Templates and icon
#define IDD_MAIN                100
#define IDD_SOUND_VIDEO         103
#define IDD_INPUT_DEVICES       113
#define IDD_ADVANCED_MOUSE      122
#define IDD_SELECT_KEY          135
#define IDD_SELECT_FUNCTION     136
#define IDI_SETUP               1000

// Main dialog (100)
#define IDC_SAVE_CONFIGURATION  1
#define IDC_EXIT                2
#define IDC_SAVE_AND_RUN        3
#define IDC_MUSIC_SOUND_VIDEO   101
#define IDC_INPUT_DEVICES       102

// Music, Sound and Video dialog (103); "Close" is 1
#define IDC_MUSIC_ENABLED       104
#define IDC_MUSIC_DEVICE        105
#define IDC_SOUND_ENABLED       106
#define IDC_VOICES              107
#define IDC_8BIT                108
#define IDC_16BIT               109
#define IDC_SAMPLE_RATE         110
#define IDC_RESOLUTION          111
#define IDC_FULLSCREEN          112
#define IDC_RENDERER_LABEL      100
#define IDC_RENDERER            140

// Input Devices dialog (113); "Close" is 1
#define IDC_INPUT_DEVICES_LABEL 100
#define IDC_CONTROLLER_TYPE     114
#define IDC_KEY_LIST            116
#define IDC_SELECT_PRIMARY      117
#define IDC_SELECT_SECONDARY    118
#define IDC_MOUSE_LIST          119
#define IDC_SELECT_MOUSE        120
#define IDC_ADVANCED            121

// Advanced Mouse Options dialog (122); "Close" is 1
#define IDC_X_SCALE             123
#define IDC_X_SCALE_LABEL       124
#define IDC_Y_SCALE             125
#define IDC_Y_SCALE_LABEL       126
#define IDC_MOMENTARY           127
#define IDC_TOGGLE              128
#define IDC_ANALOG_X            129
#define IDC_ANALOG_Y            130
#define IDC_DIGITAL_UP          131
#define IDC_DIGITAL_LEFT        132
#define IDC_DIGITAL_RIGHT       133
#define IDC_DIGITAL_DOWN        134

// Select Key (135) and Select Function (136) dialogs; "&Set" is 1, "&Cancel" is 2
#define IDC_SELECT_TARGET       137
#define IDC_SELECT_LIST         138
#define IDC_SELECT_NONE         139
