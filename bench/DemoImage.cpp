#include "bench/DemoImage.h"

#include <string>

#include "tools/datafile/Manifest.h"

std::vector<uint8_t> Bench_DemoImage() {
    std::string root = __FILE__;
    root = root.substr(0, root.rfind("/bench/"));
    std::vector<uint8_t> image;
    std::string error;
    if (!datafile::BuildDataFileFromManifest(root + "/tools/datafile/demo/manifest.json", image, error)) image.clear();
    return image;
}
