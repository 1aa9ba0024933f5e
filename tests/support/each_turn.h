#pragma once
// Runs a piece of test code at every turn of the event loop, for as long as the object lives:
// a way to change the world while the code under test waits in its event loop.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>

namespace testing_support {

class EachTurn : public QObject {
public:
    explicit EachTurn(std::function<void()> onTurn) : onTurn_(std::move(onTurn)) { post(); }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        onTurn_();
        post();
        return true;
    }

private:
    void post() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    std::function<void()> onTurn_;
};

} // namespace testing_support
