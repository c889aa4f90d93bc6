#pragma once
// How every screen hands over to the next one: through a fade of the given length.
namespace eng {
class Scene;
}

// Replaces the running scene by `next` through a fade of `seconds`; straight away when the fade
// cannot be made. With no `next` (it could not be built) the screen stays, logged under `owner`.
// True when the scene was replaced.
bool fadeToScene(eng::Scene* next, float seconds, const char* owner);
