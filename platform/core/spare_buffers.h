// SpareBuffers: the storage of lists whose owners went, kept for lists made later, so objects
// made again (a scene loaded again) fill the memory of the last ones instead of asking the heap.
// Bounded in bytes; thread-safe. Keep one as a never-destroyed static, since owners may go while
// statics are torn down at exit.
//
// Depends on: nothing.
#pragma once

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

template <typename List>
class SpareBuffers {
public:
    explicit SpareBuffers(std::size_t maxBytes) : maxBytes_(maxBytes) {}

    // Takes the storage of `list` (left empty) while the spares stay within their bytes.
    void Keep(List& list) {
        const std::size_t bytes = Bytes(list);
        std::lock_guard lock(mutex_);
        if (bytes == 0 || bytes_ + bytes > maxBytes_) return;
        list.clear();
        spares_.push_back(std::move(list));
        bytes_ += bytes;
    }

    // When `list` cannot hold `need` elements, swaps in the smallest spare that can, with the
    // list's elements; the list's own (smaller) storage takes the spare's place. Nothing when no
    // spare is large enough.
    void Fit(List& list, std::size_t need) {
        if (list.capacity() >= need) return;
        std::lock_guard lock(mutex_);
        std::size_t best = spares_.size();
        for (std::size_t i = 0; i < spares_.size(); ++i) {
            if (spares_[i].capacity() >= need &&
                (best == spares_.size() || spares_[i].capacity() < spares_[best].capacity())) {
                best = i;
            }
        }
        if (best == spares_.size()) return;
        List& spare = spares_[best];
        bytes_ -= Bytes(spare);
        spare.assign(list.begin(), list.end());  // within its capacity
        list.swap(spare);
        spare.clear();
        if (spare.capacity() > 0) {
            bytes_ += Bytes(spare);
        } else {
            if (best + 1 != spares_.size()) spare = std::move(spares_.back());
            spares_.pop_back();
        }
    }

private:
    static std::size_t Bytes(const List& list) { return list.capacity() * sizeof(typename List::value_type); }

    std::mutex mutex_;
    std::vector<List> spares_;
    std::size_t bytes_ = 0;
    const std::size_t maxBytes_;
};

}  // namespace platform
