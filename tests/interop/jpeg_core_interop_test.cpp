// The JPEG core against libjpeg-turbo's cjpeg and djpeg: our entropy-coded
// scans, wrapped in minimal JFIF headers, decoded by djpeg; cjpeg's scans,
// restart markers included, decoded by our core.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "codec/codec.h"
#include "tests/codec/codec_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

// Calls the core's routines directly, without the control layer, and uses cjpeg and djpeg as the
// other side. For encoding, encode sets up tables and codes the MCUs, jfif_wrap puts headers
// around the scan, and djpeg's decode is compared with the source. For decoding, decode_with_core
// parses a cjpeg file, decodes its scan and is compared with djpeg. The core keeps its parameters,
// tables and stream in globals, so the order of the setup calls matters, and looping tests release
// the coding tables between passes.
struct Image {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;  // R, G, B or grey, top row first
};

std::string temp(const std::string& name) { return process_scratch_file("core_interop_" + name); }

// True when the shell reports exit status 0. The redirection lands at the end of the command, so
// in a pipeline it would quiet the last program alone.
bool run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

Image read_pnm(const std::string& path) {
  const std::vector<uint8_t> b = file_bytes(path);
  Image img;
  // Too short for a magic number: the empty image makes compare return 999, which fails the
  // caller's bounds.
  if (b.size() < 2) return img;
  img.channels = b[1] == '6' ? 3 : 1;
  size_t at = 2;
  int fields[3] = {};
  for (int& f : fields) {
    while (at < b.size() && std::isspace(b[at])) ++at;
    while (at < b.size() && std::isdigit(b[at])) f = f * 10 + (b[at++] - '0');
  }
  // Exactly one whitespace byte separates the maximum value from the pixels. Skipping more could
  // eat pixels whose values happen to be whitespace codes.
  ++at;
  img.width = fields[0];
  img.height = fields[1];
  img.pixels.assign(b.begin() + static_cast<long>(at), b.end());
  return img;
}

void write_pnm(const std::string& path, const Image& img) {
  std::string head =
      (img.channels == 3 ? "P6\n" : "P5\n") + std::to_string(img.width) + " " + std::to_string(img.height) + "\n255\n";
  std::vector<uint8_t> bytes(head.begin(), head.end());
  bytes.insert(bytes.end(), img.pixels.begin(), img.pixels.end());
  write_file_bytes(path, bytes);
}

// Waves shifted per channel plus a little noise; the fixed seed repeats the picture on each run.
// Values stay within 128 ± 94, that is 34 to 222, so the source has no clipped areas that could
// hide an error.
Image picture(int w, int h, int channels) {
  Image img{w, h, channels, {}};
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> noise(-4, 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c) {
        const double v = 128 + 90 * std::sin(x * 0.07 + c) * std::cos(y * 0.05 - c) + noise(rng);
        img.pixels.push_back(static_cast<uint8_t>(std::clamp(static_cast<int>(v), 0, 255)));
      }
  return img;
}

