// The inhibitors held through org.freedesktop.ScreenSaver: each cookie
// belongs to the bus connection that asked for it (its unique name, such as
// ":1.42"), so only that caller can lift it, and a caller that leaves the bus
// (a player that crashed) lifts all of its own. No library's types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Inhibitor {
    std::uint32_t cookie;
    std::string owner;        // the caller's unique bus name
    std::string application;  // as the caller named itself
    std::string reason;
};

struct InhibitorBook {
    std::vector<Inhibitor> held;
    std::uint32_t last_cookie;  // cookies count up from 1 and skip 0
};

// A new inhibitor for owner; its cookie.
std::uint32_t book_inhibit(InhibitorBook* book, const std::string& owner, const std::string& application,
                           const std::string& reason);

// Lifts the inhibitor with that cookie if owner holds it. True when there is
// no such inhibitor of owner's (nothing changes then).
bool book_uninhibit(InhibitorBook* book, const std::string& owner, std::uint32_t cookie);

// Lifts every inhibitor of an owner that left the bus; how many went.
int book_owner_left(InhibitorBook* book, const std::string& owner);

bool book_holds_any(const InhibitorBook& book);
