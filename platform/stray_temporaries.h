#pragma once
#include <string>

// Removes the temporary files that an interrupted Save left in directory:
// regular files named as replaceFileAtomically names its temporaries (".qd-"
// and six letters or digits) and last changed over a minute ago. A younger
// one may belong to a Save that another run of the program is making.
void removeStrayTemporaries(const std::string& directory);
