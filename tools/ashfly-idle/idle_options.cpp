/*
 * Turns the argument vector into an IdleOptions, and an IdleOptions back into the words that start
 * the same watch. The parser fills in the defaults, reads the words from left to right and stops
 * at the first error, --help or --version. Rules that span several switches wait until every word
 * is read, so the switches may come in any order. What watch_arguments writes has to parse back to
 * the same after, lock_after and locker, so a new switch for the watch needs both directions.
 */
#include "idle_options.h"

#include "tool_answers.h"

const char IDLE_USAGE[] =
    "usage: ashfly-idle [--after SECONDS] [--lock-after SECONDS [--locker COMMAND]]\n"
    "       ashfly-idle --enable [--after SECONDS] [--lock-after SECONDS\n"
    "                   [--locker COMMAND]]\n"
    "       ashfly-idle --disable\n"
    "       ashfly-idle --help | --version\n"
    "Starts the ashfly screen saver (ashfly /s) each time the session has been\n"
    "idle for SECONDS, on GNOME, KDE, sway and X, and not while a video player\n"
    "or browser holds the saver off.\n"
    "  --after SECONDS       idle time before the saver, 1 to 32767 (default 600)\n"
    "  --lock-after SECONDS  lock the session SECONDS after the saver started,\n"
    "                        while it still covers the screen, then end it\n"
    "  --locker COMMAND      the locker to run for that, by /bin/sh (swaylock -f\n"
    "                        on sway, xsecurelock on X); without it the desktop's\n"
    "                        own lock (GNOME, KDE)\n"
    "  --enable              start the watch with these switches at each login:\n"
    "                        the autostart entry\n"
    "                        ~/.config/autostart/ashfly-idle.desktop\n"
    "  --disable             remove that entry\n"
    "Each switch also takes its value as --switch=value. ashfly itself locks\n"
    "nothing and reads no password. The manual: man 6 ashfly-idle\n";

bool parse_idle_options(int argc, const char* const* argv, IdleOptions* options, std::string* error) {
    *options = IdleOptions{TASK_WATCH, DEFAULT_AFTER_SECONDS, 0, "", false};
    // Kept apart from the locker string, whose empty value already stands for the desktop's own
    // lock.
    bool locker_given = false;
    std::string task_flag;
    for (int i = 1; i < argc; ++i) {
        SwitchWord word = read_switch_word(argv[i]);
        const std::string& flag = word.name;
        if (flag == "--help" || flag == "-h") {
            // Returns at once, so what follows is never looked at: "--help --bogus" shows the
            // help, while "--bogus --help" is an error.
            options->task = TASK_HELP;
            return false;
        }
        if (flag == "--version") {
            options->task = TASK_VERSION;
            return false;
        }
        // With a joined value, as in --enable=yes, neither name matches here and the word ends up
        // as an unknown argument.
        if ((flag == "--enable" || flag == "--disable") && !word.joined) {
            if (!task_flag.empty()) {
                *error =
                    task_flag == flag ? flag + " is given twice" : task_flag + " and " + flag + " exclude each other";
                return true;
            }
            task_flag = flag;
            options->task = flag == "--enable" ? TASK_ENABLE : TASK_DISABLE;
            continue;
        }
        if (flag != "--after" && flag != "--lock-after" && flag != "--locker") {
            *error = "unknown argument '" + std::string(argv[i]) + "'";
            return true;
        }
        // The index goes along by address, so that a value in a word of its own (--after 300) can
        // be stepped over.
        const char* value = switch_value(word, argc, argv, &i);
        // lock_after is its own marker, since 0 lies below the accepted range. after starts out at
        // 600 and needs after_given to tell a default from a given value.
        bool twice = flag == "--after"        ? options->after_given
                     : flag == "--lock-after" ? options->lock_after != 0
                                              : locker_given;
        if (twice) {
            *error = flag + " is given twice";
            return true;
        }
        if (flag == "--locker") {
            locker_given = true;
            if (value == nullptr || *value == '\0') {
                *error = "--locker takes a command, such as 'swaylock -f'";
                return true;
            }
            options->locker = value;
            continue;
        }
        int* target = flag == "--after" ? &options->after : &options->lock_after;
        options->after_given = options->after_given || flag == "--after";
        if (parse_whole_number(value, 1, MAX_SECONDS, target)) {
            *error = flag + " takes a whole number of seconds from 1 to " + std::to_string(MAX_SECONDS) +
                     (value ? ", not '" + std::string(value) + "'" : "");
            return true;
        }
    }
    // Checked only after the loop, because --locker may stand before --lock-after.
    if (locker_given && options->lock_after == 0) {
        *error = "--locker needs --lock-after SECONDS: when to lock";
        return true;
    }
    // No test of the locker is needed: one without --lock-after was turned away just above.
    if (options->task == TASK_DISABLE && (options->after_given || options->lock_after != 0)) {
        *error = "--disable takes no other switch";
        return true;
    }
    return false;
}

// The idle time is written out even when it is the default. A locker command stays one word with
// its spaces: after 300, lock_after 10 and "swaylock -f" give six words, the last of them
// "swaylock -f".
std::vector<std::string> watch_arguments(const IdleOptions& options) {
    std::vector<std::string> words = {"--after", std::to_string(options.after)};
    if (options.lock_after != 0) {
        words.insert(words.end(), {"--lock-after", std::to_string(options.lock_after)});
    }
    if (!options.locker.empty()) {
        words.insert(words.end(), {"--locker", options.locker});
    }
    return words;
}
