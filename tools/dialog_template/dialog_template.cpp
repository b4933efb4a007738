// Converts the DIALOG statements of a resource script into the dialog template
// records of platform/win32/dialog_template.h, as C++ source.
//
//   ashfly_dialog_template SCRIPT.rc OUTPUT.cpp
//
// It reads what a Windows resource compiler reads, for the statements this
// program's script uses: #include "header" (its #define lines give the
// identifiers; <system> headers by the constants dialog_parser.cpp knows), LANGUAGE,
// ICON (skipped: the Linux desktop takes the PNG), DIALOG with STYLE, EXSTYLE,
// CAPTION and FONT, and the controls DEFPUSHBUTTON, PUSHBUTTON, GROUPBOX,
// AUTORADIOBUTTON, RADIOBUTTON, CHECKBOX, AUTOCHECKBOX, LTEXT, CTEXT, RTEXT
// and CONTROL. Styles get the defaults that the resource compiler adds, so the
// records hold the numbers a Windows build would store. Anything else is an
// error: the build stops rather than show a dialog that differs from the
// script.
#include <cstdio>
#include <string>
#include <vector>

#include "dialog_parser.h"
#include "script_tokens.h"

namespace {

// Quotes and backslashes are escaped so that the compiled literal has the same characters as the
// token. Newlines need no handling, because the tokenizer refuses them inside strings.
std::string c_string(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

void write_source(std::FILE* out, const char* script_name, const std::vector<Dialog>& dialogs) {
    std::fprintf(out, "// Made by ashfly_dialog_template from %s; not for editing.\n", script_name);
    std::fprintf(out, "#include \"platform/win32/dialog_template.h\"\n\nnamespace {\n");
    for (const Dialog& dialog : dialogs) {
        std::fprintf(out, "const DialogControl dialog_%ld_controls[] = {\n", dialog.id);
        for (const Control& control : dialog.controls) {
            std::fprintf(out, "    {%s, %s, %ld, 0x%08lXu, 0x%08lXu, %ld, %ld, %ld, %ld},\n",
                         c_string(control.class_name).c_str(), c_string(control.text).c_str(), control.id,
                         control.style & 0xFFFFFFFFul, control.ex_style & 0xFFFFFFFFul, control.x, control.y,
                         control.width, control.height);
        }
        if (dialog.controls.empty()) {
            std::fprintf(out, "    {\"\", \"\", 0, 0, 0, 0, 0, 0, 0},\n");
        }
        std::fprintf(out, "};\n");
    }
    std::fprintf(out, "}  // namespace\n\nconst DialogTemplate module_dialogs[] = {\n");
    for (const Dialog& dialog : dialogs) {
        std::fprintf(
            out, "    {%ld, 0x%04lX, 0x%08lXu, 0x%08lXu, %ld, %ld, %ld, %ld, %s, %ld, %s, %zu, dialog_%ld_controls},\n",
            dialog.id, dialog.language, dialog.style & 0xFFFFFFFFul, dialog.ex_style & 0xFFFFFFFFul, dialog.x, dialog.y,
            dialog.width, dialog.height, c_string(dialog.caption).c_str(), dialog.font_points,
            c_string(dialog.font_face).c_str(), dialog.controls.size(), dialog.id);
    }
    std::fprintf(out, "};\nconst int module_dialog_count = %zu;\n", dialogs.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SCRIPT.rc OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    name_script(argv[1]);
    std::string text;
    if (read_file(argv[1], &text)) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    std::vector<Dialog> dialogs = parse_script(tokenize(text, directory_of(argv[1])));
    if (dialogs.empty()) {
        fail(0, "no DIALOG in the script");
    }
    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    write_source(out, argv[1], dialogs);
    return std::fclose(out) != 0 ? 1 : 0;
}
