// The command-line conventions every tool keeps, so that they answer alike:
// the usage and the version on standard output with exit status 0, a bad
// command line in one line naming the fault and the way to the usage with
// exit status 2, any other failure in one line with exit status 1. Each line
// starts with the tool's name.
#pragma once

#include <string>

const int EXIT_USAGE = 2;
const int EXIT_FAILURE_SAID = 1;

// "TOOL: reason" and the pointer to --help on stderr; EXIT_USAGE.
int usage_error(const char* tool, const std::string& reason);

// "TOOL: reason" on stderr; EXIT_FAILURE_SAID.
int failure_said(const char* tool, const std::string& reason);

// The text on standard output; 0, or, when it cannot be written whole (a
// full disk, a closed pipe), the failure said and EXIT_FAILURE_SAID.
int print_text(const char* tool, const std::string& text);

// One word of a command line read as a switch: "--name=value" gives the
// name and its joined value; any other word is the name alone, and its value
// (if it takes one) is the next word.
struct SwitchWord {
    std::string name;
    std::string joined_value;
    bool joined;
};

SwitchWord read_switch_word(const char* word);

// The value for a switch read from argv[*index]: the joined one, or the next
// word (then *index moves past it); null when there is none.
const char* switch_value(const SwitchWord& word, int argc, const char* const* argv, int* index);

// A whole decimal number within low..high, digits only. True when text is
// anything else (or null).
bool parse_whole_number(const char* text, int low, int high, int* value);
