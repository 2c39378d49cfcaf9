/*
 * Writes and reads a little-endian TIFF with one directory of fixed shape around JPEG tables and
 * tiles. For writing, a layout step works out the offsets, the header is emitted in that same
 * order with zeros in the tile arrays, and a later call overwrites those zeros once the tiles are
 * known. For reading, directory entries are matched against the template, and entries that hold
 * offsets become queued reads. The queue is then worked through from the lowest offset up, with
 * table lists adding further reads as they are met. Finally the Huffman tables are reduced to the
 * run's two slots per class.
 */
#include "codec/containers/jtif_container.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "codec/jpeg/data_stream.h"
#include "codec/jpeg/scan_drivers.h"
#include "codec/jpeg/strip_planner.h"
#include "core/errors.h"
#include "core/tiff_directory.h"

namespace {
// A tag that TIFF 6.0 leaves unnamed; component set 0 writes it with the value 2.
constexpr uint16_t kJtifTag528 = 528;
}  // namespace

// The order matters on both sides: jtif_write_header pairs its values with these entries by index,
// and read_entries expects the tags in this sequence. Orientation stands last, out of tag order,
// because it is the one entry a file may lack. A new entry needs a value at the same index in the
// writer.
const std::array<JtifEntry, JTIF_TEMPLATE_ENTRIES> jtif_ifd_template = {{
    {TIFF_TAG_NEW_SUBFILE_TYPE, TIFF_LONG, 1, 0},
    {TIFF_TAG_IMAGE_WIDTH, TIFF_LONG, 1, 0},
    {TIFF_TAG_IMAGE_LENGTH, TIFF_LONG, 1, 0},
    {TIFF_TAG_BITS_PER_SAMPLE, TIFF_SHORT, 0, 0},
    {TIFF_TAG_COMPRESSION, TIFF_LONG, 1, TIF_COMPRESSION_JPEG},
    {TIFF_TAG_PHOTOMETRIC, TIFF_SHORT, 1, 0},
    {TIFF_TAG_SAMPLES_PER_PIXEL, TIFF_SHORT, 1, 0},
    {TIFF_TAG_X_RESOLUTION, TIFF_RATIONAL, 1, 0},
    {TIFF_TAG_Y_RESOLUTION, TIFF_RATIONAL, 1, 0},
    {TIFF_TAG_PLANAR_CONFIGURATION, TIFF_SHORT, 1, 1},
    {TIFF_TAG_RESOLUTION_UNIT, TIFF_SHORT, 1, 0},
    {TIFF_TAG_TILE_WIDTH, TIFF_SHORT, 1, 0},
    {TIFF_TAG_TILE_LENGTH, TIFF_SHORT, 1, 0},
    {TIFF_TAG_TILE_OFFSETS, TIFF_LONG, 0, 0},
    {TIFF_TAG_TILE_BYTE_COUNTS, TIFF_LONG, 0, 0},
    {TIFF_TAG_JPEG_PROC, TIFF_SHORT, 1, 0},
    {TIFF_TAG_JPEG_RESTART_INTERVAL, TIFF_SHORT, 1, 0},
    {TIFF_TAG_JPEG_Q_TABLES, TIFF_LONG, 0, 0},
    {TIFF_TAG_JPEG_DC_TABLES, TIFF_LONG, 0, 0},
    {TIFF_TAG_JPEG_AC_TABLES, TIFF_LONG, 0, 0},
    {TIFF_TAG_ORIENTATION, TIFF_SHORT, 1, 0},
}};
// Written after the template for three-component set 0. Only the first goes out as it stands; the
// writer builds the other two with the run's factors and the offset of the reference values.
const std::array<JtifEntry, JTIF_YCC_ENTRIES> jtif_ycc_entries = {{
    {kJtifTag528, TIFF_SHORT, 1, 2},
    {TIFF_TAG_YCBCR_SUBSAMPLING, TIFF_SHORT, 2, 0},
    {TIFF_TAG_REFERENCE_BLACK_WHITE, TIFF_LONG, 6, 0},
}};
// One component is BlackIsZero, as every TIFF reader expects of a grey image.
const std::array<uint16_t, 4> jtif_photometric_by_set = {TIFF_YCBCR, TIFF_BLACK_IS_ZERO, TIFF_RGB, TIFF_SEPARATED};

