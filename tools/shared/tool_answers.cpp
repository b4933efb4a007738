/*
 * Gives command-line tools their error messages, exit statuses and argument parsing. print_text
 * reports its own failure through failure_said, so its result can serve directly as the exit
 * status. read_switch_word splits one argument and switch_value finds its value; a null from there
 * is refused by parse_whole_number, so the calls chain without a check between them.
 */
#include "tool_answers.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/process/standard_descriptors.h"

int usage_error(const char* tool, const std::string& reason) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for the usage.\n", tool, reason.c_str(), tool);
    return EXIT_USAGE;
}

int failure_said(const char* tool, const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", tool, reason.c_str());
    return EXIT_FAILURE_SAID;
}

int print_text(const char* tool, const std::string& text) {
    if (standard_descriptor_was_closed(1)) {
        return failure_said(tool, std::string("cannot write to standard output: ") + std::strerror(EBADF));
    }
    // Cleared so that a failure which sets no errno is not blamed on an older one.
    errno = 0;
    if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        return failure_said(tool, std::string("cannot write to standard output: ") +
                                      (errno != 0 ? std::strerror(errno) : "the write was refused"));
    }
    return 0;
}

SwitchWord read_switch_word(const char* word) {
    SwitchWord read = {word, "", false};
    std::string::size_type equals = read.name.find('=');
    // Only the first '=' splits, so "--out=a=b" gives "--out" and "a=b".
    if (read.name.compare(0, 2, "--") == 0 && equals != std::string::npos) {
        read.joined_value = read.name.substr(equals + 1);
        read.name.erase(equals);
        read.joined = true;
    }
    return read;
}

const char* switch_value(const SwitchWord& word, int argc, const char* const* argv, int* index) {
    if (word.joined) {
        return word.joined_value.c_str();
    }
    if (*index + 1 < argc) {
        return argv[++*index];
    }
    return nullptr;
}

bool parse_whole_number(const char* text, int low, int high, int* value) {
    if (text == nullptr || *text == '\0') {
        return true;
    }
    long long number = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') {
            return true;
        }
        number = number * 10 + (*c - '0');
        // Tested after each digit, so even a very long text stops before number can overflow.
        if (number > high) {
            return true;
        }
    }
    if (number < low) {
        return true;
    }
    *value = static_cast<int>(number);
    return false;
}
