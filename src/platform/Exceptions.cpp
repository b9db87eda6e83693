/*
 * Throws the silent abort and fills the placeholders of message texts in a single pass over the
 * pattern.
 */
#include "platform/Exceptions.h"

namespace colvarin {

void Abort() { throw EAbort("Opération abandonnée"); }

std::string Format(const std::string& Pattern, std::initializer_list<std::string> Args) {
  std::string out;
  out.reserve(Pattern.size() + 16);
  auto next = Args.begin();
  for (size_t i = 0; i < Pattern.size(); ++i) {
    const char c = Pattern[i];
    if (c == '%' && i + 1 < Pattern.size()) {
      const char k = Pattern[i + 1];
      if (k == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (k == 's' || k == 'd') {
        // %s and %d are treated alike, since the arguments are text already. Once they run out, a
        // placeholder yields nothing.
        if (next != Args.end()) out += *next++;
        ++i;
        continue;
      }
    }
    // A % at the end or before another letter is copied as it stands.
    out += c;
  }
  return out;
}

}  // namespace colvarin
