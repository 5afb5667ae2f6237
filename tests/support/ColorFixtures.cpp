/*
 * Builds an RGB input-class profile in memory with Little CMS, giving it only an AToB0 table
 * towards Lab, and passes the serialized bytes to the platform's ICC reader.
 */
#include "ColorFixtures.h"

#include <lcms2.h>

#include <cstdint>
#include <vector>

namespace pellmark::testing {

platform::ColorSpacePtr inputOnlyRGBSpace()
{
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 2.1);
  cmsSetDeviceClass(profile, cmsSigInputClass);
  cmsSetColorSpace(profile, cmsSigRgbData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsPipeline* toLab = cmsPipelineAlloc(nullptr, 3, 3);
  cmsPipelineInsertStage(toLab, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 3, 3, nullptr));
  cmsWriteTag(profile, cmsSigAToB0Tag, toLab);
  cmsUInt32Number size = 0;
  std::vector<std::uint8_t> bytes;
  // The first save, without a buffer, only reports the size needed; the second fills the vector.
  if (cmsSaveProfileToMem(profile, nullptr, &size)) {
    bytes.resize(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
  }
  // cmsWriteTag stored its own copy, so the pipeline is still ours to free.
  cmsPipelineFree(toLab);
  cmsCloseProfile(profile);
  return platform::ColorSpace::fromICCProfileData(bytes);
}

}  // namespace pellmark::testing
