/*
 * Keeps the inhibitors in a plain vector searched from end to end, with cookies drawn from a
 * wrapping counter. The service compares book_holds_any before and after a change to tell when the
 * first came or the last went.
 */
#include "inhibitor_book.h"

#include <algorithm>

std::uint32_t book_inhibit(InhibitorBook* book, const std::string& owner, const std::string& application,
                           const std::string& reason) {
    // 0 is no cookie to a caller; a cookie still held is not handed out twice.
    bool taken;
    do {
        ++book->last_cookie;
        // After 4294967295 the counter wraps to 0, which is refused; 1 comes next, or 2 if 1 is
        // still held.
        taken = book->last_cookie == 0 ||
                std::any_of(book->held.begin(), book->held.end(),
                            [book](const Inhibitor& held) { return held.cookie == book->last_cookie; });
    } while (taken);
    book->held.push_back({book->last_cookie, owner, application, reason});
    return book->last_cookie;
}

bool book_uninhibit(InhibitorBook* book, const std::string& owner, std::uint32_t cookie) {
    for (auto held = book->held.begin(); held != book->held.end(); ++held) {
        if (held->cookie == cookie && held->owner == owner) {
            book->held.erase(held);
            return false;
        }
    }
    return true;
}

int book_owner_left(InhibitorBook* book, const std::string& owner) {
    auto first_gone = std::remove_if(book->held.begin(), book->held.end(),
                                     [&owner](const Inhibitor& held) { return held.owner == owner; });
    // Counted before the erase, which invalidates first_gone.
    int gone = static_cast<int>(book->held.end() - first_gone);
    book->held.erase(first_gone, book->held.end());
    return gone;
}

bool book_holds_any(const InhibitorBook& book) {
    return !book.held.empty();
}
