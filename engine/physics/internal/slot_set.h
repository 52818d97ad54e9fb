#pragma once
// A set of registration slots, gone over in ascending order: the sync visits
// what changed in slot order whatever order it changed in.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng::detail {

class SlotSet {
  public:
    void insert(size_t slot) {
        if (slot / 64 >= words_.size()) words_.resize(slot / 64 + 1);
        words_[slot / 64] |= uint64_t{1} << (slot % 64);
    }
    // Hands `visit` every slot, lowest first, and leaves the set empty. A slot
    // inserted meanwhile is visited too when it lies above the one being visited.
    template <class Visit>
    void drain(Visit&& visit) {
        for (size_t w = 0; w < words_.size(); ++w)
            while (words_[w] != 0) {
                const int bit = std::countr_zero(words_[w]);
                words_[w] &= words_[w] - 1;
                visit(w * 64 + static_cast<size_t>(bit));
            }
    }

  private:
    std::vector<uint64_t> words_;
};

}  // namespace eng::detail
