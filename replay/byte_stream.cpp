// The reader's slow paths, out of line so the inline reads stay small.
#include "replay/byte_stream.h"

#include <algorithm>
#include <string>

#include "replay/replay_error.h"

namespace replay {

void ByteReader::AwaitOrFail(std::size_t n, const char* what) const {
    if (arriving_ && n <= remaining()) {
        // Never past the data, never back before what has been read.
        arrived_ = std::clamp(arriving_->Await(pos_ + n), arrived_, data_.size());
        if (n <= arrived_ - pos_) return;
    }
    FailShort(n, what);
}

void ByteReader::FailShort(std::size_t n, const char* what) const {
    throw ReplayError(std::string("replay data ends early: ") + what + " needs " + std::to_string(n) + " bytes, " +
                      std::to_string(remaining()) + " remain");
}

void ByteReader::FailShortItems(std::size_t count, const char* what) const {
    throw ReplayError(std::string("replay data ends early: ") + what + " of " + std::to_string(count) +
                      " items does not fit the " + std::to_string(remaining()) + " bytes that remain");
}

}  // namespace replay
