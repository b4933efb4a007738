// The DIALOG statements of a resource script, as the records a Windows
// resource compiler would store: the statements this program's script uses
// (LANGUAGE, ICON, which is passed over, DIALOG with STYLE, EXSTYLE,
// CAPTION and FONT, and the controls DEFPUSHBUTTON, PUSHBUTTON, GROUPBOX,
// AUTORADIOBUTTON, RADIOBUTTON, CHECKBOX, AUTOCHECKBOX, LTEXT, CTEXT, RTEXT
// and CONTROL), their styles with the defaults the resource compiler adds.
// Anything else is an error (fail, script_tokens.h).
#pragma once

#include <string>
#include <vector>

#include "script_tokens.h"

struct Control {
    std::string class_name;
    std::string text;
    long id;
    unsigned long style;
    unsigned long ex_style;
    long x, y, width, height;
};

struct Dialog {
    long id;
    unsigned long language;
    unsigned long style;
    unsigned long ex_style;
    long x, y, width, height;
    std::string caption;
    long font_points;
    std::string font_face;
    std::vector<Control> controls;
};

std::vector<Dialog> parse_script(const ScriptTokens& script);
