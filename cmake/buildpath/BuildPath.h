// A place of this clone or its build folder, as a test names it through a definition of its target
// (cmake/Corvalt.cmake rewrites such a definition, "/clone/build/test/lib/libx.so", into
// corvalt_build_path("lib/libx.so")): the definition is then the same in every clone, and so are the objects
// of the target, which the build cache shares between clones (docs/building.md, "The build cache").
// Included into every source of such a target by the compiler (-include); keep it to this declaration.
#pragma once

// The path `relative` to the build folder: the folder above the one that holds the program or library
// calling it (bin/ or lib/). The text lives as long as the process.
const char* corvalt_build_path(const char* relative);