namespace {

// Black and white levels for Y, Cb and Cr in turn. The reader refuses a file with other values.
constexpr std::array<uint32_t, 6> kReferenceBlackWhite = {0, 255, 128, 255, 128, 255};
// The template without its last entry, orientation.
constexpr uint16_t kMinimumTemplateEntries = 20;

// The definition lengths of one kind's tables over the coded components.
CodecStatus table_lengths(uint16_t kind, const TablePtrs& tables, uint16_t samples, std::array<uint16_t, 4>* lengths) {
  for (uint16_t c = 0; c < samples; ++c)
    if (const CodecStatus rc = codec_check_table(kind, tables[c], &(*lengths)[c]); rc != 0) return rc;
  return 0;
}

// Gathers a block in little-endian order, so that it reaches the sink in a single write.
class Bytes {
 public:
  void u16(uint32_t v) {
    b_.push_back(static_cast<uint8_t>(v));
    b_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void raw(const void* p, size_t n) {
    const auto* c = static_cast<const uint8_t*>(p);
    b_.insert(b_.end(), c, c + n);
  }
  void entry(const JtifEntry& e) {
    u16(e.tag);
    u16(e.type);
    u32(e.count);
    u32(e.value);
  }
  size_t size() const { return b_.size(); }
  CodecStatus write(int32_t position) {
    uint8_t* p = b_.data();
    uint16_t length = static_cast<uint16_t>(b_.size());
    // The sink takes a 16-bit length, so a larger block is refused before the call. At 8 bytes a
    // tile, the tile arrays alone fit for at most 8191 tiles.
    if (b_.size() > 0xFFFF) return ERR_BAD_FORMAT;
    return jpeg_sink_write(&p, position, &length, SINK_WRITE_AT);
  }

 private:
  std::vector<uint8_t> b_;
};

CodecStatus copy_at(uint32_t offset, uint8_t* destination, uint16_t n) {
  // The source takes a signed position, and -1 is what copy_next passes to read on from where the
  // last read ended. A larger offset would turn negative in the cast.
  if (offset > INT32_MAX) return ERR_BAD_FORMAT;
  uint16_t length = n, operation = SOURCE_COPY;
  return jpeg_source_read(destination, static_cast<int32_t>(offset), &length, &operation);
}

CodecStatus copy_next(uint8_t* destination, uint16_t n) {
  uint16_t length = n, operation = SOURCE_COPY;
  return jpeg_source_read(destination, -1, &length, &operation);
}

// The three list kinds read an array of offsets, and each of these is then queued as one of the
// last three kinds.
enum ReadKind : uint16_t {
  READ_BITS,
  READ_XRES,
  READ_YRES,
  READ_TILE_OFFSETS,
  READ_TILE_COUNTS,
  READ_REFERENCE,
  READ_QUANT_LIST,
  READ_DC_LIST,
  READ_AC_LIST,
  READ_QUANT,
  READ_DC,
  READ_AC,
};

struct PendingRead {
  int32_t offset;
  ReadKind kind;
  // The component for a table read, the number of samples for READ_BITS, otherwise 0.
  uint16_t index;
};

struct ReaderState {
  CodecParams* run;
  uint16_t samples;
  uint32_t tile_offsets_count;
  uint32_t tile_counts_count;
  // How many template entries were found in sequence.
  uint16_t matched;
  bool set_seen;
  std::vector<PendingRead> reads;
  // Where each component's definition was read to; null until its read succeeds.
  std::array<const uint8_t*, 3> dc;
  std::array<const uint8_t*, 3> ac;
};

CodecStatus remember(ReaderState& r, uint32_t offset, ReadKind kind, uint16_t index = 0) {
  // Keeps the queued offsets non-negative, so the signed comparison in perform_reads puts them in
  // file order.
  if (offset > INT32_MAX) return ERR_BAD_FORMAT;
  r.reads.push_back({static_cast<int32_t>(offset), kind, index});
  return 0;
}

// Checks one entry against its template and either stores the value in the run or queues a read.
// It relies on the template order: later cases use the sample count and image height left by
// earlier entries.
CodecStatus apply_template_entry(ReaderState& r, const JtifEntry& t, const JtifEntry& e) {
  CodecParams& p = *r.run;
  // A single SHORT sits in the low half of the value field in a little-endian file.
  const uint16_t v = static_cast<uint16_t>(e.value & 0xFFFF);
  if (e.type != t.type) return ERR_BAD_FORMAT;
  const bool table_list =
      t.tag == TIFF_TAG_JPEG_Q_TABLES || t.tag == TIFF_TAG_JPEG_DC_TABLES || t.tag == TIFF_TAG_JPEG_AC_TABLES;
  // A template count of 0 leaves the count to the file; the cases below or jtif_read_header then
  // check it where it matters.
  if (t.count != 0 && e.count != t.count) return ERR_BAD_FORMAT;
  // One table offset per component, so the sample count has to be known by now.
  if (table_list && (r.samples == 0 || e.count != r.samples)) return ERR_BAD_FORMAT;
  switch (t.tag) {
    case TIFF_TAG_NEW_SUBFILE_TYPE: return e.value == 0 ? CodecStatus(0) : ERR_BAD_FORMAT;
    case TIFF_TAG_IMAGE_WIDTH:
    case TIFF_TAG_IMAGE_LENGTH:
      if (e.value == 0 || e.value > 0xFFFF) return ERR_BAD_FORMAT;
      (t.tag == TIFF_TAG_IMAGE_WIDTH ? p.width : p.height) = static_cast<uint16_t>(e.value);
      return 0;
    case TIFF_TAG_BITS_PER_SAMPLE:
      // READ_BITS reads into 8 bytes, room for four SHORTs.
      if (e.count > 4) return ERR_BAD_FORMAT;
      return remember(r, e.value, READ_BITS, static_cast<uint16_t>(e.count));
    case TIFF_TAG_COMPRESSION: return e.value == TIF_COMPRESSION_JPEG ? CodecStatus(0) : ERR_BAD_FORMAT;
    case TIFF_TAG_PHOTOMETRIC:
      r.set_seen = true;
      // The reverse of jtif_photometric_by_set, with 0 also accepted as set 1.
      if (v == 0 || v == 1) p.component_set = 1;
      else if (v == 2) p.component_set = 2;
      else if (v == 5) p.component_set = 3;
      else if (v == 6) p.component_set = 0;
      else return ERR_BAD_FORMAT;
      return 0;
    case TIFF_TAG_ORIENTATION:
      jtif_found.orientation_seen = true;
      // Matches the writer, which stores 3 for a top-down run and 1 otherwise: 1, 2, 5 and 6 give
      // false, other values true.
      jtif_found.file_top_down = !(v == 1 || v == 2 || v == 5 || v == 6);
      return 0;
    case TIFF_TAG_SAMPLES_PER_PIXEL:
      if (v == 1) p.color_model = 1;
      else if (v == 3) p.color_model = 0;
      else if (v == 4) p.color_model = 2;
      else return ERR_BAD_FORMAT;
      // Needed by the table lists that follow, and compared with the component set once all
      // entries are read.
      r.samples = v;
      return 0;
    case TIFF_TAG_X_RESOLUTION: return remember(r, e.value, READ_XRES);
    case TIFF_TAG_Y_RESOLUTION: return remember(r, e.value, READ_YRES);
    case TIFF_TAG_PLANAR_CONFIGURATION: return v == 1 ? CodecStatus(0) : ERR_BAD_FORMAT;
    case TIFF_TAG_RESOLUTION_UNIT:
      // The file counts units from 1 and the run from 0; the writer adds the 1 back. Other values
      // leave the run's unit as it was.
      if (v >= 1 && v <= 3) p.density_units = v - 1;
      return 0;
    case TIFF_TAG_TILE_WIDTH:
      if (v == 0) return ERR_BAD_FORMAT;
      p.tile_width = v;
      return 0;
    case TIFF_TAG_TILE_LENGTH:
      // A tile shorter than the image must be a whole number of 8-line blocks. For a height of
      // 100, 64 passes, 60 is refused, and 100 or more passes because one row of tiles covers the
      // image.
      if (v == 0 || (v < p.height && v % 8 != 0)) return ERR_BAD_FORMAT;
      p.tile_height = v;
      return 0;
    // The count is kept apart because the array it fills is allocated only after both tile entries
    // have been compared.
    case TIFF_TAG_TILE_OFFSETS: r.tile_offsets_count = e.count; return remember(r, e.value, READ_TILE_OFFSETS);
    case TIFF_TAG_TILE_BYTE_COUNTS: r.tile_counts_count = e.count; return remember(r, e.value, READ_TILE_COUNTS);
    case TIFF_TAG_JPEG_PROC: return v == 0 ? CodecStatus(0) : ERR_BAD_FORMAT;
    case TIFF_TAG_JPEG_RESTART_INTERVAL: p.restart_interval = v; return 0;
    case TIFF_TAG_JPEG_Q_TABLES: return remember(r, e.value, READ_QUANT_LIST);
    case TIFF_TAG_JPEG_DC_TABLES: return remember(r, e.value, READ_DC_LIST);
    default: return remember(r, e.value, READ_AC_LIST);
  }
}

bool valid_factor(uint16_t f) { return f == 1 || f == 2 || f == 4; }

// Takes the entries that did not match the template at their place. Tags not listed here are
// ignored, so extra entries do no more than pass through.
CodecStatus apply_other_entry(ReaderState& r, const JtifEntry& e) {
  CodecParams& p = *r.run;
  switch (e.tag) {
    case kJtifTag528:
      return e.type == TIFF_SHORT && e.count == 1 && (e.value & 0xFFFF) == 2 ? CodecStatus(0) : ERR_BAD_FORMAT;
    case TIFF_TAG_YCBCR_COEFFICIENTS: return ERR_BAD_FORMAT;
    case TIFF_TAG_YCBCR_SUBSAMPLING: {
      // Two SHORTs share the value field, horizontal in the low half: 0x00010002 is 2 across and 1
      // down.
      const uint16_t h = static_cast<uint16_t>(e.value & 0xFFFF), v = static_cast<uint16_t>(e.value >> 16);
      if (e.type != TIFF_SHORT || e.count != 2 || !valid_factor(h) || !valid_factor(v)) return ERR_BAD_FORMAT;
      // The file gives factors for the first component only; the two chroma components get 1.
      p.sampling_h = {h, 1, 1, 0};
      p.sampling_v = {v, 1, 1, 0};
      return 0;
    }
    case TIFF_TAG_REFERENCE_BLACK_WHITE:
      if (e.type != TIFF_LONG || e.count != 6) return ERR_BAD_FORMAT;
      return remember(r, e.value, READ_REFERENCE);
    default: return 0;
  }
}

CodecStatus read_entries(ReaderState& r, uint16_t count) {
  uint16_t t = 0;
  for (uint16_t i = 0; i < count; ++i) {
    uint8_t b[12];
    CodecStatus rc = copy_next(b, 12);
    if (rc != 0) return rc;
    const JtifEntry e = {read_le16(b), read_le16(b + 2), read_le32(b + 4), read_le32(b + 8)};
    // The template position moves on only after a match. If x resolution is missing, it stays at
    // 7, later template tags fall to apply_other_entry, and the header is refused for too few
    // matches. A missing orientation leaves it at 20, which is enough.
    if (t < jtif_ifd_template.size() && e.tag == jtif_ifd_template[t].tag) {
      rc = apply_template_entry(r, jtif_ifd_template[t], e);
      ++t;
    } else {
      rc = apply_other_entry(r, e);
    }
    if (rc != 0) return rc;
  }
  r.matched = t;
  return 0;
}

CodecStatus read_longs(uint32_t offset, uint32_t* out, uint32_t n) {
  std::vector<uint8_t> b(size_t{n} * 4);
  for (uint32_t done = 0; done < n;) {
    // 16000 values are 64000 bytes, which fits the source's 16-bit length. For 20000 values the
    // first piece seeks and reads 16000, and the second reads the other 4000 straight on.
    const uint16_t piece = static_cast<uint16_t>(std::min<uint32_t>(n - done, 16000));
    const CodecStatus rc = done == 0 ? copy_at(offset, b.data(), piece * 4) : copy_next(b.data() + done * 4, piece * 4);
    if (rc != 0) return rc;
    done += piece;
  }
  for (uint32_t i = 0; i < n; ++i) out[i] = read_le32(&b[size_t{i} * 4]);
  return 0;
}

CodecStatus read_huffman(ReaderState& r, const PendingRead& q, uint16_t kind) {
  const uint16_t k = q.index;
  // The run has two slots per class, so a third component's table goes to the spare buffer until
  // merge_into_slots decides whether it needs a slot.
  uint8_t* slot = k < 2 ? (kind == TABLE_DC ? jpeg_dc_tables[k].data() : jpeg_ac_tables[k].data())
                        : (kind == TABLE_DC ? jtif_state.spare_dc.data() : jtif_state.spare_ac.data());
  const uint16_t capacity = kind == TABLE_DC ? DC_TABLE_BYTES : AC_TABLE_BYTES;
  // Clears what an earlier, longer table may have left behind the new definition.
  std::memset(slot, 0, capacity);
  CodecStatus rc = copy_at(static_cast<uint32_t>(q.offset), slot, 16);
  if (rc != 0) return rc;
  uint16_t n = 0;
  // The first 16 bytes count the codes of each length, and their sum is the number of symbol bytes
  // that follow. Counts adding up to 12 make a definition of 28 bytes.
  for (int i = 0; i < 16; ++i) n = static_cast<uint16_t>(n + slot[i]);
  // Has to come before the second read, which would otherwise run past the slot.
  if (16 + n > capacity) return ERR_BAD_FORMAT;
  rc = copy_next(slot + 16, n);
  if (rc != 0) return rc;
  (kind == TABLE_DC ? r.dc : r.ac)[k] = slot;
  return 0;
}

CodecStatus perform(ReaderState& r, const PendingRead& q) {
  CodecParams& p = *r.run;
  const uint32_t at = static_cast<uint32_t>(q.offset);
  switch (q.kind) {
    case READ_BITS: {
      uint8_t b[8];
      return copy_at(at, b, static_cast<uint16_t>(2 * q.index));
    }
    case READ_XRES:
    case READ_YRES: {
      uint8_t b[8];
      const CodecStatus rc = copy_at(at, b, 8);
      // The RATIONAL's 8 bytes are the density's double itself, so they are copied as they are and
      // not divided.
      if (rc == 0) std::memcpy(q.kind == READ_XRES ? &p.x_density : &p.y_density, b, 8);
      return rc;
    }
    case READ_TILE_OFFSETS: return read_longs(at, jpeg_tiles.offsets, r.tile_offsets_count);
    case READ_TILE_COUNTS: return read_longs(at, jpeg_tiles.byte_counts, r.tile_counts_count);
    case READ_REFERENCE: {
      std::array<uint32_t, 6> v{};
      const CodecStatus rc = read_longs(at, v.data(), 6);
      if (rc != 0) return rc;
      return v == kReferenceBlackWhite ? CodecStatus(0) : ERR_BAD_FORMAT;
    }
    case READ_QUANT_LIST:
    case READ_DC_LIST:
    case READ_AC_LIST: {
      std::array<uint32_t, 4> offsets{};
      const CodecStatus rc = read_longs(at, offsets.data(), r.samples);
      if (rc != 0) return rc;
      // The tables are queued, not read here, so that they take their turn by offset among the
      // reads still waiting.
      const ReadKind each = q.kind == READ_QUANT_LIST ? READ_QUANT : q.kind == READ_DC_LIST ? READ_DC : READ_AC;
      for (uint16_t k = 0; k < r.samples; ++k) {
        const CodecStatus added = remember(r, offsets[k], each, k);
        if (added != 0) return added;
      }
      return 0;
    }
    case READ_QUANT: {
      const CodecStatus rc = copy_at(at, jpeg_qtables[q.index].data(), QUANT_TABLE_BYTES);
      if (rc == 0) p.quant_tables[q.index] = jpeg_qtables[q.index].data();
      return rc;
    }
    case READ_DC: return read_huffman(r, q, TABLE_DC);
    default: return read_huffman(r, q, TABLE_AC);
  }
}

// Looks for the lowest offset afresh on each turn instead of sorting once, since a list read adds
// entries to the queue. A list at 552 can thus bring in a table at 564 ahead of tile arrays at
// 900.
CodecStatus perform_reads(ReaderState& r) {
  while (!r.reads.empty()) {
    auto first = std::min_element(r.reads.begin(), r.reads.end(), [](const PendingRead& a, const PendingRead& b) {
      return jtif_compare_offsets(&a.offset, &b.offset) < 0;
    });
    // Copied out first: erasing ends the iterator's use, and perform may make the vector grow.
    const PendingRead q = *first;
    r.reads.erase(first);
    const CodecStatus rc = perform(r, q);
    if (rc != 0) return rc;
  }
  return 0;
}

// Components beyond the first two slots share them: at most two distinct
// tables, the second copied into slot 1 when a later component brought it.
CodecStatus merge_into_slots(uint16_t kind, std::array<const uint8_t*, 3>& tables, uint16_t count, TablePtrs& out,
                             uint8_t* slot1) {
  // A component without a table would leave the comparison below a null pointer.
  for (uint16_t c = 0; c < count; ++c)
    if (tables[c] == nullptr) return ERR_BAD_FORMAT;
  std::array<uint16_t, 4> numbers{};
  uint16_t groups = count;
  if (jpeg_dedupe_tables(&groups, kind, std::span<const uint8_t* const>(tables.data(), count), numbers) != 0 ||
      groups > 2)
    return ERR_BAD_FORMAT;
  const uint8_t* second = nullptr;
  for (uint16_t c = 1; c < count && second == nullptr; ++c) {
    // Looks for the first component whose table differs from component 0's. With numbers {0, 1, 1}
    // that is component 1, already in slot 1. With {0, 0, 2} it is component 2, whose table is
    // copied from the spare buffer; slot 1 can be overwritten because it only repeated slot 0.
    if (numbers[c] != c) continue;
    if (c >= 2) std::memcpy(slot1, tables[c], kind == TABLE_DC ? DC_TABLE_BYTES : AC_TABLE_BYTES);
    second = c >= 2 ? slot1 : tables[c];
  }
  // The run ends up pointing at the two slots, never at the spare buffer.
  for (uint16_t c = 0; c < count; ++c) out[c] = numbers[c] == 0 ? tables[0] : second;
  return 0;
}

}  // namespace

// Adds up the parts in the order jtif_write_header emits them; a change to one needs the same
// change in the other. For set 0 with three samples the directory ends at 302, the reference
// values start at 308, resolutions at 332, quantisation at 348 and DC tables at 552.
CodecStatus jtif_layout(const CodecParams& p, uint16_t samples, JtifLayout* out) {
  std::array<uint16_t, 4> dc_lengths{}, ac_lengths{};
  CodecStatus rc = table_lengths(TABLE_DC, p.dc_tables, samples, &dc_lengths);
  if (rc == 0) rc = table_lengths(TABLE_AC, p.ac_tables, samples, &ac_lengths);
  if (rc != 0) return rc;
  JtifLayout& l = *out;
  l = JtifLayout{};
  const bool ycc = p.component_set == 0 && samples == 3;
  l.samples = samples;
  l.entries = ycc ? JTIF_TEMPLATE_ENTRIES + JTIF_YCC_ENTRIES : JTIF_TEMPLATE_ENTRIES;
  // 8 bytes of file header and 2 of entry count, 12 for each entry, then 4 for the next-directory
  // offset.
  l.bits_per_sample = 10 + 12u * l.entries + 4;
  l.reference = l.bits_per_sample + 2u * samples;
  l.resolution = l.reference + (ycc ? 24 : 0);
  l.quant = l.resolution + 16;
  // For each component, a 4-byte offset and a table of 64 bytes.
  l.dc = l.quant + 68u * samples;
  uint32_t dc_bytes = 0, ac_bytes = 0;
  for (uint16_t c = 0; c < samples; ++c) {
    dc_bytes += dc_lengths[c];
    ac_bytes += ac_lengths[c];
  }
  l.ac = l.dc + 4u * samples + dc_bytes;
  l.tile_offsets = l.ac + 4u * samples + ac_bytes;
  // Each tile has a 4-byte offset and a 4-byte length; the coded tiles start after them.
  l.data = l.tile_offsets + 8u * p.tile_count;
  return 0;
}

CodecStatus jtif_write_header(const CodecParams* params) {
  const CodecParams& p = *params;
  const uint16_t s = jpeg_coded_components();
  JtifLayout l;
  if (const CodecStatus rc = jtif_layout(p, s, &l); rc != 0) return rc;
  // Kept for jtif_write_tile_tables, which comes back to this place.
  jtif_state.tables_offset = l.tile_offsets;
  const uint32_t t = p.tile_count;
  // One value per template entry, in the template's order.
  std::array<uint32_t, JTIF_TEMPLATE_ENTRIES> values = {0,
                                                        p.width,
                                                        p.height,
                                                        l.bits_per_sample,
                                                        TIF_COMPRESSION_JPEG,
                                                        jtif_photometric_by_set[s == 1 ? 1 : p.component_set],
                                                        s,
                                                        l.resolution,
                                                        l.resolution + 8,
                                                        1,
                                                        p.density_units + 1u,
                                                        p.tile_width,
                                                        p.tile_height,
                                                        l.tile_offsets,
                                                        l.tile_offsets + 4 * t,
                                                        0,
                                                        p.restart_interval,
                                                        l.quant,
                                                        l.dc,
                                                        l.ac,
                                                        p.top_down ? 3u : 1u};
  Bytes b;
  b.raw("II", 2);
  b.u16(42);
  b.u32(8);
  b.u16(l.entries);
  for (size_t i = 0; i < jtif_ifd_template.size(); ++i) {
    JtifEntry e = jtif_ifd_template[i];
    e.value = values[i];
    // Entries with an open count hold one item per tile in the two tile arrays and one per sample
    // elsewhere.
    if (e.count == 0) e.count = e.tag == TIFF_TAG_TILE_OFFSETS || e.tag == TIFF_TAG_TILE_BYTE_COUNTS ? t : s;
    b.entry(e);
  }
  const bool ycc = l.entries > JTIF_TEMPLATE_ENTRIES;
  if (ycc) {
    b.entry(jtif_ycc_entries[0]);
    b.entry({TIFF_TAG_YCBCR_SUBSAMPLING, TIFF_SHORT, 2, uint32_t{p.sampling_h[0]} | uint32_t{p.sampling_v[0]} << 16});
    b.entry({TIFF_TAG_REFERENCE_BLACK_WHITE, TIFF_LONG, 6, l.reference});
  }
  // Zero ends the chain of directories.
  b.u32(0);
  for (uint16_t c = 0; c < s; ++c) b.u16(8);
  if (ycc)
    for (uint32_t v : kReferenceBlackWhite) b.u32(v);
  b.raw(&p.x_density, 8);
  b.raw(&p.y_density, 8);
  // The offsets skip the list itself. With three components and the list at 348, the tables are at
  // 360, 424 and 488. A table shared by components is written once for each.
  for (uint16_t c = 0; c < s; ++c) b.u32(l.quant + 4u * s + 64u * c);
  for (uint16_t c = 0; c < s; ++c) b.raw(p.quant_tables[c], QUANT_TABLE_BYTES);
  for (const uint16_t kind : {TABLE_DC, TABLE_AC}) {
    const TablePtrs& tables = kind == TABLE_DC ? p.dc_tables : p.ac_tables;
    std::array<uint16_t, 4> lengths{};
    if (const CodecStatus rc = table_lengths(kind, tables, s, &lengths); rc != 0) return rc;
    // The definitions vary in length, so each offset is the one before plus that definition's
    // length.
    uint32_t at = (kind == TABLE_DC ? l.dc : l.ac) + 4u * s;
    for (uint16_t c = 0; c < s; ++c) {
      b.u32(at);
      at += lengths[c];
    }
    for (uint16_t c = 0; c < s; ++c) b.raw(tables[c], lengths[c]);
  }
  // Reserves both tile arrays, 8 bytes a tile, so the tiles can follow before their offsets are
  // known.
  for (uint32_t i = 0; i < 2 * t; ++i) b.u32(0);
  return b.write(-1);
}

// Call after jtif_write_header and once the tile arrays are filled in; it writes offsets and then
// lengths over the reserved zeros.
CodecStatus jtif_write_tile_tables(const CodecParams* params) {
  const uint32_t t = params->tile_count;
  Bytes b;
  for (uint32_t i = 0; i < t; ++i) b.u32(jpeg_tiles.offsets[i]);
  for (uint32_t i = 0; i < t; ++i) b.u32(jpeg_tiles.byte_counts[i]);
  return b.write(static_cast<int32_t>(jtif_state.tables_offset));
}

CodecStatus jtif_read_header(CodecParams* params) {
  jtif_found = JtifFindings{};
  ReaderState r{};
  r.run = params;
  uint8_t head[10];
  CodecStatus rc = copy_next(head, 10);
  if (rc != 0) return rc;
  // Little-endian mark, 42, and a directory that must start at byte 8, so the entries can be read
  // straight on.
  const uint8_t expected[8] = {'I', 'I', 42, 0, 8, 0, 0, 0};
  if (std::memcmp(head, expected, 8) != 0) return ERR_BAD_FORMAT;
  const uint16_t count = read_le16(head + 8);
  if (count < kMinimumTemplateEntries) return ERR_BAD_FORMAT;
  rc = read_entries(r, count);
  if (rc != 0) return rc;
  if (r.matched < kMinimumTemplateEntries || !r.set_seen) return ERR_BAD_FORMAT;
  // The photometric entry chose the set; its component count has to agree with the samples entry.
  const uint16_t coded = component_sets[params->component_set].count;
  if (coded == 0 || coded != r.samples) return ERR_BAD_FORMAT;
  jtif_found.samples = static_cast<uint16_t>(r.samples);
  // Both arrays need the same, non-zero number of tiles, and the run keeps that number in 16 bits.
  if (r.tile_counts_count == 0 || r.tile_counts_count != r.tile_offsets_count || r.tile_counts_count > 0xFFFF)
    return ERR_BAD_FORMAT;
  // Must precede perform_reads, which reads the file's offsets and lengths into these arrays.
  if (jpeg_alloc_tile_arrays(r.tile_counts_count) != 0) return ERR_NO_MEMORY;
  params->tile_count = static_cast<uint16_t>(r.tile_counts_count);
  params->tile_byte_counts = jpeg_tiles.byte_counts;
  params->tile_offsets = jpeg_tiles.offsets;
  rc = perform_reads(r);
  if (rc != 0) return rc;
  for (uint16_t c = 0; c < r.samples; ++c)
    if (params->quant_tables[c] == nullptr) return ERR_BAD_FORMAT;
  rc = merge_into_slots(TABLE_DC, r.dc, r.samples, params->dc_tables, jpeg_dc_tables[1].data());
  if (rc == 0) rc = merge_into_slots(TABLE_AC, r.ac, r.samples, params->ac_tables, jpeg_ac_tables[1].data());
  return rc;
}

// Compares instead of subtracting, since a difference of two 32-bit values need not fit the
// result.
int16_t jtif_compare_offsets(const int32_t* a, const int32_t* b) { return *a < *b ? -1 : *a > *b ? 1 : 0; }
