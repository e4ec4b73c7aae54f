/*
 * Keeps one process-wide function pointer, unsynchronised, and forwards each step to it when set.
 */
#include "platform/RewriteObserver.h"

namespace {
RewriteObserver observer = nullptr;
}  // namespace

void setRewriteObserver(RewriteObserver newObserver)
{
    observer = newObserver;
}

void observeRewrite(const char* step, const std::string& name)
{
    if (observer)
        observer(step, name);
}
