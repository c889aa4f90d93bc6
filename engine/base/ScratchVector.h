#pragma once
// A std::vector borrowed for the length of a call, for the snapshots and work lists that run every
// frame (touch delivery, listener order, child lists walked while they may change). Its buffer
// comes from a per-thread pool and goes back with its capacity, so once the largest list has been
// seen they allocate nothing. Nested borrows (a callback that dispatches again) each get their own
// buffer. The contents are cleared on return, so references they held (RefPtr) end with the borrow.
#include <utility>
#include <vector>

namespace eng {

template <class T>
class ScratchVector {
public:
    ScratchVector() : _items(take()) {}
    template <class It>
    ScratchVector(It first, It last) : _items(take()) {
        _items.assign(first, last);
    }
    ScratchVector(const ScratchVector& other) : _items(take()) { _items = other._items; }
    ScratchVector& operator=(const ScratchVector& other) {
        _items = other._items;
        return *this;
    }
    ~ScratchVector() { giveBack(std::move(_items)); }

    std::vector<T>& operator*() { return _items; }
    const std::vector<T>& operator*() const { return _items; }
    std::vector<T>* operator->() { return &_items; }
    const std::vector<T>* operator->() const { return &_items; }

    auto begin() { return _items.begin(); }
    auto end() { return _items.end(); }
    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }

private:
    using Pool = std::vector<std::vector<T>>;

    // The thread's pool goes when the thread ends. Borrows after that (from the destructors of
    // statics or of other thread-locals) just use plain vectors.
    static Pool*& slot() {
        thread_local Pool* pool = nullptr;
        return pool;
    }
    static bool& ended() {
        thread_local bool gone = false;
        return gone;
    }
    struct Owner {
        ~Owner() {
            delete slot();
            slot() = nullptr;
            ended() = true;
        }
    };
    static Pool* pool() {
        Pool*& pool = slot();
        if (!pool && !ended()) {
            thread_local Owner owner;
            pool = new Pool();
        }
        return pool;
    }
    static std::vector<T> take() {
        Pool* spare = pool();
        if (!spare || spare->empty()) return {};
        std::vector<T> items = std::move(spare->back());
        spare->pop_back();
        return items;
    }
    static void giveBack(std::vector<T>&& items) {
        items.clear();
        if (items.capacity() == 0) return;
        if (Pool* spare = pool()) spare->push_back(std::move(items));
    }

    std::vector<T> _items;
};

}  // namespace eng
