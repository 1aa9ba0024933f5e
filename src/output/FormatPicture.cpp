#include "output/FormatPicture.h"

namespace soltena {

std::array<platform::Picture, 4> picNP_Picture;
std::array<platform::Picture, 4> picLB_Picture;

void FormatPictureLoad_Sub(const QString &) {}

void FormatPicture_Init()
{
    for (auto &p : picNP_Picture)
        p.clear();
    for (auto &p : picLB_Picture)
        p.clear();
}

} // namespace soltena
