// Selecting a product row by word, for the settings listing.

#include "config/commandline/C_CmdArgs.h"
#include "config/product/C_Product.h"

bool selectProduct(const char* word)
{
    const int row = findProduct(word);
    setSelectedProductRow(row);
    return row != -1;
}