// High byte first, as JPEG segments store numbers: 67 becomes 00 43.
void put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// A baseline JFIF around a scan coded with component set 0's Huffman tables.
std::vector<uint8_t> jfif_wrap(const Image& img, uint16_t layout, const std::array<std::array<uint8_t, 64>, 3>& q,
                               const std::vector<uint8_t>& scan) {
  const int n = img.channels;
  std::vector<uint8_t> out = {0xFF, 0xD8};
  for (int t = 0; t < (n == 1 ? 1 : 2); ++t) {
    out.insert(out.end(), {0xFF, 0xDB});
    // 67 is 2 length bytes, 1 table id and 64 entries. The entries are written as they stand, so
    // they must already be in the zigzag order a DQT segment uses.
    put16(out, 67);
    out.push_back(static_cast<uint8_t>(t));
    out.insert(out.end(), q[t].begin(), q[t].end());
  }
  out.insert(out.end(), {0xFF, 0xC0});
  // The 8 covers length, precision, height, width and component count; three components make 17.
  put16(out, 8 + 3 * n);
  out.push_back(8);
  put16(out, img.height);
  put16(out, img.width);
  out.push_back(static_cast<uint8_t>(n));
  const SamplingLayout& l = sampling_layouts[layout];
  for (int c = 0; c < n; ++c) {
    // A single component is written as 1x1 whatever the layout. The sampling byte holds h in its
    // high half and v in its low half, so 2x1 gives 0x21. The ids 1, 2, 3 matter because no APP0
    // segment is written: libjpeg then takes them to mean YCbCr.
    const int h = n == 1 ? 1 : l.h[c], v = n == 1 ? 1 : l.v[c];
    out.insert(out.end(),
               {static_cast<uint8_t>(c + 1), static_cast<uint8_t>(h * 16 + v), static_cast<uint8_t>(c ? 1 : 0)});
  }
  for (int t = 0; t < (n == 1 ? 1 : 2); ++t)
    for (int cls = 0; cls < 2; ++cls) {
      const uint8_t* definition = cls == 0 ? component_sets[0].dc[t] : component_sets[0].ac[t];
      uint16_t length = 0;
      // The length found here is how much of the definition, its 16 counts and its symbols, goes
      // into the segment. The segment length adds 3 for the length field and the id byte, which is
      // 0x11 for AC table 1.
      EXPECT_EQ(codec_check_table(static_cast<uint16_t>(cls + 1), definition, &length), 0);
      out.insert(out.end(), {0xFF, 0xC4});
      put16(out, 3 + length);
      out.push_back(static_cast<uint8_t>(cls * 16 + t));
      out.insert(out.end(), definition, definition + length);
    }
  out.insert(out.end(), {0xFF, 0xDA});
  put16(out, 6 + 2 * n);
  out.push_back(static_cast<uint8_t>(n));
  for (int c = 0; c < n; ++c)
    out.insert(out.end(), {static_cast<uint8_t>(c + 1), static_cast<uint8_t>(c ? 0x11 : 0x00)});
  out.insert(out.end(), {0x00, 0x3F, 0x00});
  out.insert(out.end(), scan.begin(), scan.end());
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

class CoreInterop : public CodecFixture {
 protected:
  // Codes the whole image MCU by MCU; returns the entropy-coded scan.
  std::vector<uint8_t> encode(const Image& img, uint16_t layout, uint16_t qfactor,
                              std::array<std::array<uint8_t, 64>, 3>* q) {
    const bool grey = img.channels == 1;
    const PixelFormatDesc& f = pixel_formats[grey ? 0 : 2];
    // Grey uses entry 1 whatever layout was passed in.
    const SamplingLayout& l = sampling_layouts[grey ? 1 : layout];
    uint16_t limit = 0;
    EXPECT_EQ(jpeg_lookup_layout(1, grey ? 1 : 0, f.bits, f.padding, 0, l.h, l.v, &limit), 0);
    // The core gets pointers into the caller's q, and jfif_wrap later writes the same arrays, so
    // scan and header agree. The header holds tables 0 and 1 and gives component 2 table 1, so the
    // files decode rightly only while the sets for components 1 and 2 are equal.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(codec_scale_quant_table(component_sets[0].quant[i], qfactor, (*q)[i].data()), 0);
      jpeg_scan_params.quant[i] = (*q)[i].data();
    }
    jpeg_scan_params.dc = component_sets[0].dc;
    jpeg_scan_params.ac = component_sets[0].ac;
    // Comes after the pointers above are set, since the call is passed no tables of its own.
    for (uint16_t kind : {TABLE_QUANT, TABLE_DC, TABLE_AC}) EXPECT_EQ(jpeg_build_coding_tables(1, kind), 0);
    // Our pixels are B, G, R.
    std::vector<std::vector<uint8_t>> rows(img.height);
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const uint8_t* p = &img.pixels[(size_t(y) * img.width + x) * img.channels];
        if (grey) rows[y].push_back(p[0]);
        else rows[y].insert(rows[y].end(), {p[2], p[1], p[0]});
      }
    MemoryOutput::start(4096);
    jpeg_params.write_fn = MemoryOutput::write;
    jpeg_stream_start();
    // In a JPEG scan a data byte FF must be followed by 00, or the decoder takes it for a marker.
    jpeg_bits.writer.stuff_ff = 1;
    EXPECT_EQ(huff_bitwriter_init(), 0);
    jpeg_reset_dc_predictors();
    const int W = jpeg_scan.mcu_width, H = jpeg_scan.mcu_height, bpp = jpeg_scan.bytes_per_pixel;
    const uint16_t comps = grey ? 1 : 3;
    for (int my = 0; my < img.height; my += H)
      for (int mx = 0; mx < img.width; mx += W) {
        std::vector<uint8_t*> ptrs;
        const int n = std::min(H, img.height - my), w = std::min(W, img.width - mx);
        for (int r = 0; r < n; ++r) ptrs.push_back(rows[my + r].data() + mx * bpp);
        McuRows src = ptrs.data();
        // An MCU that sticks out over the right or bottom edge goes through ycc_load_band with its
        // real size, and the rows are then taken from the band. In the 101 by 37 grey picture the
        // last 8x8 MCU has just 5 columns and 5 rows of real pixels.
        if (n != H || w != W) {
          ycc_load_band(ptrs.data(), static_cast<uint16_t>(w), static_cast<uint16_t>(n));
          src = jpeg_band_row_ptrs.data();
        }
        ycc_extract_mcu(src, comps);
        // Counts on across components: with 4, 1 and 1 blocks the chrominance blocks are 4 and 5.
        int block = 0;
        for (uint16_t c = 0; c < comps; ++c)
          for (int k = 0; k < jpeg_scan.blocks[c]; ++k, ++block) {
            JpegBlock& b = jpeg_mcu_blocks[block];
            dct_forward_quantize(b, *static_cast<const QuantEncodeTable*>(jpeg_component_table(0, c, 1)));
            const auto& dc = *static_cast<const HuffEncodeDc*>(jpeg_component_table(1, c, 1));
            const auto& ac = *static_cast<const HuffEncodeAc*>(jpeg_component_table(2, c, 1));
            // The fast coder's result is not looked at here, so room must be confirmed before the
            // block is coded; otherwise the checked coder runs and its status is tested.
            if (huff_block_fits()) huff_encode_block_fast(b, &jpeg_dc_pred[c], dc, ac);
            else EXPECT_EQ(huff_encode_block_checked(b, &jpeg_dc_pred[c], dc, ac), 0);
          }
      }
    EXPECT_EQ(huff_bitwriter_flush(), 0);
    // Taken after the flush, so the last bits are counted. With a buffer_length of 4096 and 4000
    // bytes left, 96 bytes remain to be handed over by the direct write below.
    uint16_t used = static_cast<uint16_t>(jpeg_stream.buffer_length - jpeg_stream.bytes_left);
    uint8_t* buffer = jpeg_stream.buffer;
    EXPECT_EQ(MemoryOutput::write(&buffer, -1, &used, 0), 0);
    return MemoryOutput::written;
  }
};

