// File names of the batch run.
#pragma once

#include <string>

namespace colvarin {

// Name without its extension and without any other dot: the last dot and what
// follows go, the dots before it are dropped (my.photo.jpg gives myphoto). A
// name without a dot gives an empty text.
std::string StripExtension(const std::string& Name);

// Path with every run of separators collapsed to one; a path that begins with
// two separators keeps both (a network path).
std::string FixPath(const std::string& Path);

}  // namespace colvarin
