#pragma once
// The window layer's message exception: what it throws when a window, dialog or resource
// cannot be made. The program entry shows its text in a box; every other exception ends
// the program without one.
#include <stdexcept>
#include <string>

namespace os {

class xmsg : public std::runtime_error {
 public:
  explicit xmsg(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace os
