// The browser build's FreeType holds only the modules its fonts need: the TrueType driver, the
// sfnt tables and the smooth rasteriser. FreeType's own start-up (ftinit) registers every module
// it was built with (the auto-hinter and its script tables, CFF, Type 1, PCF, BDF, PFR ...), which
// would keep all of them in the download; defining its four entry points here, as a custom module
// list does, leaves the rest out of the link.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <unordered_map>

namespace {
// The memory each library was made with (the library's record is not public).
std::unordered_map<FT_Library, FT_Memory>& memories() {
  static std::unordered_map<FT_Library, FT_Memory> m;
  return m;
}
}  // namespace

extern "C" {

// FreeType's own, from its base and its modules (not in its public headers).
FT_Memory FT_New_Memory(void);
void FT_Done_Memory(FT_Memory memory);
extern const FT_Module_Class tt_driver_class;
extern const FT_Module_Class sfnt_module_class;
extern const FT_Module_Class ft_smooth_renderer_class;

void FT_Add_Default_Modules(FT_Library library) {
  FT_Add_Module(library, &tt_driver_class);
  FT_Add_Module(library, &sfnt_module_class);
  FT_Add_Module(library, &ft_smooth_renderer_class);
}

// No FREETYPE_PROPERTIES to read in a page.
void FT_Set_Default_Properties(FT_Library) {}

FT_Error FT_Init_FreeType(FT_Library* library) {
  FT_Memory memory = FT_New_Memory();
  if (!memory) return FT_Err_Out_Of_Memory;
  FT_Error error = FT_New_Library(memory, library);
  if (error) {
    FT_Done_Memory(memory);
    return error;
  }
  memories()[*library] = memory;
  FT_Add_Default_Modules(*library);
  return FT_Err_Ok;
}

FT_Error FT_Done_FreeType(FT_Library library) {
  auto it = memories().find(library);
  if (!library || it == memories().end()) return FT_Err_Invalid_Library_Handle;
  FT_Memory memory = it->second;
  memories().erase(it);
  FT_Done_Library(library);
  FT_Done_Memory(memory);
  return FT_Err_Ok;
}
}
