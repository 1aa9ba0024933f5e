#pragma once
// A box that shows the name of a stored code holds the code beside the name: while the box shows
// that name untouched it stands for that code, whether or not the master still offers the entry,
// has it under another name first, or has it at all. The hold is the box's own state: a pick from
// its list or any edit of its text ends it, so what the clerk chooses or types is looked up as a
// new choice, even where it reads as the name shown.
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace soltena {

// Puts `shown` into the box (a combo or text box of the platform) as the text of `code`; the box
// holds the code from now on.
void ShownCode_Show(QWidget &box, const QString &shown, const QStringList &code);
// The code the box holds; none once the clerk picked from its list or edited its text.
std::optional<QStringList> ShownCode_Held(const QWidget &box);
// The same for a check given `text`: only the text shown for the code (blanks at both ends aside)
// stands for it.
std::optional<QStringList> ShownCode_Held(const QWidget &box, const QString &text);
// A pick from the box's list: the box no longer holds a code.
void ShownCode_End(QWidget &box);
// The text a combo or text box of the platform shows.
QString ShownCode_Text(const QWidget &box);

} // namespace soltena
