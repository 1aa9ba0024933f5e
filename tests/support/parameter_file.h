#pragma once
// Parameter files for the tests that set a few keys: the ward's file is whole, and a file that
// lacks keys of its version is asked about before it is read.
#include <QString>
#include <QStringList>

namespace testing_support {

// The shipped parameter file's path.
QString shippedParameterFile();
// The shipped file's setting lines ("key= value"), in its order.
QStringList shippedParameterSettings();
// A whole parameter file: `lines` as they are (their order, comments and version line kept), then
// the shipped file's setting line of every key they do not set. The version line is never added:
// a file without one stays without one.
QStringList wholeParameterFile(const QStringList &lines);
// The key a parameter line sets, as the reader splits it; empty for a comment.
QString parameterKeyOf(const QString &line);

} // namespace testing_support
