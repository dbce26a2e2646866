#pragma once
// Pages the game sends the player to (privacy, terms, rating) open in the browser; where none
// can be started, a bubble tells the player and names the address, so the page is still found.

#include <string>

namespace ui {

class UIPageOpener {
public:
    // "The page could not be opened. Open it in a browser: {0}"
    static constexpr const char* kTextCannotOpenId = "10506";

    // False (after the bubble) when no browser took the address.
    static bool Open(const std::string& url);
};

}  // namespace ui
