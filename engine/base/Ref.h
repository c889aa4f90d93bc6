#pragma once
// Intrusive reference counting with an autorelease pool drained once per frame.
// Objects start with a count of 1; create() functions autorelease them so that they live
// until the end of the current frame unless something retains them.
#include <cstddef>
#include <new>
#include <vector>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Deletes the object when the count reaches zero.
    void release();
    // Hands one reference to the current autorelease pool, which releases it at the end of the frame.
    Ref* autorelease();
    [[nodiscard]] unsigned getReferenceCount() const { return _referenceCount; }

protected:
    Ref() = default;

private:
    unsigned _referenceCount = 1;
};

// The pool that create() functions hand their objects to; the director drains it every frame.
class AutoreleasePool {
public:
    static AutoreleasePool& getInstance();
    void addObject(Ref* object);
    // Releases every object added so far (objects added while draining wait for the next drain).
    void clear();
    [[nodiscard]] bool contains(const Ref* object) const;
    [[nodiscard]] std::size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
    std::vector<Ref*> _draining;
    bool _clearing = false;
};

// Two-phase creation: construct, init(), autorelease. Returns nullptr if init fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new (std::nothrow) T();
    if (object && object->init(static_cast<Args&&>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// Keeps a retained reference; the engine's "retained array" and member handles use it.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : _p(p) { if (_p) _p->retain(); }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : RefPtr(o._p) {}
    RefPtr(RefPtr&& o) noexcept : _p(o._p) { o._p = nullptr; }
    ~RefPtr() { if (_p) _p->release(); }
    // Takes over a reference the caller holds already (a fresh object's own), without retaining.
    [[nodiscard]] static RefPtr adopt(T* p) { RefPtr r; r._p = p; return r; }
    RefPtr& operator=(RefPtr o) noexcept { T* t = _p; _p = o._p; o._p = t; return *this; }
    void reset(T* p = nullptr) { *this = RefPtr(p); }
    [[nodiscard]] T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }
    bool operator==(const RefPtr& o) const { return _p == o._p; }

private:
    T* _p = nullptr;
};

// A vector that retains what it holds, in insertion order.
template <class T>
class Vector {
public:
    Vector() = default;
    // Room for `capacity` items; it holds none yet.
    explicit Vector(std::size_t capacity) { _items.reserve(capacity); }
    Vector(const Vector& o) : _items(o._items) { for (T* t : _items) t->retain(); }
    Vector& operator=(const Vector& o) { Vector c(o); std::swap(_items, c._items); return *this; }
    ~Vector() { clear(); }
    void reserve(std::size_t capacity) { _items.reserve(capacity); }
    [[nodiscard]] std::size_t capacity() const { return _items.capacity(); }
    void pushBack(T* t) { if (!t) return; t->retain(); _items.push_back(t); }
    // Puts `t` at index i in place of the item there (retaining the new, releasing the old).
    void replace(std::size_t i, T* t) {
        if (!t || i >= _items.size()) return;
        t->retain();
        std::swap(_items[i], t);
        t->release();
    }
    void eraseObject(T* t) {
        for (auto it = _items.begin(); it != _items.end(); ++it)
            if (*it == t) { _items.erase(it); t->release(); return; }
    }
    void erase(std::size_t i) { T* t = _items.at(i); _items.erase(_items.begin() + static_cast<std::ptrdiff_t>(i)); t->release(); }
    void clear() { auto items = std::move(_items); _items.clear(); for (T* t : items) t->release(); }
    [[nodiscard]] bool contains(const T* t) const { for (T* i : _items) if (i == t) return true; return false; }
    [[nodiscard]] T* at(std::size_t i) const { return _items.at(i); }
    [[nodiscard]] std::size_t size() const { return _items.size(); }
    [[nodiscard]] bool empty() const { return _items.empty(); }
    [[nodiscard]] auto begin() const { return _items.begin(); }
    [[nodiscard]] auto end() const { return _items.end(); }

private:
    std::vector<T*> _items;
};

}  // namespace eng
