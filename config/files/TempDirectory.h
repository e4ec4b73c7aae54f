#pragma once
// The product's directory for temporary files, found from the environment.

#include "config/product/C_Product.h"

#include <string>

// The temporary directory: the product's temporary-files variable when set
// (which must then name a usable directory), else TMP when usable, else
// TMPDIR when usable, else "/tmp". Raises U_UserException listing every
// directory tried when none is usable.
std::string findTempDir(const C_Product& product);
std::string findTempDir();
