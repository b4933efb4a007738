// Converts the DIALOG statements of a resource script into the dialog template
// records of platform/win32/dialog_template.h, as C++ source.
//
//   ashfly_dialog_template SCRIPT.rc OUTPUT.cpp
//
// It reads what a Windows resource compiler reads, for the statements this
// program's script uses: #include "header" (its #define lines give the
// identifiers; <system> headers are known by their constants below), LANGUAGE,
// ICON (skipped: the Linux desktop takes the PNG), DIALOG with STYLE, EXSTYLE,
// CAPTION and FONT, and the controls DEFPUSHBUTTON, PUSHBUTTON, GROUPBOX,
// AUTORADIOBUTTON, RADIOBUTTON, CHECKBOX, AUTOCHECKBOX, LTEXT, CTEXT, RTEXT
// and CONTROL. Styles get the defaults that the resource compiler adds, so the
// records hold the numbers a Windows build would store. Anything else is an
// error: the build stops rather than show a dialog that differs from the
// script.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace {

// A string's text is its content after the quotes are resolved, and a number's text is its
// spelling, kept for messages. The value means something only for NUMBER and is 0 for the other
// kinds. END closes the list and acts as a sentinel for the parser.
struct Token {
    enum Kind { WORD, NUMBER, STRING, PUNCT, END } kind;
    std::string text;
    long value;
    int line;
};

// One row of the generated control table. Position and size stay in the script's dialog units, as
// nothing here converts them. The style is final, with defaults added and NOT applied, while an
// extended style that the script leaves out stays 0.
struct Control {
    std::string class_name;
    std::string text;
    long id;
    unsigned long style;
    unsigned long ex_style;
    long x, y, width, height;
};

// Options missing from the script keep the zero or empty value from parse_dialog's initialisation,
// so a dialog without FONT is written with 0 points and an empty face. The controls keep script
// order, and that is also the order of the generated rows.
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

// The Windows constants a dialog script may name, at their Windows values
// (platform/win32.h).
#define WINDOWS_CONSTANT(name) \
    { #name, name }
// The macro turns a name into both the lookup key and its compiled value, so the two can't drift
// apart. A name that is neither here nor defined by an included header makes parse_term stop the
// run, so a script that uses a further constant needs a line here.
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
// The statements in this table share one argument order, which is why a single loop in
// parse_control can read them. CONTROL is not a row because it names its class itself and puts the
// style before the rectangle.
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
// Added to the style of each control, whichever statement made it. A script can still take a bit
// away: NOT WS_VISIBLE turns 0x50000000 into 0x40000000.
constexpr unsigned long CHILD_VISIBLE = WS_CHILD | WS_VISIBLE;

// Filled while the script is tokenized and read only when terms are parsed afterwards. An #include
// therefore serves the whole script, including text above it. When a name is defined twice, the
// later value replaces the earlier one.
std::map<std::string, unsigned long> defines;
// Complete before parsing starts and not changed after that. The parser depends on this, since it
// holds references to tokens while it takes further ones.
std::vector<Token> tokens;
std::size_t position = 0;
const char* script_name = "";

[[noreturn]] void fail(int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: %s\n", script_name, line, what.c_str());
    std::exit(1);
}

// Returns true on failure, so callers test it as an error. The content is appended to what the
// string already holds, so callers pass an empty one. Binary mode leaves carriage returns in
// place, and trim and the tokenizer's space test drop them later.
bool read_file(const std::string& path, std::string* text) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return true;
    }
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text->append(buffer, count);
    }
    std::fclose(file);
    return false;
}

