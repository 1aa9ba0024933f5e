#pragma once
// The fixed pictures of the format in use, loaded from their files once, so that drawing
// never opens an image file: four per paper kind, box n holding the picture of item 90 + n.
#include <QString>

#include <array>

#include "platform/print/picture.h"

namespace soltena {

extern std::array<platform::Picture, 4> picNP_Picture; // name plates
extern std::array<platform::Picture, 4> picLB_Picture; // labels

// "1" loads the name-plate pictures, any other kind the label pictures. A picture that cannot
// be loaded leaves its box empty; nothing is reported.
void FormatPictureLoad_Sub(const QString &kind);

// Empties every box.
void FormatPicture_Init();

} // namespace soltena