struct Difference {
  int worst = 0;
  double mean = 0;
};

Difference compare(const Image& a, const Image& b) {
  Difference d;
  // Unequal or empty pictures give 999, above any bound used here, so a failed read or decode
  // can't pass as a match.
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return {999, 999};
  long total = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    const int e = std::abs(a.pixels[i] - b.pixels[i]);
    d.worst = std::max(d.worst, e);
    total += e;
  }
  d.mean = double(total) / static_cast<double>(a.pixels.size());
  return d;
}

TEST_F(CoreInterop, DjpegDecodesOurGreyScan) {
  const Image img = picture(101, 37, 1);
  std::array<std::array<uint8_t, 64>, 3> q{};
  const auto scan = encode(img, 1, 1, &q);
  write_file_bytes(temp("grey.jpg"), jfif_wrap(img, 1, q, scan));
  ASSERT_TRUE(run("djpeg -pnm -outfile " + temp("grey.pgm") + " " + temp("grey.jpg")));
  const Difference d = compare(img, read_pnm(temp("grey.pgm")));
  EXPECT_LE(d.worst, 3);
  EXPECT_LT(d.mean, 1.0);
}

TEST_F(CoreInterop, DjpegDecodesOurColourScansInEveryLayout) {
  const Image img = picture(77, 45, 3);
  for (uint16_t layout = 0; layout < 4; ++layout) {
    SCOPED_TRACE(layout);
    coding_tables_release();
    std::array<std::array<uint8_t, 64>, 3> q{};
    const auto scan = encode(img, layout, 1, &q);
    write_file_bytes(temp("colour.jpg"), jfif_wrap(img, layout, q, scan));
    ASSERT_TRUE(run("djpeg -pnm -outfile " + temp("colour.ppm") + " " + temp("colour.jpg")));
    const Difference d = compare(img, read_pnm(temp("colour.ppm")));
    EXPECT_LE(d.worst, 20);  // subsampled chrominance, upsampled by djpeg's own filter
    EXPECT_LT(d.mean, 3.5);
  }
}

