/*
 * Walks the marker segments of a JPEG stream and fills the caller's CodecParams on the way.
 * jfif_read_markers clears the shared jfif_reader record, then reads one marker code at a time and
 * lets dispatch pick the handler until SOS or EOI. The handlers draw their bytes through
 * jpeg_source_read. Frame and scan headers leave table selectors in jfif_reader, DQT and DHT fill
 * shared table slots, and jfif_bind_component_tables joins the two at the end. The first nonzero
 * status ends the read.
 */
#include "codec/containers/jfif_reader.h"

#include <cstring>

#include "codec/jpeg/data_stream.h"
#include "core/byte_order.h"
#include "core/errors.h"

namespace {

// Identifier 5, version 2, units 1, densities 4 and thumbnail size 2 bytes.
constexpr uint16_t kJfifBlockBytes = 14;
// Two DC tables of 17 + 12 bytes and two AC tables of 17 + 162 bytes make 58 + 358 = 416.
constexpr uint16_t kMaxDhtBytes = 416;
// Four tables of one selector byte and 64 values.
constexpr uint16_t kMaxDqtBytes = 260;

CodecStatus copy(uint8_t* destination, uint16_t n) {
  uint16_t length = n, operation = SOURCE_COPY;
  return jpeg_source_read(destination, -1, &length, &operation);
}

// A negative distance steps back, which skip_uncounted_thumbnail uses to return a byte it has
// looked at.
CodecStatus skip(int32_t distance) {
  if (distance == 0) return 0;
  uint16_t length = 0, operation = SOURCE_SKIP;
  uint8_t none = 0;
  return jpeg_source_read(&none, distance, &length, &operation);
}

// Data length of a segment: its length field less the two bytes of the field.
CodecStatus data_length(uint16_t* out) {
  uint8_t b[2];
  const CodecStatus rc = copy(b, 2);
  if (rc != 0) return rc;
  const uint16_t length = read_be16(b);
  // The field counts its own two bytes, so a smaller value would wrap to a huge length in the
  // subtraction. A field of 16 means 14 bytes of data.
  if (length < 2) return ERR_BAD_FORMAT;
  *out = static_cast<uint16_t>(length - 2);
  return 0;
}

// A short fixed-size segment read whole; fewer bytes than needed is ERR_MARKER_LENGTH.
CodecStatus read_small(uint8_t* buffer, uint16_t capacity, uint16_t needed, uint16_t* length) {
  CodecStatus rc = data_length(length);
  if (rc != 0) return rc;
  if (*length < needed) return ERR_MARKER_LENGTH;
  // Data beyond the buffer is skipped so that the next read starts at a marker. For a DRI with 6
  // data bytes, 2 are read and 4 skipped.
  const uint16_t n = std::min(*length, capacity);
  rc = copy(buffer, n);
  if (rc == ERR_END_OF_DATA) return ERR_MARKER_LENGTH;
  if (rc != 0) return rc;
  return skip(*length - n);
}

// A segment whose data is one big-endian word (DRI, DNL).
CodecStatus read_word_segment(uint16_t* word) {
  uint8_t b[2];
  uint16_t length = 0;
  const CodecStatus rc = read_small(b, 2, 2, &length);
  if (rc == 0) *word = read_be16(b);
  return rc;
}

// Hands a segment's data to the marker-read callback piece by piece, or skips it.
CodecStatus hand_over(uint16_t marker, uint16_t length, uint16_t info) {
  if (jfif_reader.run->marker_read_fn == nullptr) return skip(length);
  uint8_t* data = nullptr;
  uint16_t n = length, operation = SOURCE_NEW_SEGMENT;
  CodecStatus rc = jpeg_source_read(&data, -1, &n, &operation);
  // A segment that arrives whole gets a single callback with its length as the third argument.
  // Otherwise each piece carries info, and a closing call with a null piece and length 0 marks the
  // end: pieces of 600 and 400 bytes make three calls.
  const bool one_piece = rc == 0 && n == length;
  while (rc == 0) {
    const uint8_t* piece = data;
    rc = jfif_reader.run->marker_read_fn(&piece, n, one_piece ? length : info, marker);
    if (rc != 0 || operation == 1 || n == 0) break;
    // The read receives operation by address and may change it, so the request is set again before
    // each further piece.
    operation = SOURCE_NEXT_CHUNK;
    rc = jpeg_source_read(&data, -1, &n, &operation);
  }
  if (rc == 0 && !one_piece) {
    const uint8_t* none = nullptr;
    rc = jfif_reader.run->marker_read_fn(&none, 0, info, marker);
  }
  return rc;
}

CodecStatus read_marker(uint8_t* code) {
  uint8_t b[2];
  CodecStatus rc = copy(b, 2);
  if (rc != 0) return rc;
  if (b[0] != 0xFF) return ERR_BAD_FORMAT;
  // Extra FF bytes may pad a marker, so FF FF FF DB yields DB. There is no search for a marker
  // further on: a first byte other than FF is an error.
  while (b[1] == 0xFF) {
    rc = copy(&b[1], 1);
    if (rc != 0) return rc;
  }
  *code = b[1];
  return 0;
}

// A JFIF thumbnail that follows APP0 without being counted in its length.
CodecStatus skip_uncounted_thumbnail(uint32_t w, uint32_t h) {
  // The thumbnail may take one or three bytes a pixel. After w * h bytes one more is read: FF is
  // taken for the next marker and given back, anything else means two further bytes a pixel. For
  // 10x10 that is 100 + 1 + 199 = 300 bytes.
  CodecStatus rc = skip(static_cast<int32_t>(w * h));
  uint8_t next = 0;
  if (rc == 0) rc = copy(&next, 1);
  if (rc == 0) rc = next != 0xFF ? skip(static_cast<int32_t>(2 * w * h - 1)) : skip(-1);
  jfif_reader.thumbnail_skipped = true;
  return rc;
}

CodecStatus parse_jfif_block(const uint8_t* b) {
  jfif_reader.block_seen = true;
  // Accepts versions 1.0 to 1.2 only.
  if (b[5] != 1 || b[6] > 2) return ERR_BAD_FORMAT;
  jfif_reader.run->density_units = b[7];
  jfif_reader.run->x_density = read_be16(&b[8]);
  jfif_reader.run->y_density = read_be16(&b[10]);
  return 0;
}

CodecStatus dispatch(uint8_t code, bool* done) {
  switch (code) {
    // Other frame types, such as progressive C2, reach the default branch and are refused.
    case 0xC0: return jfif_read_sof();
    case 0xC4: ++jfif_reader.table_segments; return jfif_read_dht();
    case 0xDB: ++jfif_reader.table_segments; return jfif_read_dqt();
    case 0xDD: return jfif_read_dri();
    case 0xDC: return jfif_read_dnl();
    case 0xFE: return jfif_read_com();
    case 0xD8: return 0;
    // Both SOS and EOI end the marker loop; SOS is still parsed first, and its status is returned.
    case 0xDA: *done = true; return jfif_read_sos();
    case 0xD9: *done = true; return 0;
    default:
      if (code >= 0xE0 && code <= 0xEF) return jfif_read_app(code);
      return ERR_BAD_FORMAT;
  }
}

}  // namespace

