#pragma once
// The time endpoint's answer.

#include <cstdint>

#include "engine/core/json_record.h"

namespace protocol {

struct TimeSycRsp {
    int64_t CurrentTime = 0;  // Unix seconds, UTC
    MT_RECORD(TimeSycRsp, CurrentTime);
};

}  // namespace protocol
