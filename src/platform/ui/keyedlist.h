#pragma once
// A list box over a source of many lines, read as they come into view. The window gives the
// number of lines and a reader of blocks of lines; each line is a text with a key kept beside it
// (the list box's item data). Lines once read stay as they were read until the next fill or
// Clear, so what a line shows is what choosing it gives. The list answers the list box's calls
// and events: listCount, list, itemData, listIndex, Clear; Click when the chosen line changes (by
// the user or by code), DblClick, the keys of a list (arrows, Page Up/Down, Home, End).
#include <QListView>

#include <functional>
#include <vector>

#include "platform/ui/ui.h"

namespace platform {

struct KeyedLine {
    QString text;
    QString key;
};

// Reads the lines [first, first + count) of the source, in order. A source that has fewer lines
// by now gives fewer; the lines it does not give show empty.
using KeyedLineReader = std::function<std::vector<KeyedLine>(int first, int count)>;
// Counts the source's lines (0 when they cannot be counted).
using KeyedLineCounter = std::function<int()>;

class KeyedLineModel;

class KeyedList : public Control<QListView> {
public:
    // Lines are read in blocks of this many, a screenful and more.
    static constexpr int BlockLines = 64;

    explicit KeyedList(QWidget *parent);
    ~KeyedList() override;
    // Shows `count` lines of the source; the first block is read at once, the others when shown
    // or asked for. No line is chosen.
    void setLines(int count, KeyedLineReader reader);
    // Shows the source's lines with its first block read at once: a source of fewer lines than a
    // block is counted by that read; a larger one is counted once the first screen has been
    // drawn (counting every line of a long list costs more than reading a screenful), or at
    // once when the clerk or the code reaches further into the list first. `counted` is told the
    // count when it is known, at once or later; a later fill or Clear forgets an earlier count
    // still to come.
    void setLines(KeyedLineReader reader, KeyedLineCounter counter, std::function<void(int)> counted);
    void Clear();
    int listCount() const;
    // The text and the key of a line; errInvalidCall outside the list.
    QString list(int index) const;
    QString itemData(int index) const;
    int listIndex() const;
    // -1, or a line outside the list, leaves no line chosen (as the list box does).
    void setListIndex(int index);
    // Lines read from the source since the last fill.
    int linesRead() const;

private:
    // Counts a list whose count is still to come.
    void settle() const;

    KeyedLineModel *model_;
    mutable bool clearing_ = false;
};

} // namespace platform
