// The user's XDG autostart entry for the watch,
// $XDG_CONFIG_HOME/autostart/ashfly-idle.desktop (~/.config/autostart/...),
// which GNOME, KDE and other XDG desktops run at login, and which systemd's
// autostart generator accepts (it has no X-GNOME-Autostart-Phase). sway runs
// no such entries: its config takes an exec line instead.
#pragma once

#include <string>
#include <vector>

// The entry's path: under XDG_CONFIG_HOME when that is an absolute path,
// else under HOME's .config; empty when there is neither (null or empty
// values count as unset).
std::string autostart_path(const char* config_home, const char* home);

// One argument as a desktop entry's Exec key holds it: quoted where the
// entry rules reserve a character, % doubled, and escaped again as the
// entry's string values are.
std::string desktop_exec_word(const std::string& word);

// One argument as /bin/sh reads it (sway's exec lines go through it).
std::string shell_word(const std::string& word);

// The whole entry that runs program with the arguments.
std::string autostart_entry_text(const std::string& program, const std::vector<std::string>& arguments);

// The line for sway's config that does the same.
std::string sway_exec_line(const std::string& program, const std::vector<std::string>& arguments);

// Writes the entry whole (a temporary file renamed into place), making its
// directories where they are missing. True on failure, with the reason.
bool write_autostart_entry(const std::string& path, const std::string& text, std::string* error);

// Removes the entry; *removed is false where there was none. True on
// failure, with the reason.
bool remove_autostart_entry(const std::string& path, bool* removed, std::string* error);
