#pragma once
// The analyser products of the family, the product chosen by the first
// argument and the process-wide current product.

#include <string>

// One row of the product table: the product's names and the names of its
// environment variables. (The option-name tables and configuration sections
// of a product are kept by their own modules, indexed by the row.)
struct ProductTableRow {
    const char* name;               // upper case; the product word
    const char* binVariable;        // bin directory (required)
    const char* helpFilesVariable;
    const char* lowerName;          // configuration file and other product files
    const char* rcName;             // rc file: "." + rcName + "rc"
    const char* outputPathVariable;
    const char* thirdLowerName;     // not read
    const char* tempFilesVariable;
};

// Number of products; rows 0 to 3 are KVCPP, KVC, KVD, KVJ.
constexpr int productCount = 4;

// The table: productCount rows and an all-null end row.
const ProductTableRow* productTable();

// The row whose name equals the word's first 9 characters, ignoring ASCII
// letter case and reading '+' as 'P'; -1 when no row does (or word is null).
int findProduct(const char* word);

// A product word and its row of the product table (-1 when not held).
class C_Product {
public:
    // A null word gives an empty word and row -1. A word the table holds
    // makes a copy of this product the current product (releasing the old).
    explicit C_Product(const char* word);
    // Copies word and row; leaves the current product alone.
    C_Product(const C_Product& other) = default;
    C_Product& operator=(const C_Product& other) = default;

    // The table holds the product.
    bool known() const { return m_row != -1; }
    int row() const { return m_row; }
    const std::string& word() const { return m_word; }

private:
    std::string m_word;
    int m_row;
};

// The process-wide current product; null until a known product was made.
C_Product* currentProduct();
// Forgets the current product (for tests that need the state of start-up).
void resetCurrentProduct();

// Row fields as copies; empty for a product the table does not hold. The
// forms without a product read the current product (empty when none).
std::string productName(const C_Product& product);
std::string productName();
std::string productBinVariable(const C_Product& product);
std::string productBinVariable();
std::string productLowerName(const C_Product& product);
std::string productLowerName();
std::string productHelpFilesVariable(const C_Product& product);
std::string productHelpFilesVariable();
// The row of a product, or null when the table does not hold it.
const ProductTableRow* productRow(const C_Product& product);
