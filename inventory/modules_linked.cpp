// The modules' code linked into the program itself (the tests, the fuzz
// targets): nothing to load.
#include "inventory/library_modules.h"

namespace inventory {

const ProjFunctions* proj_functions(std::string&) { return inventory_proj_functions(); }
const NetcdfFunctions* netcdf_functions(std::string&) { return inventory_netcdf_functions(); }

}  // namespace inventory
