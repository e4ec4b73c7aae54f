/*
 * Holds the product table and the process-wide current product. findProduct matches a word against
 * the table's names. Constructing a C_Product from a known word puts a copy of it into a
 * counted-pointer holder, which currentProduct reads and resetCurrentProduct clears. The product
 * field accessors read one column of the row through field, giving an empty string for a missing
 * or unknown product.
 */
#include "config/product/C_Product.h"

#include "core/U_CountedPtr.h"

#include <cstring>

namespace {
// The all-null last row marks the end for callers that walk productTable. findProduct itself stops
// at productCount.
const ProductTableRow kProductTable[productCount + 1] = {
    {"KVCPP", "KVCPPBIN", "KVCPPHELPFILES", "kvcpp", "kvcpp", "KVCPPOUTPATH", "kvcpp", "KVCPPTEMPFILES"},
    {"KVC", "KVCBIN", "KVCHELPFILES", "kvc", "kvc", "KVCOUTPATH", "kvc", "KVCTEMPFILES"},
    {"KVD", "KVDBIN", "KVDHELPFILES", "kvd", "kvd", "KVDOUTPATH", "kvd", "KVDTEMPFILES"},
    {"KVJ", "KVJBIN", "KVJHELPFILES", "kvj", "kvj", "KVJOUTPATH", "kvj", "KVJTEMPFILES"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

U_CountedPtr<C_Product>& currentHolder()
{
    static U_CountedPtr<C_Product> holder;
    return holder;
}

char asciiLower(char c)
{
    // Only A-Z are folded, so bytes of 0x80 and above are never changed.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// member points to one column of ProductTableRow, so this single helper serves every productX
// accessor through row->*member.
std::string field(const C_Product* product, const char* ProductTableRow::*member)
{
    if (product == nullptr) return std::string();
    const ProductTableRow* row = productRow(*product);
    return row ? std::string(row->*member) : std::string();
}
} // namespace

const ProductTableRow* productTable()
{
    return kProductTable;
}

int findProduct(const char* word)
{
    if (word == nullptr) return -1;
    // Only the first 9 characters take part.
    std::string copy(word, strnlen(word, 9));
    for (char& c : copy)
        if (c == '+') c = 'P';
    for (int row = 0; row < productCount; ++row) {
        const char* name = kProductTable[row].name;
        // Comparing lengths first keeps "KV" from matching the start of "KVC".
        if (std::strlen(name) != copy.size()) continue;
        bool same = true;
        for (std::string::size_type i = 0; i < copy.size() && same; ++i)
            same = asciiLower(name[i]) == asciiLower(copy[i]);
        if (same) return row;
    }
    return -1;
}

C_Product::C_Product(const char* word) : m_word(word ? word : ""), m_row(word ? findProduct(word) : -1)
{
    // A heap copy becomes current, not this object, so the current product outlives a temporary.
    // The defaulted copy constructor does not run this constructor again. Assigning to the holder
    // releases the previous product.
    if (m_row != -1) currentHolder() = U_CountedPtr<C_Product>(new C_Product(*this));
}

C_Product* currentProduct()
{
    return currentHolder().get();
}

void resetCurrentProduct()
{
    currentHolder() = U_CountedPtr<C_Product>();
}

const ProductTableRow* productRow(const C_Product& product)
{
    const int row = product.row();
    // Row -1 and any other out-of-range row give null, which field turns into an empty string.
    return (row >= 0 && row < productCount) ? &kProductTable[row] : nullptr;
}

std::string productName(const C_Product& product) { return field(&product, &ProductTableRow::name); }
std::string productName() { return field(currentProduct(), &ProductTableRow::name); }
std::string productBinVariable(const C_Product& product) { return field(&product, &ProductTableRow::binVariable); }
std::string productBinVariable() { return field(currentProduct(), &ProductTableRow::binVariable); }
std::string productLowerName(const C_Product& product) { return field(&product, &ProductTableRow::lowerName); }
std::string productLowerName() { return field(currentProduct(), &ProductTableRow::lowerName); }
std::string productHelpFilesVariable(const C_Product& product)
{
    return field(&product, &ProductTableRow::helpFilesVariable);
}
std::string productHelpFilesVariable() { return field(currentProduct(), &ProductTableRow::helpFilesVariable); }
