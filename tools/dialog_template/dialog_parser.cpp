// The DIALOG statements of a resource script; see dialog_parser.h.
#include "dialog_parser.h"

#include <map>

#include "platform/win32.h"

namespace {

// The Windows constants a dialog script may name, at their Windows values
// (platform/win32.h).
#define WINDOWS_CONSTANT(name) \
    { #name, name }
// The # operator keeps the name as written, without expanding it, while the second use of the
// macro argument yields its number. parse_term looks here only after the script's own defines, so
// a header that defines one of these names wins.
const std::map<std::string, unsigned long> WINDOWS_CONSTANTS = {
    WINDOWS_CONSTANT(WS_OVERLAPPED),
    WINDOWS_CONSTANT(WS_POPUP),
    WINDOWS_CONSTANT(WS_CHILD),
    WINDOWS_CONSTANT(WS_MINIMIZE),
    WINDOWS_CONSTANT(WS_VISIBLE),
    WINDOWS_CONSTANT(WS_DISABLED),
    WINDOWS_CONSTANT(WS_CLIPSIBLINGS),
    WINDOWS_CONSTANT(WS_CLIPCHILDREN),
    WINDOWS_CONSTANT(WS_MAXIMIZE),
    WINDOWS_CONSTANT(WS_CAPTION),
    WINDOWS_CONSTANT(WS_BORDER),
    WINDOWS_CONSTANT(WS_DLGFRAME),
    WINDOWS_CONSTANT(WS_VSCROLL),
    WINDOWS_CONSTANT(WS_HSCROLL),
    WINDOWS_CONSTANT(WS_SYSMENU),
    WINDOWS_CONSTANT(WS_THICKFRAME),
    WINDOWS_CONSTANT(WS_GROUP),
    WINDOWS_CONSTANT(WS_TABSTOP),
    WINDOWS_CONSTANT(WS_MINIMIZEBOX),
    WINDOWS_CONSTANT(WS_MAXIMIZEBOX),
    WINDOWS_CONSTANT(WS_OVERLAPPEDWINDOW),
    WINDOWS_CONSTANT(DS_ABSALIGN),
    WINDOWS_CONSTANT(DS_SYSMODAL),
    WINDOWS_CONSTANT(DS_LOCALEDIT),
    WINDOWS_CONSTANT(DS_SETFONT),
    WINDOWS_CONSTANT(DS_MODALFRAME),
    WINDOWS_CONSTANT(DS_NOIDLEMSG),
    WINDOWS_CONSTANT(DS_SETFOREGROUND),
    WINDOWS_CONSTANT(DS_3DLOOK),
    WINDOWS_CONSTANT(DS_FIXEDSYS),
    WINDOWS_CONSTANT(DS_CENTER),
    WINDOWS_CONSTANT(DS_CENTERMOUSE),
    WINDOWS_CONSTANT(DS_CONTEXTHELP),
    WINDOWS_CONSTANT(BS_PUSHBUTTON),
    WINDOWS_CONSTANT(BS_DEFPUSHBUTTON),
    WINDOWS_CONSTANT(BS_CHECKBOX),
    WINDOWS_CONSTANT(BS_AUTOCHECKBOX),
    WINDOWS_CONSTANT(BS_RADIOBUTTON),
    WINDOWS_CONSTANT(BS_3STATE),
    WINDOWS_CONSTANT(BS_AUTO3STATE),
    WINDOWS_CONSTANT(BS_GROUPBOX),
    WINDOWS_CONSTANT(BS_AUTORADIOBUTTON),
    WINDOWS_CONSTANT(BS_LEFTTEXT),
    WINDOWS_CONSTANT(SS_LEFT),
    WINDOWS_CONSTANT(SS_CENTER),
    WINDOWS_CONSTANT(SS_RIGHT),
    WINDOWS_CONSTANT(IDOK),
    WINDOWS_CONSTANT(IDCANCEL),
    WINDOWS_CONSTANT(IDABORT),
    WINDOWS_CONSTANT(IDRETRY),
    WINDOWS_CONSTANT(IDIGNORE),
    WINDOWS_CONSTANT(IDYES),
    WINDOWS_CONSTANT(IDNO),
    WINDOWS_CONSTANT(LANG_NEUTRAL),
    WINDOWS_CONSTANT(LANG_ENGLISH),
    WINDOWS_CONSTANT(SUBLANG_NEUTRAL),
    WINDOWS_CONSTANT(SUBLANG_DEFAULT),
    WINDOWS_CONSTANT(SUBLANG_ENGLISH_US),
    WINDOWS_CONSTANT(SUBLANG_ENGLISH_UK),
};
#undef WINDOWS_CONSTANT

// What each control statement is: its class, the styles the resource
// compiler adds, and whether it carries text.
struct ControlKind {
    const char* keyword;
    const char* class_name;
    unsigned long default_style;
};
// parse_control compares whole keywords, case included, so PUSHBUTTON cannot match DEFPUSHBUTTON.
// CONTROL is not in the table because it names its class itself and takes its arguments in another
// order.
const ControlKind CONTROL_KINDS[] = {
    {"DEFPUSHBUTTON", "Button", BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"PUSHBUTTON", "Button", BS_PUSHBUTTON | WS_TABSTOP},
    {"GROUPBOX", "Button", BS_GROUPBOX},
    {"AUTORADIOBUTTON", "Button", BS_AUTORADIOBUTTON | WS_TABSTOP},
    {"RADIOBUTTON", "Button", BS_RADIOBUTTON | WS_TABSTOP},
    {"CHECKBOX", "Button", BS_CHECKBOX | WS_TABSTOP},
    {"AUTOCHECKBOX", "Button", BS_AUTOCHECKBOX | WS_TABSTOP},
    {"LTEXT", "Static", SS_LEFT | WS_GROUP},
    {"CTEXT", "Static", SS_CENTER | WS_GROUP},
    {"RTEXT", "Static", SS_RIGHT | WS_GROUP},
};
// Set before the script's own styles are applied, so NOT WS_VISIBLE can take a bit away again.
constexpr unsigned long CHILD_VISIBLE = WS_CHILD | WS_VISIBLE;

// The reading position shared by the functions below; parse_script sets both variables before
// anything is read. The tokens are borrowed, not copied, so the caller's ScriptTokens has to
// outlive the parse.
const ScriptTokens* script = nullptr;
std::size_t position = 0;

// Needs no bounds check as long as the list ends with an END token, because take() does not step
// past that one.
const Token& peek() {
    return script->tokens[position];
}

// At END the position stays put, so a script that breaks off early keeps yielding END until some
// check fails on it. The reference points into the token list, which parsing leaves unchanged, so
// it stays valid across further calls.
const Token& take() {
    const Token& token = script->tokens[position];
    if (token.kind != Token::END) {
        ++position;
    }
    return token;
}

// Strings and numbers never match, so a label whose text is "END" is not taken for the keyword.
bool next_is(const char* text) {
    return (peek().kind == Token::WORD || peek().kind == Token::PUNCT) && peek().text == text;
}

void expect(const char* text) {
    if (!next_is(text)) {
        fail(peek().line, std::string("expected ") + text + " before '" + peek().text + "'");
    }
    take();
}

std::string take_string() {
    if (peek().kind != Token::STRING) {
        fail(peek().line, "expected a string before '" + peek().text + "'");
    }
    return take().text;
}

// Values travel as unsigned long and parse_number casts them back. For -1 the inner call gives 1,
// which is negated as a long and returned with its high bits set; the cast then makes it -1 again.
// An END token matches no case and reaches the failure at the bottom.
unsigned long parse_term() {
    const Token& token = take();
    if (token.kind == Token::NUMBER) {
        return static_cast<unsigned long>(token.value);
    }
    if (token.kind == Token::PUNCT && token.text == "-") {
        return static_cast<unsigned long>(-static_cast<long>(parse_term()));
    }
    if (token.kind == Token::PUNCT && token.text == "(") {
        unsigned long value = parse_term();
        while (next_is("|") || next_is("+")) {
            take();
            value |= parse_term();
        }
        expect(")");
        return value;
    }
    if (token.kind == Token::WORD) {
        auto own = script->defines.find(token.text);
        if (own != script->defines.end()) {
            return own->second;
        }
        auto windows = WINDOWS_CONSTANTS.find(token.text);
        if (windows != WINDOWS_CONSTANTS.end()) {
            return windows->second;
        }
    }
    fail(token.line, "unknown value '" + token.text + "'");
}

// A style expression: terms joined by | (or +), where NOT term clears bits
// that the defaults or earlier terms set. Returns the bits to set and clear.
void parse_style(unsigned long* set, unsigned long* clear) {
    *set = 0;
    *clear = 0;
    for (;;) {
        // WS_POPUP | NOT WS_VISIBLE gives set = WS_POPUP and clear = WS_VISIBLE. The bits to clear
        // are handed back separately because only the caller knows the defaults they have to act
        // on.
        if (next_is("NOT")) {
            take();
            unsigned long bits = parse_term();
            *clear |= bits;
            *set &= ~bits;
        } else {
            *set |= parse_term();
        }
        if (!next_is("|") && !next_is("+")) {
            return;
        }
        take();
    }
}

long parse_number() {
    return static_cast<long>(parse_term());
}

void parse_rectangle(long* x, long* y, long* width, long* height) {
    *x = parse_number();
    expect(",");
    *y = parse_number();
    expect(",");
    *width = parse_number();
    expect(",");
    *height = parse_number();
}

// Consumes the comma when there is one, so after true the caller must read a style. The comma is
// what tells an optional trailing style from the start of the next statement.
bool at_style_argument() {
    if (!next_is(",")) {
        return false;
    }
    take();
    return true;
}

Control parse_control(const std::string& keyword, int line) {
    Control control = {};
    if (keyword == "CONTROL") {
        control.text = take_string();
        expect(",");
        control.id = parse_number();
        expect(",");
        control.class_name = take_string();
        expect(",");
        unsigned long set, clear;
        parse_style(&set, &clear);
        // The clearing comes last so that it also reaches the bits added here: with NOT WS_VISIBLE
        // the control keeps WS_CHILD but loses WS_VISIBLE.
        control.style = (CHILD_VISIBLE | set) & ~clear;
        expect(",");
        parse_rectangle(&control.x, &control.y, &control.width, &control.height);
        if (at_style_argument()) {
            // No defaults exist for the extended style, so the bits to clear are not used
            // afterwards.
            parse_style(&control.ex_style, &clear);
        }
        return control;
    }
    for (const ControlKind& kind : CONTROL_KINDS) {
        if (keyword != kind.keyword) {
            continue;
        }
        control.class_name = kind.class_name;
        control.text = take_string();
        expect(",");
        control.id = parse_number();
        expect(",");
        parse_rectangle(&control.x, &control.y, &control.width, &control.height);
        control.style = CHILD_VISIBLE | kind.default_style;
        if (at_style_argument()) {
            unsigned long set, clear;
            parse_style(&set, &clear);
            // A PUSHBUTTON with NOT WS_TABSTOP ends up as WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON.
            control.style = (control.style | set) & ~clear;
            if (at_style_argument()) {
                parse_style(&control.ex_style, &clear);
            }
        }
        return control;
    }
    fail(line, "unsupported control statement " + keyword);
}

Dialog parse_dialog(long id, unsigned long language) {
    Dialog dialog = {};
    dialog.id = id;
    dialog.language = language;
    parse_rectangle(&dialog.x, &dialog.y, &dialog.width, &dialog.height);
    // Without STYLE the resource compiler gives a plain popup with a border and
    // a system menu; CAPTION adds WS_CAPTION and FONT adds DS_SETFONT.
    dialog.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    // If the script ends here, take() returns END, which is not a WORD, so the failure below stops
    // a loop that would otherwise never finish. The loop over the controls relies on the same
    // check.
    while (!next_is("BEGIN") && !next_is("{")) {
        const Token& option = take();
        if (option.kind != Token::WORD) {
            fail(option.line, "unexpected '" + option.text + "' in a dialog's options");
        }
        if (option.text == "STYLE") {
            unsigned long set, clear;
            parse_style(&set, &clear);
            // Assigned, not ORed: a STYLE drops the default popup, border and system menu unless
            // it names them. A CAPTION or FONT after it adds its bit to this value.
            dialog.style = set;
        } else if (option.text == "EXSTYLE") {
            unsigned long clear;
            parse_style(&dialog.ex_style, &clear);
        } else if (option.text == "CAPTION") {
            dialog.caption = take_string();
            dialog.style |= WS_CAPTION;
        } else if (option.text == "FONT") {
            dialog.font_points = parse_number();
            expect(",");
            dialog.font_face = take_string();
            dialog.style |= DS_SETFONT;
        } else if (option.text == "LANGUAGE") {
            unsigned long primary = parse_term();
            expect(",");
            // The primary language sits in the low ten bits and the sublanguage above them:
            // LANG_ENGLISH (9) with SUBLANG_ENGLISH_US (1) gives 9 | 1 << 10 = 0x409. This changes
            // only the dialog being read.
            dialog.language = primary | (parse_term() << 10);
        } else {
            fail(option.line, "unsupported dialog option " + option.text);
        }
    }
    take();
    while (!next_is("END") && !next_is("}")) {
        const Token& keyword = take();
        if (keyword.kind != Token::WORD) {
            fail(keyword.line, "expected a control statement before '" + keyword.text + "'");
        }
        dialog.controls.push_back(parse_control(keyword.text, keyword.line));
    }
    take();
    return dialog;
}

}  // namespace

std::vector<Dialog> parse_script(const ScriptTokens& tokens) {
    script = &tokens;
    position = 0;
    std::vector<Dialog> dialogs;
    unsigned long language = 0;
    while (peek().kind != Token::END) {
        const Token& first = take();
        if (first.kind == Token::WORD && first.text == "LANGUAGE") {
            unsigned long primary = parse_term();
            expect(",");
            // Holds for the dialogs that follow, until the next LANGUAGE statement; before the
            // first one the language is 0.
            language = primary | (parse_term() << 10);
            continue;
        }
        // A resource starts with its id, which may be a number or a defined name, so the token is
        // given back for parse_number to read. One step back is right because the loop condition
        // has ruled out END, the one token take() does not advance past.
        position -= 1;
        long id = parse_number();
        const Token& type = take();
        if (type.kind == Token::WORD && type.text == "ICON") {
            take_string();
        } else if (type.kind == Token::WORD && type.text == "DIALOG") {
            dialogs.push_back(parse_dialog(id, language));
        } else {
            fail(type.line, "unsupported resource type '" + type.text + "'");
        }
    }
    return dialogs;
}
