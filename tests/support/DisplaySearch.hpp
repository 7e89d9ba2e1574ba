#pragma once
// Objects of the display tree found by name below a group, for tests that look inside one panel of many.

#include <engine/display.hpp>

#include <string>

namespace testsupport {

// The first object of that name inside a group, at any depth, or nullptr.
inline engine::DisplayObject* childNamed(engine::Group& group, const std::string& name)
{
    for (const auto& object : group.children()) {
        if (object->name == name) {
            return object.get();
        }
        if (auto* inner = dynamic_cast<engine::Group*>(object.get())) {
            if (engine::DisplayObject* found = childNamed(*inner, name)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace testsupport