CodecStatus jfif_read_markers(CodecParams* params) {
  // Clearing the record first keeps selectors and defined flags of an earlier stream out of this
  // one.
  jfif_reader = JfifReaderState{};
  jfif_reader.run = params;
  jfif_reader.app0_expected = true;
  if (params->read_fn == nullptr) return ERR_NO_CALLBACK;
  uint8_t b[2];
  CodecStatus rc = copy(b, 2);
  if (rc != 0) return rc;
  uint8_t code = 0;
  if (b[0] == 0xFF && b[1] == 0xD8) {
    rc = read_marker(&code);
    if (rc != 0) return rc;
    // A JFIF block is looked for only if the first marker after SOI is APP0 or DQT.
    if (code != 0xE0 && code != 0xDB) jfif_reader.app0_expected = false;
  } else if (b[0] == 0xFF && b[1] == 0xFE) {
    // A stream may also open with a comment segment in place of SOI; its marker code has then
    // already been read.
    code = 0xFE;
    jfif_reader.app0_expected = false;
  } else {
    return ERR_BAD_FORMAT;
  }
  bool done = false;
  bool scan = false;
  for (;;) {
    // Noted separately because done is also set for EOI, after which there is no scan to bind
    // tables for.
    scan = code == 0xDA;
    rc = dispatch(code, &done);
    if (rc != 0) return rc;
    if (done) break;
    rc = read_marker(&code);
    if (rc != 0) return rc;
  }
  // With fewer than two DQT or DHT segments in the stream, the table pointers already in the run
  // stay as they are.
  if (scan && jfif_reader.table_segments >= 2) jfif_bind_component_tables();
  return 0;
}

