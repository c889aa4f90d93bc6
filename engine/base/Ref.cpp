#include "engine/base/Ref.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace eng {

Ref::~Ref() = default;

void Ref::retain() { ++_referenceCount; }

void Ref::release() {
    if (_referenceCount == 0) {
        log("Ref: release of an object that is already released (ignored)");
        return;
    }
    if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) {
    if (object) _objects.push_back(object);
}

void AutoreleasePool::clear() {
    if (_clearing) return;
    _clearing = true;
    // Two buffers taking turns keep their capacity, so a frame's drain allocates nothing. What the
    // releases autorelease goes into the other buffer, for the next drain.
    _draining.swap(_objects);
    for (Ref* o : _draining) o->release();
    _draining.clear();
    _clearing = false;
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace eng
