#pragma once
// The product row selected for the settings listing: set for the time of a
// parse, when a command line becomes the current one and by selecting a
// product by word. -1 at start-up.

int selectedProductRow();
void setSelectedProductRow(int row);

// findProduct, and the row becomes the selected product row; true when the
// product table holds the word.
bool selectProduct(const char* word);
