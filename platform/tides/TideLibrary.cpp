/*
 * Puts a plain function interface over the installed data set: loading replaces the set, and each
 * query takes its own snapshot of it. A station index therefore belongs to the set current at the
 * call and may mean another station after a reload.
 */
#include "platform/tides/TideLibrary.h"

#include <cstring>

#include "platform/tides/TideData.h"

int TD_LoadDataFiles(const char* path) {
  if (!path || !*path) return 1;
  int status = 0;
  auto set = tides::LoadDataSet(path, &status);
  if (!set) return status;
  tides::InstallDataSet(std::move(set));
  return 0;
}

void TD_DoneTides() { tides::InstallDataSet(nullptr); }

int TD_GetNumPorts() {
  auto set = tides::CurrentDataSet();
  return set ? static_cast<int>(set->stations.size()) : 0;
}

int TD_GetTidePoint(int i, IndexFileStruct* record) {
  if (!record) return -1;
  std::memset(record, 0, sizeof(*record));
  auto set = tides::CurrentDataSet();
  if (!set || i < 0 || static_cast<size_t>(i) >= set->stations.size()) return -1;
  const tides::Station& st = set->stations[static_cast<size_t>(i)];
  record->kind = st.subordinate ? 2 : 1;
  record->latitude = st.latMinutes;
  record->longitude = st.lonMinutes;
  record->index = i;
  // The record was zeroed above, so copying one byte less than the field leaves the terminating
  // NUL.
  std::strncpy(record->name, st.name.c_str(), sizeof(record->name) - 1);
  return 0;
}
