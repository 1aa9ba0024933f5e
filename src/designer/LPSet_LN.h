#pragma once
// State of the format designer that lives for the whole run of the main program: the tab shown,
// the tab and the selected items to open with per paper kind, the guard flags of the option
// groups, the preview areas and zoom, the drawing and undo records of the item tabs and the item
// lists of the open window.
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

#include "platform/system/runtime.h"

namespace soltena {

// Index of the tab shown: 1 paper, 2 strings, 3 lines, 4 circles, 5 pictures; 0 before the first opening.
extern int16_t LNTabIndex;
// Per paper kind (index 1 name plate, 2 label).
extern std::array<QString, 3> LN_TabKey;
extern std::array<QString, 3> LN_String_Key2, LN_String_JName;
extern std::array<QString, 3> LN_Line_Key2, LN_Line_JName;
extern std::array<QString, 3> LN_Circle_Key2, LN_Circle_JName;
extern std::array<QString, 3> LN_Picture_Key2, LN_Picture_JName;

// Guards of the option groups and check boxes: a click acts only while its flag is true, so the
// displays can set the controls without storing anything. All false until the first display.
struct LNClickFlags {
    bool DisplayUnit = false;
    bool StringOutPut = false;
    bool StringPack = false;
    bool LineOutPut = false;
    bool LineBoxF = false;
    bool CircleOutPut = false;
    bool PictureOutPut = false;
    bool PictureXYRatio = false;
    bool PictureClip = false;
};
extern LNClickFlags LNClickF;

// Width, height and left (twips) of the paper preview, the item preview and the picture preview
// as laid out, taken at every load.
extern std::array<int32_t, 9> LNPreViewArea;
// Zoom of the item preview's last redraw, percent.
extern int32_t LNPreViewZoom;
// Real data (-1) or sample data (0) in the item preview's last redraw.
extern int16_t PreViewDataMode;

// Geometry of the selected item of an item tab as the preview outlined it, in twips:
// strings left edge, top, text width and height and the font size; lines X1, Y1, X2, Y2;
// pictures X1, Y1, Width1, Height1; circles the five whole numbers.
struct LNGeometry {
    float X = 0, Y = 0, W = 0, H = 0;
    int16_t FontSize = 0;
    int32_t AspectX = 0, AspectY = 0, CenterX = 0, CenterY = 0, Radius = 0;
};
struct LNUndoRecord : LNGeometry {
    int16_t ReplayF = 0; // 1 while Undo replays a rectangle
};
// A rectangle being drawn on the item preview, in preview twips.
struct LNMouseRecord {
    int16_t DragF = 0;
    float PressX = 0, PressY = 0, EndX = 0, EndY = 0;
};
// Per item tab, indexed by the tab index 2 to 5.
extern std::array<LNGeometry, 6> LNPreViewLast;
extern std::array<LNUndoRecord, 6> LNUndo;
extern std::array<LNMouseRecord, 6> LNMouseRect;
// Whether the undo record of an item tab holds a position or size (circles: any of its values).
bool LN_UndoAvailable(int TabIndex);

// The names offered in the item combos of the open window, keyed by the trimmed name.
struct LclsLN_String_Item {
    QString JName;
    QString LP_Key2;
};
struct LclsLN_Line_Item : LclsLN_String_Item {};
struct LclsLN_Circle_Item : LclsLN_String_Item {};
struct LclsLN_Picture_Item : LclsLN_String_Item {};
extern platform::Collection<LclsLN_String_Item> colLNStringItem;
extern platform::Collection<LclsLN_Line_Item> colLNLineItem;
extern platform::Collection<LclsLN_Circle_Item> colLNCircleItem;
extern platform::Collection<LclsLN_Picture_Item> colLNPictureItem;

// Width divided by height of the pictures loaded for items 90 to 93 (1 without a picture).
extern std::array<float, 4> LN_PictureRatio;

// The open patient's text of a string item as the main window, the input window and the label-date
// window show it (the age on the kind's label date); "" for a code without one, and for the
// comments of a name plate.
QString LN_PatientText(int ItemCode);

// The numeric paper kind of CurrentPaperKubun; error 9 for anything but 1 or 2.
int LN_Kind();
// The designer's state at program start: tabs "LN_String", the first item of every list for
// both kinds, flags false, records zero.
void LPSet_LN_Init();

// Shows the designer modally for the paper kind in CurrentPaperKubun; it is created afresh and
// destroyed when it closes.
void LPSet_LN_Show();

// Adds to (mode 1) or empties (mode 0) an item list; always true.
bool LclsLN_String_Item_Set(int16_t Mode, const QString &JName, const QString &LP_Key2);
bool LclsLN_Line_Item_Set(int16_t Mode, const QString &JName, const QString &LP_Key2);
bool LclsLN_Circle_Item_Set(int16_t Mode, const QString &JName, const QString &LP_Key2);
bool LclsLN_Picture_Item_Set(int16_t Mode, const QString &JName, const QString &LP_Key2);

// Makes the working copies of the loaded format (both kinds) and of the designed kind's print order.
void LclsLabelPrtini_LN_Obj_Copy();
// Folds the working copies of the designed kind into the loaded format and its change records.
bool LclsLabelPrtini_LN_Obj_Renew();

} // namespace soltena
