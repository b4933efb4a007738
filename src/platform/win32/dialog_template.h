// Dialog templates as the Linux build keeps the program's dialog resources:
// the resource script's DIALOG statements, converted at build time into these
// records (tools/dialog_template), with every style already resolved to its
// number as a Windows resource compiler would store it.
//
// Positions and sizes are in dialog units of the template's font. Strings are
// static and owned by the generated table.
#pragma once

#include "platform/win32.h"

struct DialogControl {
    const char* class_name;  // "Button", "Static", "Edit", ...
    const char* text;
    int id;       // -1 for controls nobody addresses
    DWORD style;  // WS_CHILD and WS_VISIBLE included
    DWORD ex_style;
    int x, y, width, height;
};

struct DialogTemplate {
    int id;         // the resource number, as MAKEINTRESOURCEA names it
    WORD language;  // MAKELANGID(primary, sub)
    DWORD style;
    DWORD ex_style;
    int x, y, width, height;
    const char* caption;
    int font_points;  // 0 without DS_SETFONT
    const char* font_face;
    int control_count;
    const DialogControl* controls;  // in creation order, which is also the Tab order
};

// The program's dialogs, from its resource script; linked into every program
// that shows dialogs.
extern const DialogTemplate module_dialogs[];
extern const int module_dialog_count;
