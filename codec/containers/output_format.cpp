#include "codec/containers/output_format.h"

const QualityPresetEntry quality_presets[9] = {
    {5, true, false, false},   {5, false, false, false}, {15, false, false, false},
    {30, false, false, false}, {51, false, true, false}, {110, false, true, false},
    {55, false, false, true},  {93, false, false, true}, {93, false, false, true},
};
