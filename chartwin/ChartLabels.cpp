/*
 * Gathers an object's attribute texts into one label and stores labels in a table that the caller
 * owns. The collector keeps the number of labels through the caller's count pointer, and a crowded
 * view resets it to 0 and stops the collection.
 */
#include "chartwin/ChartLabels.h"

#include <cstring>

namespace chartwin {

void LabelTextBuilder::Add(int code, std::string_view text) {
  switch (code) {
    case kAttrObjectName:
      raised_ = true;
      [[fallthrough]];
    case 117:
    case 58:
    case 86:
      text_.append(text);
      text_.push_back(' ');
      break;
    case 72:
      text_.append(text);
      break;
    default:
      break;
  }
}

std::string LabelTextBuilder::Text() const {
  if (text_.size() <= kChartLabelTextMax) return text_;
  // A two-byte character at bytes 39 and 40 makes the cut step back from 40 to 39.
  size_t n = kChartLabelTextMax;
  // Step back over UTF-8 continuation bytes so that the cut leaves whole characters.
  while (n > 0 && (static_cast<unsigned char>(text_[n]) & 0xC0) == 0x80) --n;
  return text_.substr(0, n);
}

ChartLabelCollector::ChartLabelCollector(TChartLabelRecord* records, int capacity, int* count)
    : records_(records), capacity_(capacity), count_(count) {}

void ChartLabelCollector::Clear() {
  std::memset(records_, 0, sizeof(TChartLabelRecord) * static_cast<size_t>(capacity_));
  *count_ = 0;
}

bool ChartLabelCollector::IsDuplicatePoint(int32_t x, int32_t y) const {
  if (*count_ <= 0) return false;
  const TChartLabelRecord& prev = records_[*count_ - 1];
  return prev.X == x && prev.Y == y;
}

bool ChartLabelCollector::Add(int32_t x, int32_t y, const std::string& text, bool raised) {
  if (text.empty()) return true;
  if (*count_ >= capacity_) {
    *count_ = 0;
    return false;
  }
  TChartLabelRecord& r = records_[*count_];
  std::memset(&r, 0, sizeof r);
  // At most 40 bytes are copied, so the cleared 41st byte terminates the text.
  const size_t n = text.size() < kChartLabelTextMax ? text.size() : kChartLabelTextMax;
  std::memcpy(r.Text, text.data(), n);
  r.X = x;
  r.Y = y;
  r.Raised = raised ? 1 : 0;
  ++*count_;
  // The 499th label empties the table, before a capacity of 500 is reached.
  if (*count_ > kChartLabelCrowdLimit) {
    *count_ = 0;
    return false;
  }
  return true;
}

}  // namespace chartwin
