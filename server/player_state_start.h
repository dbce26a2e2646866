#pragma once
// The document every new player starts with, as a load hands it out on one UTC day, with its
// text: the same for every player made that day, so it is put together and written once a day
// instead of once for each of them.

#include <cstdint>
#include <mutex>
#include <string>

#include "server/player_state.h"

namespace server {

class PlayerStateStart {
public:
    struct Document {
        PlayerState State;
        std::string Text;  // what State is written as
    };

    explicit PlayerStateStart(PlayerState start) : _start(std::move(start)) {}

    // The start as of the UTC day of `now`.
    Document AsOf(int64_t now) const;

private:
    const PlayerState _start;
    mutable std::mutex _mutex;
    mutable bool _made = false;
    mutable int64_t _day = 0;
    mutable Document _kept;
};

}  // namespace server
