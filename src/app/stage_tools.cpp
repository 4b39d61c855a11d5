#include "app/stage_tools.h"

#include <cstdio>
#include <fstream>

#include "platform/data/asset_lookup.h"
#include "stage/endless_stages.h"
#include "stage/stage_generator.h"
#include "stage/stage_map.h"

namespace sky {

int writeStageMap(const Options& opt) {
  std::string error;
  if (!selectAssetDir(opt.assetDir, error)) {
    std::fprintf(stderr, "skyblade: %s\n", error.c_str());
    return 2;
  }
  const int n = *opt.writeStage;
  if (n > kLastEndlessStage) {
    std::fprintf(stderr, "skyblade: the game lays out stages 1 to %d, not %d\n", kLastEndlessStage,
                 n);
    return 2;
  }
  Json map;
  try {
    map = generateCampaignStage(n, backgroundSetCount());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skyblade: %s\n", e.what());
    return 1;
  }
  std::ofstream out(opt.writeStageFile, std::ios::binary | std::ios::trunc);
  out << map.dump(1) << '\n';
  out.close();
  if (!out) {
    std::fprintf(stderr, "skyblade: could not write %s\n", opt.writeStageFile.c_str());
    return 1;
  }
  return 0;
}

}  // namespace sky
