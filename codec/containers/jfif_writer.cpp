/*
 * Sends the front part of a baseline JPEG stream to the sink one marker segment at a time, and the
 * end marker in a separate call. The header routine first stores the run and its component count
 * in shared state, and the segment writers read them from there, so none of those may run before
 * it. A segment is gathered in memory, gets its length filled in last and goes out in one write.
 * The first non-zero status ends the chain, and segments already sent are not taken back.
 */
#include "codec/containers/jfif_writer.h"

#include <vector>

#include "codec/jpeg/data_stream.h"
#include "codec/jpeg/scan_drivers.h"
#include "core/errors.h"

namespace {

const CodecParams& run() { return *jfif_writer_state.run; }
uint16_t components() { return jfif_writer_state.components; }

class Segment {
 public:
  // The two zeros hold the place of the length, which write() fills in once the size is known.
  explicit Segment(uint8_t marker) : bytes_{0xFF, marker, 0, 0} {}
  void byte(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
  // High byte first, as JPEG stores its numbers; bits above the low 16 are dropped.
  void word(uint32_t v) {
    byte(v >> 8);
    byte(v);
  }
  void append(const uint8_t* data, size_t n) { bytes_.insert(bytes_.end(), data, data + n); }
  // A Huffman table definition, as long as its code counts say.
  CodecStatus append_table(uint16_t kind, const uint8_t* definition) {
    uint16_t length = 0;
    // The check also yields the length, so a definition that fails it appends nothing.
    const CodecStatus rc = codec_check_table(kind, definition, &length);
    if (rc == 0) append(definition, length);
    return rc;
  }
  // Fills in the length (everything after the marker) and writes the segment.
  CodecStatus write() {
    // The length counts its own two bytes but not the marker: a restart segment of 6 bytes stores
    // 4.
    const size_t length = bytes_.size() - 2;
    if (length > 0xFFFF) return ERR_BAD_FORMAT;
    bytes_[2] = static_cast<uint8_t>(length >> 8);
    bytes_[3] = static_cast<uint8_t>(length);
    return put(bytes_.data(), bytes_.size());
  }
  static CodecStatus put(const uint8_t* data, size_t n) {
    uint8_t* p = const_cast<uint8_t*>(data);
    uint16_t length = static_cast<uint16_t>(n);
    return jpeg_sink_write(&p, -1, &length, SINK_WRITE_AT);
  }

 private:
  std::vector<uint8_t> bytes_;
};

// DQT and SOF, and likewise DHT and SOS, number their tables through this one call, so the ids
// they write agree.
CodecStatus ids_of(uint16_t kind, const TablePtrs& tables, JfifTableIds* out) {
  return jfif_number_tables(kind, tables, components(), out);
}

}  // namespace

CodecStatus jfif_number_tables(uint16_t kind, const TablePtrs& tables, uint16_t count, JfifTableIds* out) {
  std::array<uint16_t, 4> numbers{};
  uint16_t groups = count;
  const CodecStatus rc = jpeg_dedupe_tables(&groups, kind, tables, numbers);
  if (rc != 0) return rc;
  *out = JfifTableIds{};
  for (uint16_t c = 0; c < count; ++c) {
    // A component whose number is its own index brings a new table; others point back to an
    // earlier component, whose id is already set. Numbers {0, 1, 1} give ids {0, 1, 1} and count
    // 2; {0, 0, 2} give ids {0, 0, 1}.
    if (numbers[c] == c) {
      out->id[c] = out->count;
      out->distinct[out->count++] = tables[c];
    } else {
      out->id[c] = out->id[numbers[c]];
    }
  }
  return 0;
}

CodecStatus jfif_write_header(const CodecParams* params) {
  jfif_writer_state.run = params;
  jfif_writer_state.components = jpeg_coded_components();
  // Refused before SOI goes out, so nothing is written for such a run.
  if (params->component_set > 1) return ERR_COMPONENTS;
  const uint8_t soi[] = {0xFF, 0xD8};
  CodecStatus rc = Segment::put(soi, sizeof soi);
  if (rc == 0) rc = jfif_write_app(0xE0);
  if (rc == 0) rc = jfif_write_signature();
  if (rc == 0) rc = jfif_write_dqt();
  if (rc == 0) rc = jfif_write_dri();
  // Both optional segments come from the callback, which jfif_write_app calls without a null test;
  // APP0 makes its own test.
  if (rc == 0 && run().marker_fn != nullptr) rc = jfif_write_app(0xE1);
  if (rc == 0 && run().marker_fn != nullptr) rc = jfif_write_app(0xFE);
  if (rc == 0) rc = jfif_write_dht();
  if (rc == 0) rc = jfif_write_sof();
  if (rc == 0) rc = jfif_write_sos();
  return rc;
}

CodecStatus jfif_write_app(uint16_t marker) {
  if (marker == 0xE0) return jfif_write_app0_body();
  uint16_t length = 0, available = 0;
  const uint8_t* data = nullptr;
  const CodecStatus rc = run().marker_fn(marker, &length, &available, &data);
  if (rc != 0) return rc;
  // The callback's length includes the two length bytes, so 10 means 8 bytes of data. 0 leaves the
  // segment out, and 1 is an error.
  if (length == 0) return 0;
  if (length < 2) return ERR_MARKER_LENGTH;
  Segment s(static_cast<uint8_t>(marker));
  if (length - 2 > available || data == nullptr) return ERR_MARKER_LENGTH;
  s.append(data, length - 2u);
  return s.write();
}

CodecStatus jfif_write_app0_body() {
  uint16_t thumb = 0, available = 0;
  const uint8_t* data = nullptr;
  if (run().marker_fn != nullptr) {
    const CodecStatus rc = run().marker_fn(0xE0, &thumb, &available, &data);
    if (rc != 0) return rc;
  }
  // Width is in the high byte and height in the low: 0x1008 is 16 by 8 pixels, 384 bytes of RGB.
  // Without a callback both stay 0.
  const uint32_t w = thumb >> 8, h = thumb & 0xFF, pixels = 3 * w * h;
  Segment s(0xE0);
  // Five bytes, because the identifier includes its closing zero.
  s.append(reinterpret_cast<const uint8_t*>("JFIF"), 5);
  s.byte(1);
  s.byte(0);
  s.byte(run().density_units);
  s.word(static_cast<uint32_t>(static_cast<int64_t>(run().x_density)));
  s.word(static_cast<uint32_t>(static_cast<int64_t>(run().y_density)));
  s.byte(w);
  s.byte(h);
  if (pixels > 0) {
    if (pixels > available || data == nullptr) return ERR_MARKER_LENGTH;
    s.append(data, pixels);
  }
  return s.write();
}

CodecStatus jfif_write_signature() {
  const std::string_view text = run().top_down ? JFIF_SIGNATURE_TOP_DOWN : JFIF_SIGNATURE_BOTTOM_UP;
  Segment s(0xFE);
  s.append(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  s.byte(0);
  return s.write();
}

CodecStatus jfif_write_dqt() {
  JfifTableIds q{};
  const CodecStatus rc = ids_of(TABLE_QUANT, run().quant_tables, &q);
  if (rc != 0) return rc;
  Segment s(0xDB);
  for (uint16_t i = 0; i < q.count; ++i) {
    // The high half of this byte is the precision, 0 for 8-bit entries, and the low half is the
    // table id.
    s.byte(i);
    s.append(q.distinct[i], QUANT_TABLE_BYTES);
  }
  return s.write();
}

CodecStatus jfif_write_dri() {
  if (run().restart_interval == 0) return 0;
  Segment s(0xDD);
  s.word(run().restart_interval);
  return s.write();
}

CodecStatus jfif_write_dht() {
  JfifTableIds dc{}, ac{};
  CodecStatus rc = ids_of(TABLE_DC, run().dc_tables, &dc);
  if (rc == 0) rc = ids_of(TABLE_AC, run().ac_tables, &ac);
  if (rc != 0) return rc;
  // Baseline JPEG has two table slots of each class.
  if (ac.count > 2) return ERR_AC_TABLE;
  if (dc.count > 2) return ERR_DC_TABLE;
  Segment s(0xC4);
  for (uint16_t i = 0; i < dc.count && rc == 0; ++i) {
    s.byte(i);
    rc = s.append_table(TABLE_DC, dc.distinct[i]);
  }
  for (uint16_t i = 0; i < ac.count && rc == 0; ++i) {
    // The high half marks the class, 1 for AC.
    s.byte(0x10 + i);
    rc = s.append_table(TABLE_AC, ac.distinct[i]);
  }
  if (rc != 0) return rc;
  return s.write();
}

CodecStatus jfif_write_sof() {
  JfifTableIds q{};
  const CodecStatus rc = ids_of(TABLE_QUANT, run().quant_tables, &q);
  if (rc != 0) return rc;
  Segment s(0xC0);
  s.byte(8);
  s.word(run().height);
  s.word(run().width);
  s.byte(components());
  for (uint16_t c = 0; c < components(); ++c) {
    s.byte(c + 1);
    // Horizontal factor in the high half: 2 by 1 becomes 0x21.
    s.byte(run().sampling_h[c] * 16 + run().sampling_v[c]);
    s.byte(q.id[c]);
  }
  return s.write();
}

CodecStatus jfif_write_sos() {
  JfifTableIds dc{}, ac{};
  CodecStatus rc = ids_of(TABLE_DC, run().dc_tables, &dc);
  if (rc == 0) rc = ids_of(TABLE_AC, run().ac_tables, &ac);
  if (rc != 0) return rc;
  Segment s(0xDA);
  s.byte(components());
  for (uint16_t c = 0; c < components(); ++c) {
    // Must repeat the component ids given in SOF.
    s.byte(c + 1);
    s.byte(dc.id[c] * 16 + ac.id[c]);
  }
  // A sequential scan covers coefficients 0 to 63 with no successive approximation.
  s.byte(0);
  s.byte(63);
  s.byte(0);
  return s.write();
}

CodecStatus jfif_write_eoi() {
  const uint8_t eoi[] = {0xFF, 0xD9};
  return Segment::put(eoi, sizeof eoi);
}
