#pragma once
// Makes a folder of the test unwritable for the code under test, also when the tests run as the
// superuser (file access then runs under an unprivileged user until the guard ends).
#include <QString>

namespace testing_support {

class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString &folder);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;

    // False when the folder could not be made unwritable while staying readable (the test should skip).
    bool active() const { return active_; }

private:
    QString folder_;
    bool dropped_ = false;
    bool active_ = false;
};

} // namespace testing_support
