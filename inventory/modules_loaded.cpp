// The modules opened by the program when a command first needs one: beside
// the program (the build tree) or in LIBDIR/inventory (installed).
#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "inventory/library_modules.h"

namespace inventory {

namespace {

namespace fs = std::filesystem;

// The entry `symbol` of the module `file`; null with the reason.
void* load_entry(const char* file, const char* symbol, std::string& why) {
  std::error_code error;
  const fs::path here = fs::read_symlink("/proc/self/exe", error).parent_path();
  if (error) {
    why = "cannot find the module " + std::string(file) + ": " + error.message();
    return nullptr;
  }
  for (const fs::path& path : {here / INVENTORY_MODULE_DIR / file, here / file}) {
    if (!fs::exists(path, error)) continue;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* text = ::dlerror();
      const std::string reason = text != nullptr ? text : "";
      // The loader's words for a mapping or an allocation the system
      // refused (errno is not kept).
      const bool memory = reason.find("failed to map segment") != std::string::npos ||
                          reason.find("annot allocate memory") != std::string::npos ||
                          reason.find("out of memory") != std::string::npos;
      why =
          (memory ? "not enough memory to load " : "cannot load ") + path.string() + ": " + reason;
      return nullptr;
    }
    void* entry = ::dlsym(module, symbol);
    if (entry == nullptr)
      why = path.string() + " is no module of this inventory (no " + symbol + ")";
    return entry;
  }
  why = "the module " + std::string(file) + " is not installed (in " +
        (here / INVENTORY_MODULE_DIR).lexically_normal().string() + ")";
  return nullptr;
}

// The module's table through its entry, loaded once.
template <typename Functions>
const Functions* functions_of(const char* file, const char* symbol, std::string& why) {
  using Entry = const Functions* (*)();
  static const Functions* const loaded = [&]() -> const Functions* {
    void* entry = load_entry(file, symbol, why);
    return entry != nullptr ? reinterpret_cast<Entry>(entry)() : nullptr;
  }();
  if (loaded == nullptr && why.empty()) why = std::string("the module ") + file + " did not load";
  return loaded;
}

}  // namespace

const ProjFunctions* proj_functions(std::string& why) {
  return functions_of<ProjFunctions>("inventory-proj.so", "inventory_proj_functions", why);
}

const NetcdfFunctions* netcdf_functions(std::string& why) {
  return functions_of<NetcdfFunctions>("inventory-netcdf.so", "inventory_netcdf_functions", why);
}

}  // namespace inventory