// Reads the marker segments of a grey baseline file and decodes its scan with our core.
Image decode_with_core(const std::vector<uint8_t>& file) {
  Image img;
  img.channels = 1;
  std::array<std::array<uint8_t, 64>, 4> qt{};
  std::array<std::vector<uint8_t>, 4> dc, ac;
  uint16_t restart = 0;
  size_t at = 2, scan_start = 0;
  int dc_id = 0, ac_id = 0, q_id = 0;
  // Walks the segments from just after the two-byte SOI. A segment's length counts its own two
  // bytes, so the body is length - 2 long and the next marker lies 2 + length further on. The walk
  // ends at the scan header, because entropy-coded data follows it and not another segment.
  while (at + 4 <= file.size() && scan_start == 0) {
    const uint8_t marker = file[at + 1];
    const size_t length = (file[at + 2] << 8) | file[at + 3];
    const uint8_t* seg = &file[at + 4];
    if (marker == 0xDB) {
      // One segment may hold several tables of 65 bytes, an id and 64 entries. This reads entries
      // of 8 bits.
      for (size_t p = 0; p + 65 <= length - 2; p += 65) std::copy(seg + p + 1, seg + p + 65, qt[seg[p] & 3].begin());
    } else if (marker == 0xC4) {
      // Several Huffman tables may share a segment too. Each takes 17 + count bytes, so one with
      // 12 symbols takes 29. The id byte is dropped and counts plus symbols are kept, the form
      // jfif_wrap copies from component_sets.
      for (size_t p = 0; p < length - 2;) {
        const int cls = seg[p] >> 4, id = seg[p] & 3;
        int count = 0;
        for (int i = 1; i <= 16; ++i) count += seg[p + i];
        (cls == 0 ? dc : ac)[id].assign(seg + p + 1, seg + p + 17 + count);
        p += 17 + count;
      }
    } else if (marker == 0xC0) {
      img.height = (seg[1] << 8) | seg[2];
      img.width = (seg[3] << 8) | seg[4];
      // The table id of the first component, after precision, height, width, component count,
      // component id and sampling.
      q_id = seg[8];
    } else if (marker == 0xDD) {
      restart = static_cast<uint16_t>((seg[0] << 8) | seg[1]);
    } else if (marker == 0xDA) {
      dc_id = seg[2] >> 4;
      ac_id = seg[2] & 15;
      scan_start = at + 2 + length;
    }
    at += 2 + length;
  }
  // Pads the definitions with zeros to the full table sizes, so a read of that many bytes stays
  // inside the vectors. It must precede the data() calls below, as resizing can move the storage.
  dc[dc_id].resize(DC_TABLE_BYTES);
  ac[ac_id].resize(AC_TABLE_BYTES);
  jpeg_scan.components = 1;
  jpeg_scan_params.quant = {qt[q_id].data()};
  jpeg_scan_params.dc = {dc[dc_id].data()};
  jpeg_scan_params.ac = {ac[ac_id].data()};
  jpeg_scan_params.restart_interval = restart;
  for (uint16_t kind : {TABLE_QUANT, TABLE_DC, TABLE_AC})
    if (jpeg_build_coding_tables(CODEC_MODE_DECOMPRESS, kind) != 0) return {};
  MemoryInput::start(std::vector<uint8_t>(file.begin() + static_cast<long>(scan_start), file.end()), 500);
  jpeg_params.read_fn = MemoryInput::read;
  jpeg_stream_start();
  // A scan has no length field to bound it. The limit is lifted after the stream starts and before
  // the first bits are read.
  jpeg_stream.segment_limit = STREAM_NO_SEGMENT_LIMIT;
  if (huff_bitreader_start_scan() != 0) return {};
  const auto* qd = static_cast<const QuantDecodeTable*>(jpeg_component_table(0, 0, 2));
  const auto* dd = static_cast<const uint16_t*>(jpeg_component_table(1, 0, 2));
  const auto* ad = static_cast<const uint16_t*>(jpeg_component_table(2, 0, 2));
  img.pixels.assign(size_t(img.width) * img.height, 0);
  for (int by = 0; by < img.height; by += 8)
    for (int bx = 0; bx < img.width; bx += 8) {
      // With one component an MCU is one block, so this runs before each block. Under -restart 5B
      // the first marker falls between the fifth and sixth.
      if (huff_restart_before_mcu() != 0) return {};
      JpegBlock b;
      // The fast decoder is chosen when the file has no restart interval and the block is known to
      // be in the buffer.
      const int16_t rc = restart == 0 && huff_block_in_buffer()
                             ? huff_decode_block_fast(b, &jpeg_dc_pred[0], dd, ad)
                             : huff_decode_block_checked(b, &jpeg_dc_pred[0], dd, ad);
      if (rc != 0) return {};
      // The samples come out centred on 0 and scaled by 256: 2560 becomes 10, plus 128 is 138. The
      // loops below drop what lies outside the picture; at width 90 the last block starts at 88
      // and gives 2 columns.
      dct_dequantize_inverse(b, *qd);
      for (int r = 0; r < 8 && by + r < img.height; ++r)
        for (int c = 0; c < 8 && bx + c < img.width; ++c)
          img.pixels[size_t(by + r) * img.width + bx + c] =
              static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(b[8 * r + c] / 256.0)) + 128, 0, 255));
    }
  return img;
}

