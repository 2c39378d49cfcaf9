// The output formats of a compression run (which container, with or
// without KORV coding) and the named quality presets with the Qfactor,
// sampling and half-height settings each stands for.
#pragma once
#include <cstdint>

enum CompressFormat : int16_t {
  COMPRESS_FORMAT_KORV = 0,
  COMPRESS_FORMAT_JFIF = 1,
  COMPRESS_FORMAT_JTIF = 2,
  COMPRESS_FORMAT_KORV1JFIF = 3,
  COMPRESS_FORMAT_KORV1JTIF = 4,
  COMPRESS_FORMAT_KORV2JFIF = 5,
  COMPRESS_FORMAT_KORV2JTIF = 6,
};

enum QualityPreset : int16_t {
  QFACTOR_PQ1 = -1,
  QFACTOR_PQ2 = -2,
  QFACTOR_QFS = -3,
  QFACTOR_QMS = -4,
  QFACTOR_QS = -5,
  QFACTOR_SQS = -6,
  QFACTOR_SQT = -7,
  QFACTOR_MCQ = -8,
  QFACTOR_MC = -9,
};

struct QualityPresetEntry {
  int16_t quality;
  bool sample_1x1;
  bool sample_2x2;
  bool half_height;
};
// Entry k is the preset -(k + 1).
extern const QualityPresetEntry quality_presets[9];
