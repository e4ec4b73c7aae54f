#pragma once
// A place that argument words come from (the command line, the rc file, the
// rest of the configuration file, a via or list file), and the stack of such
// places that the argument stream reads from, topmost first.

#include "config/product/C_Product.h"
#include "core/U_Ref.h"

#include <string>
#include <vector>

class C_ArgsSource : public U_Ref {
public:
    explicit C_ArgsSource(const C_Product& product) : m_product(product) {}
    ~C_ArgsSource() override = default;

    // The next word, or an empty word when the source is exhausted (a source
    // never yields an empty word as a word). `substitute` asks a file
    // source to replace environment variables.
    virtual std::string next(bool substitute) = 0;

    const C_Product& product() const { return m_product; }

private:
    C_Product m_product;
};

// Sources used last in, first out, and the substitute flag passed to every
// C_ArgsSource::next.
struct C_ArgSourceStack {
    std::vector<U_RefPtr<C_ArgsSource>> sources;
    bool substitute = true;

    void push(const U_RefPtr<C_ArgsSource>& source) { sources.push_back(source); }
};

// Takes the next word from the topmost source, removing (and releasing)
// every exhausted source on the way; false when the stack runs empty.
bool nextArgumentWord(C_ArgSourceStack& stack, std::string& word);