// Keeps the slash so that a header name can be appended directly: "res/app.rc" gives "res/". A
// path without a slash gives an empty string, which leaves the header relative to the working
// directory.
std::string directory_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string trim(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r");
    std::size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// A header's #define NAME VALUE lines, where VALUE is a number, possibly in
// parentheses and negative. Other lines of a header are not needed here.
void read_header_defines(const std::string& path) {
    std::string text;
    if (read_file(path, &text)) {
        fail(0, "cannot read " + path);
    }
    // Walks the text line by line. If the last line has no newline, end becomes the text size and
    // start moves one past it, which ends the loop after that line has been handled.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = trim(text.substr(start, end - start));
        start = end + 1;
        if (line.compare(0, 7, "#define") != 0) {
            continue;
        }
        std::string rest = trim(line.substr(7));
        std::size_t gap = rest.find_first_of(" \t");
        // A name without a value, such as an include guard, has no gap after it and defines
        // nothing that a script could use as a number.
        if (gap == std::string::npos) {
            continue;
        }
        std::string name = rest.substr(0, gap);
        std::string value;
        // Parentheses and blanks are dropped before the conversion, so "(-1)" becomes "-1". It is
        // stored as an unsigned long with all bits set, and parse_number's cast turns it back into
        // -1.
        for (char c : rest.substr(gap)) {
            if (c != '(' && c != ')' && c != ' ' && c != '\t') {
                value += c;
            }
        }
        char* stop = nullptr;
        long number = std::strtol(value.c_str(), &stop, 0);
        // The conversion must use up the whole text, which leaves out strings, expressions and
        // macros with arguments. Base 0 accepts hexadecimal and octal too, so 0x10 is stored as 16
        // and 010 as 8.
        if (!value.empty() && *stop == '\0') {
            defines[name] = static_cast<unsigned long>(number);
        }
    }
}

// Splits the script into tokens; preprocessor lines are handled here.
void tokenize(const std::string& text, const std::string& directory) {
    int line = 1;
    std::size_t i = 0;
    // Stays true across leading blanks, so an indented directive is still recognised. The first
    // token on a line clears it, and a # after that is ordinary punctuation.
    bool line_start = true;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
            line_start = true;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (text.compare(i, 2, "//") == 0) {
            // Stops at the newline instead of after it, so the newline branch above still counts
            // the line and sets line_start again.
            i = text.find('\n', i);
            i = i == std::string::npos ? text.size() : i;
            continue;
        }
        if (text.compare(i, 2, "/*") == 0) {
            std::size_t end = text.find("*/", i + 2);
            if (end == std::string::npos) {
                fail(line, "unterminated comment");
            }
            // The jump past a block comment skips the newline branch, so its newlines are counted
            // here. Otherwise the line numbers in later messages would be too low.
            for (std::size_t k = i; k < end; ++k) {
                line += text[k] == '\n';
            }
            i = end + 2;
            continue;
        }
        if (c == '#' && line_start) {
            std::size_t end = text.find('\n', i);
            end = end == std::string::npos ? text.size() : end;
            std::string directive = trim(text.substr(i, end - i));
            i = end;
            if (directive.compare(0, 8, "#include") == 0) {
                std::string target = trim(directive.substr(8));
                // The size test rejects an empty pair of quotes, which then fails below as
                // unreadable. A name in angle brackets passes both tests and is skipped without
                // being opened.
                if (target.size() > 2 && target.front() == '"' && target.back() == '"') {
                    read_header_defines(directory + target.substr(1, target.size() - 2));
                } else if (target.empty() || target.front() != '<') {
                    fail(line, "unreadable #include");
                }
            } else if (directive.compare(0, 7, "#pragma") != 0) {
                fail(line, "unsupported directive " + directive);
            }
            continue;
        }
        line_start = false;
        Token token = {Token::PUNCT, std::string(), 0, line};
        if (c == '"') {
            token.kind = Token::STRING;
            ++i;
            for (;;) {
                if (i >= text.size() || text[i] == '\n') {
                    fail(line, "unterminated string");
                }
                if (text[i] == '"') {
                    // Two quotes in a row inside a string stand for one, as in resource scripts:
                    // "say ""hi""" yields say "hi". A single quote ends the string. A string can't
                    // run over a line end, so a forgotten quote is reported on its own line.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        token.text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                token.text += text[i++];
            }
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            token.kind = Token::NUMBER;
            char* stop = nullptr;
            // Read as unsigned so that a style such as 0x80000000 isn't clamped where long has 32
            // bits. The cast to long and the cast back in parse_term keep the bit pattern.
            token.value = static_cast<long>(std::strtoul(text.c_str() + i, &stop, 0));
            std::size_t end = static_cast<std::size_t>(stop - text.c_str());
            // A trailing L marks a long constant; it changes nothing here.
            if (end < text.size() && (text[end] == 'L' || text[end] == 'l')) {
                ++end;
            }
            token.text = text.substr(i, end - i);
            i = end;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            token.kind = Token::WORD;
            while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) {
                token.text += text[i++];
            }
        } else {
            token.text = std::string(1, c);
            ++i;
        }
        tokens.push_back(token);
    }
    tokens.push_back(Token{Token::END, std::string(), 0, line});
}