CodecStatus jfif_read_sof() {
  uint8_t b[15] = {};
  uint16_t length = 0;
  CodecStatus rc = data_length(&length);
  if (rc != 0) return rc;
  if (length < 6 || length > sizeof b) return ERR_BAD_FORMAT;
  rc = copy(b, length);
  if (rc != 0) return rc;
  const uint16_t n = b[5];
  // Only 8-bit samples with one or three components pass, and the length must match exactly: 9 or
  // 15 data bytes.
  if (b[0] != 8 || (n != 1 && n != 3) || length != 6 + 3 * n) return ERR_BAD_FORMAT;
  jfif_reader.run->height = read_be16(&b[1]);
  jfif_reader.run->width = read_be16(&b[3]);
  jfif_reader.frame_components = n;
  for (uint16_t c = 0; c < n; ++c) {
    const uint8_t sampling = b[7 + 3 * c], selector = b[8 + 3 * c];
    if (selector > 3) return ERR_BAD_FORMAT;
    // The high nibble is the horizontal factor and the low one the vertical: 0x21 gives 2 and 1.
    jfif_reader.run->sampling_h[c] = sampling >> 4;
    jfif_reader.run->sampling_v[c] = sampling & 15;
    jfif_reader.quant_selector[c] = selector;
  }
  // A lone component has nothing to be subsampled against, so its stated factors are replaced by
  // 1x1.
  if (n == 1) jfif_reader.run->sampling_h[0] = jfif_reader.run->sampling_v[0] = 1;
  jfif_reader.frame_mcu8 =
      jfif_reader.run->sampling_h[0] == 1 && jfif_reader.run->sampling_h[1] == 1 && jfif_reader.run->sampling_h[2] == 1;
  jfif_reader.frame_read = true;
  return 0;
}

CodecStatus jfif_read_sos() {
  uint8_t b[12] = {};
  uint16_t length = 0;
  CodecStatus rc = data_length(&length);
  if (rc != 0) return rc;
  if (length >= 13) return ERR_BAD_FORMAT;
  rc = copy(b, length);
  if (rc == ERR_END_OF_DATA) return ERR_MARKER_LENGTH;
  if (rc != 0) return rc;
  const uint16_t n = b[0];
  // The count must equal the frame header's, so a scan carrying only some of the components is
  // refused.
  if (length < 1 || n != jfif_reader.frame_components || length < 1 + 2 * n) return ERR_BAD_FORMAT;
  for (uint16_t c = 0; c < n; ++c) {
    const uint8_t selectors = b[2 + 2 * c];
    if ((selectors >> 4) > 1 || (selectors & 15) > 1) return ERR_BAD_FORMAT;
    jfif_reader.dc_selector[c] = selectors >> 4;
    jfif_reader.ac_selector[c] = selectors & 15;
  }
  return 0;
}

CodecStatus jfif_read_dqt() {
  uint16_t length = 0;
  CodecStatus rc = data_length(&length);
  if (rc != 0) return rc;
  // Each table takes 65 bytes, so 130 bytes hold two and a remainder means a malformed segment.
  if (length > kMaxDqtBytes || length % 65 != 0) return ERR_BAD_FORMAT;
  for (uint16_t t = 0; t < length / 65; ++t) {
    uint8_t b[65];
    rc = copy(b, 65);
    if (rc != 0) return rc;
    const uint8_t id = b[0] & 15;
    // A nonzero high nibble announces 16-bit values, which the 64-byte slots cannot hold.
    if ((b[0] >> 4) != 0 || id > 3) return ERR_BAD_FORMAT;
    std::memcpy(jpeg_qtables[id].data(), b + 1, QUANT_TABLE_BYTES);
    jfif_reader.quant_defined[id] = true;
  }
  return 0;
}

CodecStatus jfif_read_dht() {
  uint16_t length = 0;
  CodecStatus rc = data_length(&length);
  if (rc != 0) return rc;
  if (length > kMaxDhtBytes) return ERR_BAD_FORMAT;
  std::array<uint8_t, kMaxDhtBytes> b{};
  rc = copy(b.data(), length);
  if (rc != 0) return rc;
  for (uint16_t at = 0; at < length;) {
    // Each table needs its selector and 16 code counts before the number of symbols is known.
    if (length - at < 17) return ERR_BAD_FORMAT;
    const uint8_t selector = b[at];
    const uint8_t table_class = selector >> 4, id = selector & 15;
    if (table_class > 1 || id > 1) return ERR_BAD_FORMAT;
    uint16_t n = 0;
    for (int i = 1; i <= 16; ++i) n = static_cast<uint16_t>(n + b[at + i]);
    if (table_class == 0 && n > 12) return ERR_DC_TABLE;
    if (table_class == 1 && n > 162) return ERR_AC_TABLE;
    // The symbols must lie within the segment; this is checked before the slot is touched, so a
    // truncated table leaves the old one in place.
    if (length - at - 17 < n) return ERR_BAD_FORMAT;
    uint8_t* slot = table_class == 0 ? jpeg_dc_tables[id].data() : jpeg_ac_tables[id].data();
    const size_t size = table_class == 0 ? DC_TABLE_BYTES : AC_TABLE_BYTES;
    // A table with few symbols would otherwise keep the tail of the one stored there before.
    std::memset(slot, 0, size);
    std::memcpy(slot, &b[at + 1], 16u + n);
    (table_class == 0 ? jfif_reader.dc_defined : jfif_reader.ac_defined)[id] = true;
    // Moves to the next table in the segment; one with 12 symbols takes 17 + 12 = 29 bytes.
    at = static_cast<uint16_t>(at + 17 + n);
  }
  return 0;
}

