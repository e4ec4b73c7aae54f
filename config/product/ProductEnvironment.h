#pragma once
// The product's directories and files, found from the environment.

#include "config/product/C_Product.h"

#include <string>


// The value of the product's bin-directory variable with '\' made '/'
// (an empty value is returned as it is). Raises C_ConfigurationException
// "\nERROR: <variable> environment variable not found\n" when it is unset.
std::string productBinDir(const C_Product& product);
// As above for the current product; raises the same error when none is set.
std::string productBinDir();

// The product's default output directory: its output-path variable with
// '\' made '/', else "." (also for a null or unknown product).
std::string productOutputPath(const C_Product* product);

// The rc file ("." + rc name + "rc"): the first readable regular file among
// the directories of <PRODUCT>RCPATH (';'-separated), the working directory
// and HOME; "" when there is none.
std::string rcFilePath(const C_Product& product);
