/*
 * Holds command-line words copied at construction and hands them out in order through a position
 * index. Once past the end it returns an empty word.
 */
#include "config/sources/C_ArgvSource.h"

C_ArgvSource::C_ArgvSource(const C_Product& product, const std::vector<std::string>& words)
    : C_ArgsSource(product), m_words(words)
{
}

C_ArgvSource::C_ArgvSource(const C_Product& product, int count, char** words) : C_ArgsSource(product)
{
    // A null array gives no words, whatever `count` is; a zero or negative count also gives none.
    for (int i = 0; words != nullptr && i < count; ++i)
        m_words.emplace_back(words[i] ? words[i] : "");
}

std::string C_ArgvSource::next(bool /*substitute*/)
{
    if (m_position >= m_words.size()) return std::string();
    return m_words[m_position++];
}
