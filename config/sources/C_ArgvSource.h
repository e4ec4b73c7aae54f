#pragma once
// Argument words held in memory: the words of the command line.

#include "config/sources/C_ArgsSource.h"

#include <string>
#include <vector>

class C_ArgvSource : public C_ArgsSource {
public:
    // Copies the words.
    C_ArgvSource(const C_Product& product, const std::vector<std::string>& words);
    // Copies `count` words (none for a null array).
    C_ArgvSource(const C_Product& product, int count, char** words);

    // The next word (the substitute flag plays no part); empty at the end.
    // An empty word therefore ends the source: the words after it are not read.
    std::string next(bool substitute) override;

private:
    std::vector<std::string> m_words;
    std::size_t m_position = 0;
};
