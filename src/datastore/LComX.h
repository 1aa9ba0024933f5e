#pragma once
// The identification-comment and comment A to H master files, read one at a time into the
// transfer list from which the main window fills each comment pick list.
#include <QString>

#include <cstdint>

#include "platform/system/runtime.h"

namespace soltena {

// One comment of a file.
struct LclsComX {
    QString ComXKey; // running number of the comment in its file: "1", "2", ...
    QString ComXTxt; // the trimmed line
};

// The comments of the file read last, keyed by ComXKey; the main window empties it after each file.
extern platform::Collection<LclsComX> colComX;

void LComX_Init();

// Reads comment file x (0 the identification comments, 1 to 8 the comments A to H) into colComX.
int16_t LComX_Read(int16_t x);
// Adds one comment under its running number.
void LComX_Add(const QString &comXKey, const QString &comXTxt);

} // namespace soltena
