// A fresh directory of a test's own under /tmp, and the tree walks the tests
// need around it. A ScratchDirectory is removed, with everything in it, when
// it goes out of scope; its path is empty when none could be made, which
// fails the test at once.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

// The names in a directory, without "." and "..", sorted; empty when it
// cannot be read.
inline std::vector<std::string> directory_entries(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Removes a file, a link (not what it points to) or a whole directory tree.
inline void remove_tree(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        chmod(path.c_str(), 0700);  // a test may have made it read-only
        for (const std::string& name : directory_entries(path)) {
            remove_tree(path + "/" + name);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

struct ScratchDirectory {
    // label names the directory (/tmp/ashfly-<label>-XXXXXX) so leftovers
    // tell which test made them.
    explicit ScratchDirectory(const std::string& label) {
        std::string pattern = "/tmp/ashfly-" + label + "-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) != nullptr) {
            path = name.data();
        }
        EXPECT_FALSE(path.empty()) << "no scratch directory could be made in /tmp";
    }
    ~ScratchDirectory() {
        if (!path.empty()) {
            remove_tree(path);
        }
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::string path;
};
