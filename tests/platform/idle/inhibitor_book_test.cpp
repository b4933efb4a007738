// The inhibitors served: a cookie is its caller's, and a caller that leaves
// the bus lifts its own and no one else's.
#include <gtest/gtest.h>

#include "platform/idle/inhibitor_book.h"

namespace {

// Exercises the book of inhibitors with made-up bus names, no bus needed. An inhibit gives a
// cookie, which is lifted either by its caller handing it back or by that caller leaving the bus;
// the book holds something until the last one is gone. The last test sets the cookie counter by
// hand to reach its wrap.
TEST(InhibitorBook, OnlyTheCallerLiftsItsCookie) {
    InhibitorBook book = {};
    std::uint32_t player = book_inhibit(&book, ":1.7", "a player", "a video");
    std::uint32_t browser = book_inhibit(&book, ":1.9", "a browser", "a call");
    EXPECT_NE(player, 0u);
    EXPECT_NE(player, browser);
    // True means refused: nothing was lifted. The player's cookie must survive this, as its own
    // caller lifts it two lines below.
    EXPECT_TRUE(book_uninhibit(&book, ":1.9", player));  // not the browser's
    EXPECT_TRUE(book_uninhibit(&book, ":1.7", 12345));
    EXPECT_FALSE(book_uninhibit(&book, ":1.7", player));
    EXPECT_TRUE(book_uninhibit(&book, ":1.7", player));  // lifted already
    EXPECT_TRUE(book_holds_any(book));
    EXPECT_FALSE(book_uninhibit(&book, ":1.9", browser));
    EXPECT_FALSE(book_holds_any(book));
}

TEST(InhibitorBook, ACallerThatLeavesLiftsAllOfItsOwn) {
    InhibitorBook book = {};
    book_inhibit(&book, ":1.7", "a player", "one");
    book_inhibit(&book, ":1.8", "a browser", "two");
    book_inhibit(&book, ":1.7", "a player", "three");
    EXPECT_EQ(book_owner_left(&book, ":1.7"), 2);
    EXPECT_EQ(book_owner_left(&book, ":1.7"), 0);
    EXPECT_TRUE(book_holds_any(book));
    EXPECT_EQ(book_owner_left(&book, ":1.8"), 1);
    EXPECT_FALSE(book_holds_any(book));
}

TEST(InhibitorBook, CookiesSkipZeroAndThoseStillHeld) {
    InhibitorBook book = {};
    // The counter stands at 0xfffffffe, so the next cookie is 0xffffffff. The one after would wrap
    // to 0, which is skipped, giving 1.
    book.last_cookie = 0xffffffffu - 1;
    std::uint32_t last = book_inhibit(&book, ":1.1", "a", "b");
    std::uint32_t wrapped = book_inhibit(&book, ":1.1", "a", "b");
    EXPECT_EQ(last, 0xffffffffu);
    EXPECT_EQ(wrapped, 1u);
    book.last_cookie = 0;
    EXPECT_EQ(book_inhibit(&book, ":1.1", "a", "b"), 2u);  // 1 is still held
}

}  // namespace