CodecStatus jfif_read_dri() { return read_word_segment(&jfif_reader.run->restart_interval); }

// Replaces a height stored earlier by the frame header.
CodecStatus jfif_read_dnl() { return read_word_segment(&jfif_reader.run->height); }

CodecStatus jfif_read_com() {
  uint16_t length = 0;
  const CodecStatus rc = data_length(&length);
  if (rc != 0) return rc;
  return hand_over(0xFE, length, 0);
}

CodecStatus jfif_read_app(uint16_t marker) {
  uint16_t length = 0;
  CodecStatus rc = data_length(&length);
  if (rc != 0) return rc;
  // Only an APP0 long enough for the fixed JFIF fields is examined; other segments go to the
  // callback whole.
  if (marker != 0xE0 || length < kJfifBlockBytes) return hand_over(marker, length, 0);
  uint8_t head[kJfifBlockBytes];
  rc = copy(head, kJfifBlockBytes);
  if (rc != 0) return rc;
  const uint16_t rest = static_cast<uint16_t>(length - kJfifBlockBytes);
  // Five bytes are compared, so the zero after the name must match too.
  const bool jfif = std::memcmp(head, "JFIF", 5) == 0;
  const uint32_t w = head[12], h = head[13];
  if (length > 16 && jfif_reader.app0_expected && !jfif_reader.block_seen) {
    if (jfif) {
      rc = parse_jfif_block(head);
      if (rc != 0) return rc;
    }
    if (jfif_reader.run->marker_read_fn == nullptr) return skip(rest);
    // A JFIF head has been parsed and is not passed on, but an unknown one goes to the callback
    // first so that it misses no bytes.
    if (!jfif) {
      const uint8_t* piece = head;
      rc = jfif_reader.run->marker_read_fn(&piece, kJfifBlockBytes, 0, marker);
      if (rc != 0) return rc;
    }
    // The thumbnail size is packed into one word: 16x12 becomes 0x100C.
    return hand_over(marker, rest, static_cast<uint16_t>(w << 8 | h));
  }
  if (jfif_reader.run->marker_read_fn != nullptr) {
    const uint8_t* piece = head;
    rc = jfif_reader.run->marker_read_fn(&piece, kJfifBlockBytes, 0, marker);
    if (rc != 0) return rc;
  }
  rc = hand_over(marker, rest, static_cast<uint16_t>(w << 8 | h));
  // Compares the counted length with what a three-byte thumbnail needs. A length of 14 with a
  // 10x10 thumbnail is below 314, so its pixels are sought after the segment.
  if (rc == 0 && jfif && w * h > 0 && length < kJfifBlockBytes + 3 * w * h) rc = skip_uncounted_thumbnail(w, h);
  return rc;
}

void jfif_bind_component_tables() {
  const JfifReaderState& r = jfif_reader;
  for (size_t c = 0; c < 3; ++c) {
    // Selector 1 falls back to table 0 when this stream did not define table 1. The same holds for
    // the DC and AC tables; quantisation selectors 2 and 3 are used as given.
    const uint8_t q = r.quant_selector[c] == 1 && !r.quant_defined[1] ? 0 : r.quant_selector[c];
    const uint8_t dc = r.dc_selector[c] == 1 && !r.dc_defined[1] ? 0 : r.dc_selector[c];
    const uint8_t ac = r.ac_selector[c] == 1 && !r.ac_defined[1] ? 0 : r.ac_selector[c];
    // The run receives pointers into the shared slots, not copies, so a later DQT or DHT changes
    // what it sees.
    jfif_reader.run->quant_tables[c] = jpeg_qtables[q].data();
    jfif_reader.run->dc_tables[c] = jpeg_dc_tables[dc].data();
    jfif_reader.run->ac_tables[c] = jpeg_ac_tables[ac].data();
  }
}
