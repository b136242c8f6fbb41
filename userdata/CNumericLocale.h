#pragma once
// Numbers in the files this store reads and writes are C-locale text whatever locale the
// window layer has set: this switches the calling thread to it for a scope.
#include <locale.h>

class CNumericLocale {
 public:
  CNumericLocale() : locale_(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0))) {
    if (locale_) previous_ = uselocale(locale_);
  }
  ~CNumericLocale() {
    if (locale_) {
      uselocale(previous_);
      freelocale(locale_);
    }
  }
  CNumericLocale(const CNumericLocale&) = delete;
  CNumericLocale& operator=(const CNumericLocale&) = delete;

 private:
  locale_t locale_;
  locale_t previous_ = static_cast<locale_t>(0);
};
