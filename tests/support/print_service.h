#pragma once
// A print service of the tests' own: cupsd with its configuration, spool, logs and socket in a
// temporary folder, and queues made from printer descriptions that the tests give. The machine's
// own print service and its files are neither read nor written; cupsd ends with this object.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testing_support {

// A printer description with three trays, four sizes (Letter the default) and margins of 12 points.
QByteArray traysPpd();

class PrivatePrintService {
public:
    // Why no service can be started on this machine (no cupsd, not root); empty when one can.
    static QString unavailable();

    // Starts cupsd and points this process's print-service client at it.
    PrivatePrintService();
    // Stops cupsd and points the client back where it was.
    ~PrivatePrintService();
    PrivatePrintService(const PrivatePrintService &) = delete;
    PrivatePrintService &operator=(const PrivatePrintService &) = delete;

    // Empty when the service runs, else what went wrong.
    const QString &error() const { return error_; }
    // Adds a queue described by the printer description `ppd` (a raw queue, which has none, when
    // it is empty). Its jobs wait in the spool (the queue is stopped), so that a test reads what
    // each job was given.
    bool addQueue(const QString &name, const QByteArray &ppd, const QStringList &lpadminOptions = {});
    // Adds a queue that prints: each job passes the print service's filters for the description
    // and the result is written to `outputFile`.
    bool addPrintingQueue(const QString &name, const QByteArray &ppd, const QString &outputFile);
    // Waits until every job of the queue has ended; true when all of them were completed.
    bool waitForJobs(const QString &queue, int milliseconds = 60000) const;
    // Runs one of the print service's tools (cupsaccept, cupsreject, lpadmin, ...) on this service.
    bool run(const QString &tool, const QStringList &arguments);

    struct Job {
        int id = 0;
        QMap<QByteArray, QString> attributes; // each job attribute in its text form
        QString document;                     // the spooled file of the job's document
    };
    // The jobs of a queue in the order they were submitted.
    QList<Job> jobs(const QString &queue) const;

private:
    QTemporaryDir dir_;
    QProcess cupsd_;
    QByteArray previousServer_;
    bool hadServer_ = false;
    QString error_;
};

} // namespace testing_support
