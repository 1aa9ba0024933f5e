#pragma once
// The drawing engine: lays one label or name plate out from the loaded format and the open
// patient onto the printer, a preview box or the current view, and ends a full sheet.
#include <QString>

#include <cstdint>

namespace platform {
class Canvas;
}

namespace soltena {

// Where the engine draws.
enum OutputTarget : int16_t {
    OutputTarget_Printer = 0,        // 0 to 7: the printer, label set = code (name plate: 0 only)
    OutputTarget_EndOfSheet = 9,     // nothing drawn: the end of a full sheet
    OutputTarget_NPreView = 10,      // frmNPreView.picNPPreView
    OutputTarget_LPreView = 20,      // 20 to 27: frmLPreView.picLbPreView(code - 20)
    OutputTarget_NCurrentView = 30,  // the current view, name plate
    OutputTarget_LCurrentView = 40,  // 40 to 47: the current view, label set code - 40
    OutputTarget_DesignerPreView = 111, // font of the designer's string preview only
};

// The label engine (paper kind "2") and the name-plate engine (paper kind "1"): target, scale
// in percent, copy count (0 greys a preview or current view, and crosses it out where it should).
// False when the user gave the drawing up in its error box (a printer's document is then given
// up too), so a print run neither counts the copy nor goes on to the next.
bool LabelOutput_Sub(int16_t target, int16_t scale, int16_t count);
bool NamePlateOutput_Sub(int16_t target, int16_t scale, int16_t count);

// True while a copy is being drawn on the printer (an end of the program that comes at a box of
// the drawing finds it there): the printer's document then holds a copy drawn only halfway.
bool PrinterCopy_Drawing();

// Sets the font of the surface of a target (0 the printer, 10, 20-27, 30-47, 111). Errors
// reach the caller.
void OutputFontSet_Sub(int16_t target, const QString &fontName, double fontSize);

// The surface of a target; null when its window is not there.
platform::Canvas *OutputSurface_Get(int16_t target);

// The printed value of a string item code for a paper kind ("1" or "2") and the label set
// drawn; false when the code has no value in that kind (the item is then not drawn at all).
bool StringItemValue_Get(const QString &paperKubun, int itemCode, int setIndex, QString &value);

} // namespace soltena
