#pragma once
// The common format that ships with the programs: a name-plate sheet of 2 x 5 plates of
// 86.4 x 50.8 mm and a label sheet of 3 x 8 labels of 64 x 33.9 mm, both on A4.

namespace shipped {

// Turns the built-in format in the loaded items into the shipped one and numbers its print
// order. The items must hold the built-in format (LSubPrt_Default_Set) when it is called.
void ShippedFormat_Set();

} // namespace shipped
