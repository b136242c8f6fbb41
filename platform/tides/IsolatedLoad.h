#pragma once
// libtcd asserts (and so aborts the whole program) on a damaged or truncated file. Each file
// is therefore read in a short-lived child process that hands the decoded stations back
// through a pipe; a child that dies or hangs only costs that file.
#include <functional>
#include <string>

#include "platform/tides/TideData.h"

namespace tides {

// Runs read(file, part) in a child and merges the part it sends back into set. Returns false
// when the child failed; when no child can be started, reads in this process instead.
bool LoadFileIsolated(const std::string& file, DataSet& set,
                      const std::function<bool(const std::string&, DataSet&)>& read);

// The byte form a child sends (exposed for tests of the decoder).
std::string EncodeDataSet(const DataSet& set);
bool DecodeDataSet(const std::string& bytes, DataSet& out);

// Appends part to set, renumbering its references.
void MergeDataSet(DataSet& set, DataSet&& part);

}  // namespace tides
