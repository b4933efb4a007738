// A resource script as the tokens a Windows resource compiler reads, for the
// dialog template converter (dialog_template.cpp): words, numbers, strings
// and punctuation, with comments dropped and the preprocessor's lines taken
// here: #include "header" gives the numbers of its #define lines, <system>
// headers and #pragma are passed over, anything else stops the build.
#pragma once

#include <map>
#include <string>
#include <vector>

struct Token {
    enum Kind { WORD, NUMBER, STRING, PUNCT, END } kind;
    std::string text;
    long value;
    int line;
};

struct ScriptTokens {
    std::vector<Token> tokens;  // the last one END
    std::map<std::string, unsigned long> defines;
};

// The script's name, for the messages.
void name_script(const char* name);

// One line on stderr, "SCRIPT:LINE: what", and the converter ends with 1.
[[noreturn]] void fail(int line, const std::string& what);

// The whole file; true when it cannot be read.
bool read_file(const std::string& path, std::string* text);

// The directory part of a path, with its slash; empty for none.
std::string directory_of(const std::string& path);

// The script's text as tokens; headers are looked for in directory.
ScriptTokens tokenize(const std::string& text, const std::string& directory);