TEST_F(CoreInterop, OurCoreDecodesCjpegScansWithAndWithoutRestarts) {
  const Image img = picture(90, 51, 1);
  write_pnm(temp("source.pgm"), img);
  // The 90 by 51 picture is 12 by 7 blocks, so 1B puts a marker between all blocks, 5B cuts across
  // rows and 1 means every 12 blocks.
  for (const char* restart : {"", "-restart 1B", "-restart 5B", "-restart 1"}) {
    SCOPED_TRACE(restart);
    coding_tables_release();
    ASSERT_TRUE(run(std::string("cjpeg -baseline -quality 85 ") + restart + " -outfile " + temp("peer.jpg") + " " +
                    temp("source.pgm")));
    ASSERT_TRUE(run("djpeg -pnm -outfile " + temp("peer.pgm") + " " + temp("peer.jpg")));
    const Image ours = decode_with_core(file_bytes(temp("peer.jpg")));
    // Compared with djpeg's decode of the same file and not with the source, so the loss from
    // quality 85 drops out and the bound can be as tight as 1.
    const Difference d = compare(read_pnm(temp("peer.pgm")), ours);
    EXPECT_LE(d.worst, 1);  // djpeg's own inverse DCT rounds a little differently
    EXPECT_LT(d.mean, 0.1);
  }
}

}  // namespace
