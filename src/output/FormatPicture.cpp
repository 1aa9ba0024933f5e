/*
 * Keeps two sets of four pictures, reloaded one set at a time from the paths in
 * colLabelPrtPicture.
 */
#include "output/FormatPicture.h"

#include "formats/LSubPrt.h"

namespace soltena {

std::array<platform::Picture, 4> picNP_Picture;
std::array<platform::Picture, 4> picLB_Picture;

void FormatPictureLoad_Sub(const QString &kind)
{
    const bool namePlate = kind == QStringLiteral("1");
    auto &boxes = namePlate ? picNP_Picture : picLB_Picture;
    const QString paper = namePlate ? QStringLiteral("1") : QStringLiteral("2");
    for (int n = 0; n < 4; ++n) {
        // A picture that cannot be had leaves its box empty, never an earlier picture.
        boxes[n].clear();
        // Caught inside the loop, so one failed picture does not stop the rest.
        try {
            // The key is the paper digit followed by the item number: labels with n = 3 read
            // "293".
            boxes[n].load(colLabelPrtPicture.Item(paper + QString::number(90 + n))->PicturePath);
        } catch (const platform::PlatformError &) {
            boxes[n].clear();
        }
    }
}

void FormatPicture_Init()
{
    for (auto &p : picNP_Picture)
        p.clear();
    for (auto &p : picLB_Picture)
        p.clear();
}

} // namespace soltena
