#pragma once
// The converters that run in the child process (metafile.cpp starts it): each turns the bytes of
// a metafile into the message of metafile_format.h, or gives nothing.
#include <QByteArray>

#include <optional>

namespace platform::metafile_convert {

// A WMF (placeable or not) played by libwmf onto a device of our own that records the drawing.
std::optional<QByteArray> wmf(QByteArray bytes);
// An EMF turned into SVG by libemf2svg, its texts and font names made harmless first.
std::optional<QByteArray> emf(QByteArray bytes);

// Loads the library the converter of WMF (`wmf`) or of EMF calls, in the process that starts the
// child: false when it or one of its functions is not there.
bool loadConverter(bool wmf);

} // namespace platform::metafile_convert
