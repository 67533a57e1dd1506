#include "core/external_sort.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/files.h"

namespace tikora {

namespace {

constexpr size_t kBufferSize = 65534;

struct Run {
  uint32_t count = 0;       // records not yet taken
  long offset = 0;          // file offset of its next record
  uint8_t* record = nullptr;  // its slot, or its next record when all data is in memory
};

// The one sort in progress.
struct ExternalSorter {
  SortRequest request;
  std::vector<uint8_t> buffer;
  std::vector<uint8_t> output;
  uint32_t capacity = 0;    // records in the buffer
  uint32_t inMemory = 0;    // records of the current run in the buffer
  FILE* work = nullptr;
  std::string workPath;
  std::string mergePath;
  Run runs[kSortMaxRuns];
  int runCount = 0;
  int order[kSortMaxRuns] = {};
  int active = 0;
  uint32_t total = 0;
  bool memoryOnly = false;
  bool intermediate = false;
  bool readFailed = false;

  void CloseWork(bool remove) {
    if (work) fclose(work);
    work = nullptr;
    if (remove && !workPath.empty()) std::remove(workPath.c_str());
  }
  void Reset() {
    CloseWork(true);
    *this = ExternalSorter();
  }
};

ExternalSorter& Sorter() {
  static ExternalSorter sorter;
  return sorter;
}

int CompareRecords(const void* a, const void* b) { return CompareSortKeys(a, b); }

int SortWriteRun(ExternalSorter& s) {
  Run& run = s.runs[s.runCount++];
  fseek(s.work, 0, SEEK_END);
  run.offset = ftell(s.work);
  run.count = s.inMemory;
  const size_t bytes = static_cast<size_t>(s.inMemory) * s.request.recordLength;
  if (fwrite(s.buffer.data(), 1, bytes, s.work) != bytes) return -2;
  return 0;
}

// The run at merge position `at` takes its place among the later ones: past every run
// whose record is not greater than its own.
void SinkRun(ExternalSorter& s, int at) {
  const int run = s.order[at];
  while (at + 1 < s.active &&
         CompareSortKeys(s.runs[s.order[at + 1]].record, s.runs[run].record) <= 0) {
    s.order[at] = s.order[at + 1];
    ++at;
  }
  s.order[at] = run;
}

bool ReadRunRecord(ExternalSorter& s, Run& run) {
  const uint32_t length = s.request.recordLength;
  if (fseek(s.work, run.offset, SEEK_SET) != 0 || fread(run.record, 1, length, s.work) != length) {
    s.readFailed = true;
    return false;
  }
  run.offset += static_cast<long>(length);
  return true;
}

int SortStartMerge(ExternalSorter& s) {
  fflush(s.work);
  s.active = 0;
  for (int i = 0; i < s.runCount; ++i) {
    Run& run = s.runs[i];
    run.record = s.buffer.data() + static_cast<size_t>(i) * s.request.recordLength;
    if (run.count == 0) continue;
    if (!ReadRunRecord(s, run)) return -1;
    // Walk back while the run before compares not less: equal records of a later
    // run come first.
    int at = s.active++;
    while (at > 0 && CompareSortKeys(s.runs[s.order[at - 1]].record, run.record) >= 0) {
      s.order[at] = s.order[at - 1];
      --at;
    }
    s.order[at] = i;
  }
  return 0;
}

int MergeSortRuns(ExternalSorter& s) {
  if (SortStartMerge(s) != 0) return -32;
  s.intermediate = true;
  FILE* merged = fopen(s.mergePath.c_str(), "w+b");
  if (!merged) return -31;
  uint32_t written = 0;
  while (const uint8_t* record = SortGetRecord()) {
    if (fwrite(record, 1, s.request.recordLength, merged) != s.request.recordLength) {
      fclose(merged);
      return -32;
    }
    ++written;
  }
  s.intermediate = false;
  if (fclose(merged) != 0 || s.readFailed) return -32;
  if (written != s.total) return -33;
  // The merged file becomes the work file with one run; it is read back by the final
  // merge, so it is opened for reading as well as writing.
  if (std::rename(s.mergePath.c_str(), s.workPath.c_str()) != 0) return -34;
  s.work = fopen(s.workPath.c_str(), "r+b");
  if (!s.work) return -34;
  s.runs[0] = Run{written, 0, nullptr};
  s.runCount = 1;
  return 0;
}

}  // namespace

int CompareSortKeys(const void* a, const void* b) {
  const SortRequest& request = Sorter().request;
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  for (const SortKey& key : request.keys) {
    if (key.length == 0 && key.offset == 0) break;
    const int c = memcmp(x + key.offset, y + key.offset, key.length);
    if (c != 0) return key.order == 'D' ? -c : c;
  }
  return 0;
}

int SortInit(SortRequest* request) {
  ExternalSorter& s = Sorter();
  s.Reset();
  // The merge holds one record of every run in the buffer.
  if (request->recordLength == 0 || request->recordLength > kBufferSize / kSortMaxRuns) return -1;
  int keys = 0;
  for (SortKey& key : request->keys) {
    if (key.offset == 0) break;
    key.offset -= 1;
    if (key.offset + key.length > request->recordLength) return -1;
    ++keys;
  }
  for (int i = keys; i < kSortKeys; ++i) request->keys[i] = SortKey();
  s.request = *request;
  const std::string folder = platform::NativePath(request->folder ? request->folder : ".");
  s.workPath = platform::JoinPath(folder, "sort.wrk");
  s.mergePath = platform::JoinPath(folder, "vali.tyo");
  try {
    s.buffer.assign(kBufferSize, 0);
    s.output.assign(request->recordLength + 6, 0);
  } catch (const std::bad_alloc&) {
    s.Reset();
    return -1;
  }
  s.capacity = static_cast<uint32_t>(kBufferSize / request->recordLength);
  return 0;
}

int SortPutRecord(const void* record) {
  ExternalSorter& s = Sorter();
  const uint32_t length = s.request.recordLength;
  if (!record) {
    if (s.inMemory > 0) qsort(s.buffer.data(), s.inMemory, length, CompareRecords);
    if (!s.work) {
      s.memoryOnly = true;
      s.runs[0] = Run{s.inMemory, 0, s.buffer.data()};
      s.runCount = 1;
      s.active = s.inMemory > 0 ? 1 : 0;
      s.order[0] = 0;
    } else {
      if (s.inMemory > 0) {
        if (const int error = SortWriteRun(s)) return error;
      }
      if (SortStartMerge(s) != 0) return -2;
    }
    s.inMemory = 0;
    return 0;
  }
  if (s.inMemory == s.capacity) {
    qsort(s.buffer.data(), s.inMemory, length, CompareRecords);
    if (!s.work) {
      s.work = fopen(s.workPath.c_str(), "w+b");
      if (!s.work) return -1;
    }
    if (const int error = SortWriteRun(s)) return error;
    if (s.runCount == kSortMaxRuns) {
      if (const int error = MergeSortRuns(s)) return error;
    }
    s.inMemory = 0;
  }
  memcpy(s.buffer.data() + static_cast<size_t>(s.inMemory) * length, record, length);
  ++s.inMemory;
  ++s.total;
  return 0;
}

const uint8_t* SortGetRecord() {
  ExternalSorter& s = Sorter();
  if (s.active == 0) {
    if (!s.intermediate) {
      s.buffer = {};
      s.output = {};
    }
    s.CloseWork(true);
    return nullptr;
  }
  const uint32_t length = s.request.recordLength;
  Run& run = s.runs[s.order[0]];
  memcpy(s.output.data(), run.record, length);
  if (--run.count == 0) {
    --s.active;
    memmove(s.order, s.order + 1, static_cast<size_t>(s.active) * sizeof s.order[0]);
  } else if (s.memoryOnly) {
    run.record += length;
  } else if (ReadRunRecord(s, run)) {
    SinkRun(s, 0);
  } else {
    s.active = 0;  // a broken work file: stop rather than return a wrong order
    return nullptr;
  }
  return s.output.data();
}

bool SortReadFailed() { return Sorter().readFailed; }

}  // namespace tikora
