// Sorting fixed-length records that may not fit in memory: sorted runs go to the work
// file "sort.wrk" and are merged back in key order; every 32 runs are merged into one
// through "vali.tyo". One sort at a time: init, put every record, put null to end,
// then get until null.
#pragma once

#include <cstdint>

namespace tikora {

struct SortKey {
  uint32_t offset = 0;  // 1-based in the record; 0 ends the keys (SortInit makes it 0-based)
  uint32_t length = 0;
  uint8_t order = 0;    // 'D' descending, anything else ascending
};

inline constexpr int kSortKeys = 6;
inline constexpr int kSortMaxRuns = 32;

struct SortRequest {
  uint32_t unused[2] = {0, 0};
  const char* folder = nullptr;  // of the work files; null means "."
  uint32_t recordLength = 0;
  SortKey keys[kSortKeys] = {};
};

// 0, or -1 when the buffers cannot be had or a record is too long for the merge to hold
// one of each run in memory.
int SortInit(SortRequest* request);
// Null ends the input. 0, or -1 "sort.wrk" cannot be created, -2 a run was written
// short, -31..-34 the intermediate merge failed (see ExternalSort in the .cpp).
int SortPutRecord(const void* record);
// The next record in key order, valid until the next call; null when all have been
// returned (or a run could not be read back: SortReadFailed() tells).
const uint8_t* SortGetRecord();
bool SortReadFailed();

// Key by key, bytes unsigned; a 'D' key reverses its sign. 0 when all keys are equal.
int CompareSortKeys(const void* a, const void* b);

}  // namespace tikora
