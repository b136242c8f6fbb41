/*
 * Answers message boxes through a replaceable handler, or logs them to standard error with the
 * default answer when headless or without a handler. MessageBox copies the handler under the mutex
 * and calls it after release, so a handler may open another box or replace itself without
 * deadlock.
 */
#include "platform/os/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace os {
namespace {

std::mutex handlerMutex;
MessageBoxHandler currentHandler;

bool Headless() {
  const char* v = std::getenv("FEROLUND_HEADLESS");
  return v && std::strcmp(v, "0") != 0 && *v;
}

int LogBox(const std::string& text, const std::string& caption, unsigned flags) {
  std::fprintf(stderr, "[box] %s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  return DefaultAnswer(flags);
}

}  // namespace

int DefaultAnswer(unsigned flags) {
  static const int buttons[][3] = {
      {IDOK, IDOK, IDOK},          {IDOK, IDCANCEL, IDCANCEL}, {IDOK, IDOK, IDOK},
      {IDYES, IDNO, IDCANCEL},     {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL}};
  // Bits 0-3 pick the row and bits 8-11 the column: 0x104 gives row 4, column 1, IDNO. Values
  // beyond the table count as 0.
  unsigned kind = flags & 0xF;
  if (kind > 5) kind = 0;
  unsigned def = (flags >> 8) & 0xF;
  if (def > 2) def = 0;
  return buttons[kind][def];
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> lock(handlerMutex);
    handler = currentHandler;
  }
  if (Headless() || !handler) return LogBox(text, caption, flags);
  return handler(text, caption, flags);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(handlerMutex);
  MessageBoxHandler previous = std::move(currentHandler);
  currentHandler = std::move(handler);
  return previous;
}

}  // namespace os
