#include "platform/ui/keyedlist.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <unordered_map>

namespace platform {

// The lines of the source by blocks; a block is read the first time one of its lines is asked for.
class KeyedLineModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void fill(int count, KeyedLineReader reader)
    {
        beginResetModel();
        count_ = std::max(0, count);
        reader_ = std::move(reader);
        blocks_.clear();
        linesRead_ = 0;
        endResetModel();
    }

    int count() const { return count_; }
    int linesRead() const { return linesRead_; }

    const KeyedLine &line(int row) const
    {
        const int block = row / KeyedList::BlockLines;
        auto it = blocks_.find(block);
        if (it == blocks_.end()) {
            const int first = block * KeyedList::BlockLines;
            const int count = std::min(KeyedList::BlockLines, count_ - first);
            std::vector<KeyedLine> lines = reader_ ? reader_(first, count) : std::vector<KeyedLine>();
            linesRead_ += count;
            lines.resize(static_cast<size_t>(count));
            it = blocks_.emplace(block, std::move(lines)).first;
        }
        return it->second[static_cast<size_t>(row % KeyedList::BlockLines)];
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : count_; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= count_)
            return {};
        if (role == Qt::DisplayRole)
            return line(index.row()).text;
        if (role == Qt::UserRole)
            return line(index.row()).key;
        return {};
    }

private:
    int count_ = 0;
    KeyedLineReader reader_;
    // Read lines are kept until the next fill: a line shows and gives what it was read with.
    mutable std::unordered_map<int, std::vector<KeyedLine>> blocks_;
    mutable int linesRead_ = 0;
};

namespace {

// Every line is one line of the list font, so every line has the first line's size: sizing the
// list reads no other line.
class FirstLineSize : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index.sibling(0, 0));
    }
};

} // namespace

KeyedList::KeyedList(QWidget *parent) : Control<QListView>(parent), model_(new KeyedLineModel(this))
{
    setModel(model_);
    setItemDelegate(new FirstLineSize(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view lays the lines out from one size and asks only for the lines it shows.
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (current.isValid() && !clearing_)
            fire(Click);
    });
}

KeyedList::~KeyedList() = default;

void KeyedList::setLines(int count, KeyedLineReader reader)
{
    clearing_ = true;
    model_->fill(count, std::move(reader));
    clearing_ = false;
    if (model_->count() > 0)
        model_->line(0);
}

void KeyedList::Clear() { setLines(0, {}); }

int KeyedList::listCount() const { return model_->count(); }

QString KeyedList::list(int index) const
{
    if (index < 0 || index >= model_->count())
        throw PlatformError(errInvalidCall);
    return model_->line(index).text;
}

QString KeyedList::itemData(int index) const
{
    if (index < 0 || index >= model_->count())
        throw PlatformError(errInvalidCall);
    return model_->line(index).key;
}

int KeyedList::listIndex() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

void KeyedList::setListIndex(int index)
{
    // As the list box: a line outside the list leaves no line chosen.
    selectionModel()->setCurrentIndex(model_->index(index, 0), QItemSelectionModel::ClearAndSelect);
}

int KeyedList::linesRead() const { return model_->linesRead(); }

} // namespace platform
