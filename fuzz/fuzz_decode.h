// Decodes a compressed file through the driver's file callbacks and the
// control layer, as the decompress drivers do, discarding the pixels.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "codec/codec.h"
#include "core/file_io.h"

// Runs a compressed file through the codec and drops the pixels. fuzz_decode_file opens the file
// and sets up the parameters, for KORV from the file's header, and fuzz_decode_rows then pulls
// bands into the same row buffers until an error or an empty band; codec_finish runs on either
// outcome.
inline CodecStatus fuzz_decode_rows(CodecParams* p) {
  CodecStatus rc = codec_decompress_start(p);
  if (rc == 0) {
    std::vector<std::vector<uint8_t>> strip(p->strip_height, std::vector<uint8_t>(size_t{p->strip_width} * 3));
    std::vector<uint8_t*> rows;
    for (auto& r : strip) rows.push_back(r.data());
    for (BandRect band{0, 0, 0, 0}; rc == 0;) {
      rc = codec_decompress_band(rows.data(), &band);
      if (band.x0 > band.x1) break;
    }
  }
  if (rc != 0) static_cast<void>(codec_abort());
  codec_finish();
  return rc;
}

// KORV: the header gives the size, sampling, Qfactor and default tables.
inline CodecStatus fuzz_korv_params(int handle, CodecParams* p, std::array<std::array<uint8_t, 64>, 3>* quant) {
  KorvHeader h{};
  std::array<uint8_t, KORV_PALETTE_BYTES> palette{};
  CodecStatus rc = korv_read_header(handle, &h, &palette);
  if (rc != 0) return rc;
  // The layout supplies where the scan starts and whether the picture is grey, which sets the
  // component count.
  const KorvLayout l = korv_layout(h);
  codec_driver.stream_start = l.scan_offset;
  codec_driver.korv_input = true;
  codec_driver.components = l.grey ? 1 : 3;
  p->container = CODEC_CONTAINER_KORV;
  p->width = h.width;
  p->height = h.height;
  p->qfactor = h.qfactor;
  // Only the first component is subsampled by more than 1: 2X2 gives 2 and 2, and anything but 1X1
  // and 2X2 gives 2 across and 1 down.
  const uint16_t hs = l.sampling == KORV_SAMPLING_1X1 ? 1 : 2, vs = l.sampling == KORV_SAMPLING_2X2 ? 2 : 1;
  p->sampling_h = {hs, 1, 1, 0};
  p->sampling_v = {vs, 1, 1, 0};
  for (size_t c = 0; c < 3; ++c) {
    rc = codec_scale_quant_table(component_sets[0].quant[c], h.qfactor, (*quant)[c].data());
    if (rc != 0) return rc;
    p->quant_tables[c] = (*quant)[c].data();
    p->dc_tables[c] = component_sets[0].dc[c];
    p->ac_tables[c] = component_sets[0].ac[c];
  }
  return 0;
}

inline void fuzz_decode_file(const std::string& path, uint16_t container) {
  codec_reset();
  const int handle = file_open(path, FILE_READ_ONLY, FILE_PERM_READ);
  if (handle <= 0) return;
  codec_driver.in_handle = static_cast<int16_t>(handle);
  codec_driver.components = 3;
  CodecParams p;
  codec_default_params2(&p);
  p.container = container;
  p.read_fn = codec_read_callback;
  p.memory = 1 << 20;
  // The parameters keep pointers into these tables, so they must live until decoding ends.
  std::array<std::array<uint8_t, 64>, 3> quant{};
  // The order matters: the buffer is taken first, and a bad KORV header skips decoding but still
  // reaches the release below.
  if (codec_alloc_io_buffer(4096) == 0 &&
      (container != CODEC_CONTAINER_KORV || fuzz_korv_params(handle, &p, &quant) == 0))
    static_cast<void>(fuzz_decode_rows(&p));
  codec_free_io_buffer();
  file_close(handle);
}
