#pragma once
// A box that shows the name of a stored code holds the code beside the name: while the box shows
// that name it stands for that code, whether or not the master still offers the entry, has it
// under another name first, or has it at all. What the clerk chooses or types over it is looked up
// as a new choice.
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace soltena {

// Puts `shown` into the box (a combo or text box of the platform) as the text of `code`.
void ShownCode_Show(QWidget &box, const QString &shown, const QStringList &code);
// The code the box holds while `text` (blanks at both ends aside) is the text shown for it; none
// once the text is another.
std::optional<QStringList> ShownCode_Held(const QWidget &box, const QString &text);
// The same for the text the box shows now.
std::optional<QStringList> ShownCode_Held(const QWidget &box);
// The text a combo or text box of the platform shows.
QString ShownCode_Text(const QWidget &box);

} // namespace soltena
