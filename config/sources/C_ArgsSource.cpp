#include "config/sources/C_ArgsSource.h"

bool nextArgumentWord(C_ArgSourceStack& stack, std::string& word)
{
    while (!stack.sources.empty()) {
        // Keep the source alive while it is asked, even if it pushes others.
        U_RefPtr<C_ArgsSource> top = stack.sources.back();
        word = top->next(stack.substitute);
        if (!word.empty()) return true;
        // Exhausted: remove it (it is still the top: a source pushes nothing).
        stack.sources.pop_back();
    }
    word.clear();
    return false;
}
