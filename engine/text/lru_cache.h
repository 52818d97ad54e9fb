#pragma once
// A small least-recently-used map with a fixed capacity.
#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace eng::text {

template <typename K, typename V>
class LruCache {
  public:
    explicit LruCache(size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {}

    // The cached value (now the most recent), or null.
    const V* find(const K& key) {
        auto it = map_.find(key);
        if (it == map_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->second;
    }

    // Inserts or replaces; the least recently used entry goes when full.
    const V& put(const K& key, V value) {
        auto it = map_.find(key);
        if (it != map_.end()) {
            it->second->second = std::move(value);
            order_.splice(order_.begin(), order_, it->second);
            return it->second->second;
        }
        if (map_.size() >= capacity_) {
            map_.erase(order_.back().first);
            order_.pop_back();
        }
        order_.emplace_front(key, std::move(value));
        map_.emplace(key, order_.begin());
        return order_.front().second;
    }

    void clear() {
        map_.clear();
        order_.clear();
    }
    size_t size() const { return map_.size(); }
    size_t capacity() const { return capacity_; }

  private:
    size_t capacity_;
    std::list<std::pair<K, V>> order_;
    std::unordered_map<K, typename std::list<std::pair<K, V>>::iterator> map_;
};

}  // namespace eng::text
