// A stand-in for the dialog services that records what the setup dialog asks
// of them and keeps each button's check as a Win32 button control would.
// Linked, in place of a real dialog backend, into the dialog procedure tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/win32.h"

struct RecordedMessageBox {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

struct RecordedColourChoice {
    CHOOSECOLORA record;                   // as the caller filled it
    std::vector<COLORREF> custom_colours;  // the table's 16 entries on entry
};

struct DialogRecording {
    std::map<int, bool> checked;  // by control id; missing means unchecked
    std::vector<RecordedMessageBox> message_boxes;
    std::vector<RecordedColourChoice> colour_choices;
    std::vector<HWND> ended;  // EndDialog calls
    int invalidates;
    int updates;
    // What the next ChooseColorA does: answer 1 with this colour, or 0.
    bool choose_confirms;
    COLORREF chosen_colour;
};

extern DialogRecording recording;

void reset_recording();

// What a click on an auto radio button does in Win32: the control checks
// itself, unchecks the other auto radio buttons of its group (here all four
// are one group) and then tells the dialog procedure.
void click_radio(HWND dialog, DLGPROC procedure, int id);
