/*
 * Puts the run's options over the user's settings and passes them to the saver through a settings
 * file in a private directory. The order matters: the user's file is read before XDG_CONFIG_HOME
 * is redirected, and the new file is written after it. The old value is kept in file-level
 * variables until the override ends, so one override can be active at a time.
 */
#include "settings_override.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "output_files.h"
#include "settings/settings.h"

namespace {

const char SETTINGS_FILE_NAME[] = "ashfly.ini";
const char CONFIG_VARIABLE[] = "XDG_CONFIG_HOME";

std::string private_directory;
bool had_config_home = false;
std::string old_config_home;

// The file as the saver will read it back: the four stored fields, in order.
bool file_holds(const std::string& path, const SettingsRecord& settings) {
    const std::uint8_t expected[8] = {settings.trail_mode,    settings.system_count,  settings.colour1.red,
                                      settings.colour1.green, settings.colour1.blue,  settings.colour2.red,
                                      settings.colour2.green, settings.colour2.blue};
    // One byte more than the eight expected, so a longer file reads as nine and is refused instead
    // of matching on its first eight.
    std::uint8_t found[9];
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::size_t got = std::fread(found, 1, sizeof found, file);
    std::fclose(file);
    return got == sizeof expected && std::memcmp(found, expected, sizeof expected) == 0;
}

}  // namespace

bool begin_settings_override(const FrameOptions& options, std::string* error) {
    read_settings();
    // A negative number means the option was not given, so the value from the user's file stands.
    if (options.trail >= 0) {
        Settings.trail_mode = static_cast<std::uint8_t>(options.trail);
    }
    if (options.count >= 0) {
        Settings.system_count = static_cast<std::uint8_t>(options.count);
    }
    if (options.has_colour1) {
        Settings.colour1 = options.colour1;
    }
    if (options.has_colour2) {
        Settings.colour2 = options.colour2;
    }

    if (make_private_directory(&private_directory, error)) {
        return true;
    }
    const char* config_home = std::getenv(CONFIG_VARIABLE);
    // Unset and empty are told apart here, so that ending the override can unset the variable
    // instead of leaving it empty.
    had_config_home = config_home != nullptr;
    old_config_home = config_home ? config_home : "";
    set_environment(CONFIG_VARIABLE, private_directory.c_str());
    write_settings(Settings);
    if (!file_holds(private_directory + "/" + SETTINGS_FILE_NAME, Settings)) {
        *error = "cannot write the run's settings file in " + private_directory;
        // Called after the message is built, because it clears the directory name that the message
        // uses.
        end_settings_override();
        return true;
    }
    return false;
}

void end_settings_override() {
    // An empty name means no override is active, which makes a second call harmless.
    if (private_directory.empty()) {
        return;
    }
    remove_private_directory(private_directory, SETTINGS_FILE_NAME);
    private_directory.clear();
    if (had_config_home) {
        set_environment(CONFIG_VARIABLE, old_config_home.c_str());
    } else {
        unset_environment(CONFIG_VARIABLE);
    }
}
