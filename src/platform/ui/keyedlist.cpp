#include "platform/ui/keyedlist.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <unordered_map>

namespace platform {

// The lines of the source by blocks; a block is read the first time one of its lines is asked for.
class KeyedLineModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void fill(int count, KeyedLineReader reader)
    {
        beginResetModel();
        reset(std::move(reader));
        count_ = std::max(0, count);
        endResetModel();
    }

    // Reads the first block; true when the source is to be counted later (it filled the block).
    bool fillCounting(KeyedLineReader reader, KeyedLineCounter counter, std::function<void(int)> counted)
    {
        beginResetModel();
        reset(std::move(reader));
        std::vector<KeyedLine> first = reader_ ? reader_(0, KeyedList::BlockLines) : std::vector<KeyedLine>();
        linesRead_ += KeyedList::BlockLines;
        const bool later = static_cast<int>(first.size()) >= KeyedList::BlockLines;
        first.resize(std::min(first.size(), size_t(KeyedList::BlockLines)));
        count_ = static_cast<int>(first.size());
        if (count_ > 0)
            blocks_.emplace(0, std::move(first));
        if (later) {
            counter_ = std::move(counter);
            counted_ = std::move(counted);
        }
        endResetModel();
        if (!later && counted)
            counted(count_);
        return later;
    }

    // Gives a list counted later its count: lines come after those shown, or lines the source
    // no longer has go.
    void settle()
    {
        if (!counter_)
            return;
        const KeyedLineCounter counter = std::move(counter_);
        const std::function<void(int)> counted = std::move(counted_);
        counter_ = {};
        counted_ = {};
        const int fill = fills_;
        const int count = std::max(0, counter());
        if (fill != fills_) // refilled while the count was asked for (its error box was open)
            return;
        if (count > count_) {
            beginInsertRows(QModelIndex(), count_, count - 1);
            count_ = count;
            endInsertRows();
        } else if (count < count_) {
            beginRemoveRows(QModelIndex(), count, count_ - 1);
            count_ = count;
            endRemoveRows();
        }
        if (counted)
            counted(count_);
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
    void reset(KeyedLineReader reader)
    {
        ++fills_;
        reader_ = std::move(reader);
        counter_ = {};
        counted_ = {};
        blocks_.clear();
        linesRead_ = 0;
        count_ = 0;
    }

    int count_ = 0;
    int fills_ = 0;
    KeyedLineReader reader_;
    KeyedLineCounter counter_;
    std::function<void(int)> counted_;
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

// The clerk's keys, clicks and wheel on the list or its scroll bar first give a list counted
// later its count, so that End, Page Down or a drag reach the list's real end.
class SettleOnInput : public QObject {
public:
    SettleOnInput(QObject *parent, std::function<void()> settle) : QObject(parent), settle_(std::move(settle)) {}

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            settle_();
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> settle_;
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
    auto *input = new SettleOnInput(this, [this] { settle(); });
    installEventFilter(input);
    viewport()->installEventFilter(input);
    verticalScrollBar()->installEventFilter(input);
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

void KeyedList::setLines(KeyedLineReader reader, KeyedLineCounter counter, std::function<void(int)> counted)
{
    clearing_ = true;
    const bool later = model_->fillCounting(std::move(reader), std::move(counter), std::move(counted));
    clearing_ = false;
    // Queued behind the drawing the fill asked for, so the first screen shows before the count.
    if (later)
        QTimer::singleShot(0, this, [this] { settle(); });
}

void KeyedList::settle() const
{
    // Lines the source no longer has may take the chosen line with them: no Click for that.
    clearing_ = true;
    model_->settle();
    clearing_ = false;
}

void KeyedList::Clear() { setLines(0, {}); }

int KeyedList::listCount() const
{
    settle();
    return model_->count();
}

QString KeyedList::list(int index) const
{
    settle();
    if (index < 0 || index >= model_->count())
        throw PlatformError(errInvalidCall);
    return model_->line(index).text;
}

QString KeyedList::itemData(int index) const
{
    settle();
    if (index < 0 || index >= model_->count())
        throw PlatformError(errInvalidCall);
    return model_->line(index).key;
}

int KeyedList::listIndex() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

void KeyedList::setListIndex(int index)
{
    settle();
    // As the list box: a line outside the list leaves no line chosen.
    selectionModel()->setCurrentIndex(model_->index(index, 0), QItemSelectionModel::ClearAndSelect);
}

int KeyedList::linesRead() const { return model_->linesRead(); }

} // namespace platform
