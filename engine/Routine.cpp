/*
 * Resumes a routine chain at its innermost waiting coroutine and rethrows what escaped the
 * outermost one.
 */
#include "engine/Routine.h"

namespace engine {

void Routine::resume() {
    if (!handle_ || handle_.done())
        return;
    auto& root = handle_.promise();
    root.wait = {};
    Handle at = root.leaf ? root.leaf : handle_;
    at.resume();
    if (handle_.done() && root.error)
        std::rethrow_exception(root.error);
}

} // namespace engine
