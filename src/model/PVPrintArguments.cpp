/*
 * Supplies the starting values for a document's print settings, built anew on each call.
 */
#include "model/PVPrintArguments.h"

platform::PlistDictionary defaultPrintArguments()
{
  // Letter on its side is 792 by 612 points; 18 off each edge leaves 756 by 576.
  return platform::PlistDictionary{{kPVPrintTypeKey, kPVPrintPage},
                                   {kPVScaleKey, 1.0},
                                   {kPVAreaXKey, 0.0},
                                   {kPVAreaYKey, 0.0},
                                   {kPVAreaWidthKey, 756.0},
                                   {kPVAreaHeightKey, 576.0},
                                   {kPVAreaOverlapKey, 18.0},
                                   {kPVShowColorchipsKey, false},
                                   {kPVPrintSelectionOnlyKey, false}};
}
