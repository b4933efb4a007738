/*
 * Builds the text of a desktop entry that starts a program at login, and writes or removes that
 * entry at a path the caller passes in. The same command can also be given as a sway config line.
 * The two forms quote differently: the entry's words go through desktop_exec_word, the sway line's
 * through shell_word.
 */
#include "autostart_entry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output_files.h"

namespace {

const char ENTRY_NAME[] = "/autostart/ashfly-idle.desktop";

bool is_set(const char* value) {
    return value != nullptr && *value != '\0';
}

// Makes every missing directory of path's parent. True on failure.
bool make_parent_directories(const std::string& path, std::string* error) {
    // The search starts at 1 to pass over a leading slash, and the part after the last slash is
    // never made. For /a/b/c it makes /a and then /a/b; one that already exists is no failure.
    for (std::string::size_type slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        std::string directory = path.substr(0, slash);
        if (mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
            *error = "cannot make the directory " + directory + ": " + std::strerror(errno);
            return true;
        }
    }
    return false;
}

// A desktop entry's string value: backslashes and control characters
// escaped.
std::string desktop_string(const std::string& text) {
    std::string value;
    for (char c : text) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

}  // namespace

// A relative config_home is passed over in favour of home, whereas home is taken as it stands.
std::string autostart_path(const char* config_home, const char* home) {
    if (is_set(config_home) && config_home[0] == '/') {
        return std::string(config_home) + ENTRY_NAME;
    }
    if (is_set(home)) {
        return std::string(home) + "/.config" + ENTRY_NAME;
    }
    return "";
}

std::string desktop_exec_word(const std::string& word) {
    const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    bool quote = word.empty() || word.find_first_of(reserved) != std::string::npos;
    std::string exec;
    for (char c : word) {
        // Inside double quotes these four characters still need a backslash. The word a$b becomes
        // "a\$b" here and "a\\$b" once desktop_string has doubled the backslash.
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            exec += '\\';
        }
        // A single % would begin a field code in an Exec key, and doubling it needs no quotes: 50%
        // becomes 50%%.
        exec += c == '%' ? std::string("%%") : std::string(1, c);
    }
    if (quote) {
        exec = "\"" + exec + "\"";
    }
    // The key's value is a string, whose own escapes come on top.
    return desktop_string(exec);
}

std::string shell_word(const std::string& word) {
    const std::string plain = "-_./=:,+@%";
    bool quote = word.empty();
    for (char c : word) {
        // Only listed characters count as plain, so anything unforeseen, such as a byte outside
        // ASCII, leads to quoting.
        bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    plain.find(c) != std::string::npos;
        quote = quote || !safe;
    }
    if (!quote) {
        return word;
    }
    std::string quoted = "'";
    for (char c : word) {
        // Nothing can be escaped within single quotes, so the quotes are closed, an escaped one is
        // added and they are opened again: it's becomes 'it'\''s'. An empty word comes out as ''.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string autostart_entry_text(const std::string& program, const std::vector<std::string>& arguments) {
    std::string exec = desktop_exec_word(program);
    for (const std::string& argument : arguments) {
        exec += " " + desktop_exec_word(argument);
    }
    // Exec is a command line and needs the quoted words, but TryExec names just the program, so it
    // gets the string escapes alone.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=ashfly idle watch\n"
           "Comment=Starts the ashfly screen saver when the session is idle\n"
           "Exec=" +
           exec +
           "\n"
           "TryExec=" +
           desktop_string(program) +
           "\n"
           "Icon=ashfly\n"
           "Terminal=false\n"
           "NoDisplay=true\n";
}

std::string sway_exec_line(const std::string& program, const std::vector<std::string>& arguments) {
    std::string line = "exec " + shell_word(program);
    for (const std::string& argument : arguments) {
        line += " " + shell_word(argument);
    }
    return line;
}

bool write_autostart_entry(const std::string& path, const std::string& text, std::string* error) {
    // The directories must come first, because begin_file creates its temporary file beside path.
    if (make_parent_directories(path, error)) {
        return true;
    }
    PendingFile file;
    if (begin_file(path, &file, error)) {
        return true;
    }
    // The result needs no check here: a failed write marks the stream, and commit_file tests that
    // mark before it renames.
    std::fputs(text.c_str(), file.stream);
    return commit_file(&file, error);
}

bool remove_autostart_entry(const std::string& path, bool* removed, std::string* error) {
    *removed = false;
    if (unlink(path.c_str()) == 0) {
        *removed = true;
        return false;
    }
    // A missing entry counts as success, with *removed still false.
    if (errno == ENOENT) {
        return false;
    }
    *error = "cannot remove " + path + ": " + std::strerror(errno);
    return true;
}
