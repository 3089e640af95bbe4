/*
 * Maps a processor path to its kernel table, throwing before any table is chosen if this processor
 * lacks the path.
 */
#include "platform/render/RasterizerKernels.h"

#include <stdexcept>
#include <string>

namespace gr::raster {

const RasterizerKernels& rasterizer_kernels(CpuPath path) {
  if (!cpu_has_path(path))
    throw std::logic_error(std::string("the rasterizer's kernels of the ") + cpu_path_name(path) +
                           " path were asked for on a processor that does not have it");
  switch (path) {
    case CpuPath::Avx512:  // nothing wider than AVX2 yet
    case CpuPath::Avx2: return avx2_kernels();
    // Leaves the switch for the final return, which also catches any value outside the listed
    // paths.
    case CpuPath::Baseline: break;
  }
  return baseline_kernels();
}

}  // namespace gr::raster