const Token& peek() {
    return tokens[position];
}

// Does not move past END, so peek stays within the list however often this is called. A loop that
// takes tokens must therefore test for END or for an unexpected kind itself, or it would not
// finish.
const Token& take() {
    const Token& token = tokens[position];
    if (token.kind != Token::END) {
        ++position;
    }
    return token;
}

// Strings are left out on purpose of the match: a caption or label that reads "END" or "NOT" must
// not be taken for the keyword.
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

// Reads one value: a number, a negated term, a parenthesised group or a name. Signed values travel
// as unsigned long, so -1 comes back with all bits set and parse_number restores the sign. Joining
// terms outside parentheses is left to parse_style.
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
        // The script's own definitions are looked up first, so a header can give a Windows name
        // another value for this script.
        auto own = defines.find(token.text);
        if (own != defines.end()) {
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
        if (next_is("NOT")) {
            take();
            // Kept in both masks. Clearing the bits in set undoes earlier terms of this
            // expression, while the clear mask lets the caller remove them from defaults that this
            // function doesn't know.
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

// Consumes the comma when it finds one, so a true result commits the caller to parsing a style
// next. Without a comma the statement is over and nothing has been taken.
bool at_style_argument() {
    if (!next_is(",")) {
        return false;
    }
    take();
    return true;
}

Control parse_control(const std::string& keyword, int line) {
    Control control = {};
    // CONTROL has the order text, id, class, style, rectangle and then an optional extended style.
    // Its style is required, and no defaults of a class are added beyond child and visible.
    if (keyword == "CONTROL") {
        control.text = take_string();
        expect(",");
        control.id = parse_number();
        expect(",");
        control.class_name = take_string();
        expect(",");
        unsigned long set, clear;
        parse_style(&set, &clear);
        control.style = (CHILD_VISIBLE | set) & ~clear;
        expect(",");
        parse_rectangle(&control.x, &control.y, &control.width, &control.height);
        if (at_style_argument()) {
            // An extended style has no default bits, so the clear mask has nothing to remove and
            // is dropped. NOT has already acted on the earlier terms within the expression.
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
            // The script's bits are added to the defaults, and NOT can remove a default.
            // PUSHBUTTON starts at 0x50010000, and with NOT WS_TABSTOP it ends at 0x50000000.
            control.style = (control.style | set) & ~clear;
            if (at_style_argument()) {
                parse_style(&control.ex_style, &clear);
            }
        }
        return control;
    }
    fail(line, "unsupported control statement " + keyword);
}

// Called with the DIALOG keyword already taken, so the rectangle comes next. The language is the
// one in force in the script, and a LANGUAGE option inside the dialog replaces it for this dialog
// alone.
Dialog parse_dialog(long id, unsigned long language) {
    Dialog dialog = {};
    dialog.id = id;
    dialog.language = language;
    parse_rectangle(&dialog.x, &dialog.y, &dialog.width, &dialog.height);
    // Without STYLE the resource compiler gives a plain popup with a border and
    // a system menu; CAPTION adds WS_CAPTION and FONT adds DS_SETFONT.
    dialog.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    while (!next_is("BEGIN") && !next_is("{")) {
        const Token& option = take();
        // Also catches the end of the script. take would keep returning END there, so this test is
        // what stops the loop when BEGIN is missing. The control loop below has the same guard for
        // a missing END.
        if (option.kind != Token::WORD) {
            fail(option.line, "unexpected '" + option.text + "' in a dialog's options");
        }
        if (option.text == "STYLE") {
            unsigned long set, clear;
            parse_style(&set, &clear);
            // Replaces the default style instead of adding to it. CAPTION and FONT add their bits
            // to whatever style stands when they are read, so they build on a STYLE line that
            // comes before them.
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
            // A language identifier has the primary language in its low 10 bits and the
            // sublanguage above them. English (9) with the US sublanguage (1) gives 9 | 1 << 10,
            // which is 0x0409.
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

std::vector<Dialog> parse_script() {
    std::vector<Dialog> dialogs;
    // A LANGUAGE statement holds for the dialogs after it until the next one. Dialogs before the
    // first such statement get 0, the neutral language.
    unsigned long language = 0;
    while (peek().kind != Token::END) {
        const Token& first = take();
        if (first.kind == Token::WORD && first.text == "LANGUAGE") {
            unsigned long primary = parse_term();
            expect(",");
            language = primary | (parse_term() << 10);
            continue;
        }
        // The token was the start of a resource id, so it is put back for parse_number, which also
        // accepts names from the headers. Stepping back is valid because the loop condition rules
        // out END, and so take did advance.
        position -= 1;
        long id = parse_number();
        const Token& type = take();
        if (type.kind == Token::WORD && type.text == "ICON") {
            // The file name must still be a quoted string, but its content is dropped.
            take_string();
        } else if (type.kind == Token::WORD && type.text == "DIALOG") {
            dialogs.push_back(parse_dialog(id, language));
        } else {
            fail(type.line, "unsupported resource type '" + type.text + "'");
        }
    }
    return dialogs;
}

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

void write_source(std::FILE* out, const std::vector<Dialog>& dialogs) {
    std::fprintf(out, "// Made by ashfly_dialog_template from %s; not for editing.\n", script_name);
    std::fprintf(out, "#include \"platform/win32/dialog_template.h\"\n\nnamespace {\n");
    for (const Dialog& dialog : dialogs) {
        // The id becomes part of the array's name, so the dialogs of one script need distinct,
        // non-negative ids. The second loop builds the same name to refer to the array, so both
        // formats must change together.
        std::fprintf(out, "const DialogControl dialog_%ld_controls[] = {\n", dialog.id);
        for (const Control& control : dialog.controls) {
            // The masks cut the styles to the 32 bits of a Windows style. On a platform with a
            // 64-bit long, a negative value from a header would otherwise print 16 digits.
            std::fprintf(out, "    {%s, %s, %ld, 0x%08lXu, 0x%08lXu, %ld, %ld, %ld, %ld},\n",
                         c_string(control.class_name).c_str(), c_string(control.text).c_str(), control.id,
                         control.style & 0xFFFFFFFFul, control.ex_style & 0xFFFFFFFFul, control.x, control.y,
                         control.width, control.height);
        }
        // C++ has no arrays without elements, so an empty dialog gets a filler row. The count
        // written in the dialog's record comes from the vector and stays 0.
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
    // Set before anything can call fail, which prints it in front of the line number.
    script_name = argv[1];
    std::string text;
    if (read_file(argv[1], &text)) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    tokenize(text, directory_of(argv[1]));
    std::vector<Dialog> dialogs = parse_script();
    // Besides being of no use, an empty list would generate an array without elements, which
    // doesn't compile.
    if (dialogs.empty()) {
        fail(0, "no DIALOG in the script");
    }
    // Opened only after the whole script has been parsed, so an error in the script leaves an
    // existing output file as it was.
    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    write_source(out, dialogs);
    // Buffered output may reach the disk only at this close, so a full disk can first show up
    // here. The exit status passes that on to the build.
    return std::fclose(out) != 0 ? 1 : 0;
}
