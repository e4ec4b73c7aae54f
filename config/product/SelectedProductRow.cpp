/*
 * Holds the selected product row in a function-local static that starts at -1. selectProduct
 * stores findProduct's result even when it is -1, which replaces any earlier choice.
 */
#include "config/product/SelectedProductRow.h"

#include "config/product/C_Product.h"

namespace {
int& selectedRow()
{
    static int row = -1;
    return row;
}
} // namespace

int selectedProductRow()
{
    return selectedRow();
}

void setSelectedProductRow(int row)
{
    selectedRow() = row;
}

bool selectProduct(const char* word)
{
    const int row = findProduct(word);
    setSelectedProductRow(row);
    return row != -1;
}
