// A resource script as tokens; see script_tokens.h.
#include "script_tokens.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

// Kept as a pointer, not copied, so the name passed to name_script has to stay alive for as long
// as fail may be called.
const char* script_name = "";

std::string trim(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r");
    std::size_t last = text.find_last_not_of(" \t\r");
    // For blank text both searches give npos; without this case substr would be asked to start
    // beyond the end and would throw.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// A header's #define NAME VALUE lines, where VALUE is a number, possibly in
// parentheses and negative. Other lines of a header are not needed here.
void read_header_defines(const std::string& path, std::map<std::string, unsigned long>* defines) {
    std::string text;
    if (read_file(path, &text)) {
        fail(0, "cannot read " + path);
    }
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
        // A name without a value, such as an include guard, gives no number to record.
        if (gap == std::string::npos) {
            continue;
        }
        std::string name = rest.substr(0, gap);
        std::string value;
        // Dropping parentheses and blanks lets strtol read the value in one go: (-1) becomes -1.
        for (char c : rest.substr(gap)) {
            if (c != '(' && c != ')' && c != ' ' && c != '\t') {
                value += c;
            }
        }
        char* stop = nullptr;
        // Base 0 accepts decimal, hexadecimal with 0x and octal with a leading 0. Only a value
        // that strtol consumes to its end is recorded; a name defined as a string or as another
        // name is left out, so parse_term will not find it among the defines.
        long number = std::strtol(value.c_str(), &stop, 0);
        if (!value.empty() && *stop == '\0') {
            (*defines)[name] = static_cast<unsigned long>(number);
        }
    }
}

}  // namespace

void name_script(const char* name) {
    script_name = name;
}

[[noreturn]] void fail(int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: %s\n", script_name, line, what.c_str());
    std::exit(1);
}

bool read_file(const std::string& path, std::string* text) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return true;
    }
    char buffer[4096];
    std::size_t count;
    // Appends to what text already holds, so the callers pass an empty string.
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text->append(buffer, count);
    }
    std::fclose(file);
    return false;
}

// The slash stays on so that a header's name can simply be appended: dialogs/app.rc gives
// dialogs/, while a bare app.rc gives an empty string, which leaves the header relative to the
// working directory.
std::string directory_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Splits the script into tokens; preprocessor lines are handled here.
ScriptTokens tokenize(const std::string& text, const std::string& directory) {
    ScriptTokens script;
    int line = 1;
    std::size_t i = 0;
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
            // Stops at the newline rather than after it, so that the branch above counts the line
            // and sets line_start.
            i = text.find('\n', i);
            i = i == std::string::npos ? text.size() : i;
            continue;
        }
        if (text.compare(i, 2, "/*") == 0) {
            std::size_t end = text.find("*/", i + 2);
            if (end == std::string::npos) {
                fail(line, "unterminated comment");
            }
            // The comment is skipped in one step, so its newlines are counted here to keep later
            // line numbers right.
            for (std::size_t k = i; k < end; ++k) {
                line += text[k] == '\n';
            }
            i = end + 2;
            continue;
        }
        // Blanks and comments leave line_start set, so a directive may be indented. A # after
        // another token on its line becomes ordinary punctuation.
        if (c == '#' && line_start) {
            std::size_t end = text.find('\n', i);
            end = end == std::string::npos ? text.size() : end;
            std::string directive = trim(text.substr(i, end - i));
            i = end;
            if (directive.compare(0, 8, "#include") == 0) {
                std::string target = trim(directive.substr(8));
                if (target.size() > 2 && target.front() == '"' && target.back() == '"') {
                    read_header_defines(directory + target.substr(1, target.size() - 2), &script.defines);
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
                    // A doubled quote stands for one quote: "a ""b""" gives a "b". Backslashes get
                    // no treatment and stay in the text.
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
            // strtoul takes values such as 0x80000000, which strtol would clamp where long has 32
            // bits. A minus sign is a separate PUNCT token, which parse_term applies.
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
        script.tokens.push_back(token);
    }
    // The parser stops on this token instead of checking bounds, so it has to be the last one. It
    // carries the final line number for messages about a script that breaks off.
    script.tokens.push_back(Token{Token::END, std::string(), 0, line});
    return script;
}
