// The exact bytes of the records in the competition file. A layout is a table of
// (member, file offset, width); encoding writes every field little-endian into a
// zeroed block, so runtime slots and bytes no field covers come out as 0, and
// decoding fills only the members the table names. Older file versions are other
// tables for the same two functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/records.h"

namespace tikora {

inline constexpr int kCompetitorSize = 178;
inline constexpr int kClassRecordSize = 152;

// How a field is held in the file.
enum class CodecKind : uint8_t {
  Integer,  // 1, 2 or 4 bytes, signed or unsigned alike
  Float32,
  Bytes,    // characters or raw bytes, copied as they stand
  IntArray, // `width / elementWidth` integers of elementWidth bytes
  Slot,     // runtime handle: written as 0, not read back
};

struct CodecField {
  const char* name;
  uint16_t fileOffset;
  uint16_t width;
  CodecKind kind;
  uint16_t memberOffset;  // offset in the struct; unused for Slot
  uint8_t elementWidth;   // IntArray only
};

struct RecordLayout {
  const char* name;
  size_t size;            // bytes of one record in the file
  std::span<const CodecField> fields;
};

// The current file version's layouts.
const RecordLayout& CompetitorLayout();
const RecordLayout& ClassRecordLayout();

// Generic codec over a layout; `record` is the struct the layout describes.
void EncodeRecord(const void* record, const RecordLayout& layout, uint8_t* out);
void DecodeRecord(const uint8_t* in, const RecordLayout& layout, void* record);

// `out` / `in` hold layout.size bytes. Decoding starts from a fresh record, so runtime
// handles come back empty.
void EncodeCompetitor(const Competitor& c, uint8_t* out, const RecordLayout& layout = CompetitorLayout());
Competitor DecodeCompetitor(const uint8_t* in, const RecordLayout& layout = CompetitorLayout());
void EncodeClassRecord(const ClassRecord& c, uint8_t* out, const RecordLayout& layout = ClassRecordLayout());
ClassRecord DecodeClassRecord(const uint8_t* in, const RecordLayout& layout = ClassRecordLayout());

}  // namespace tikora
