/*
 * Starts cupsd in the foreground on two configuration files written into a temporary folder, waits
 * for its socket and sets CUPS_SERVER, so that this process's CUPS client talks to it. The
 * constructor gives up at the first failure and leaves the reason in error_, which is to be looked
 * at before queues are added. Queues are made by running the command-line tools through run(),
 * while jobs() asks cupsd over IPP and waitForJobs() polls jobs(). The destructor ends cupsd first
 * and then restores the environment saved at the start.
 */
#include "support/print_service.h"
#include "support/waits.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>

#include <cups/cups.h>

namespace testing_support {

namespace {

const char CupsdProgram[] = "/usr/sbin/cupsd";

// /usr/sbin/ is tried before /usr/bin/. An empty result means neither folder has the tool;
// unavailable() relies on that.
QString toolPath(const QString &tool)
{
    for (const char *folder : {"/usr/sbin/", "/usr/bin/"})
        if (QFileInfo::exists(QString::fromLatin1(folder) + tool))
            return QString::fromLatin1(folder) + tool;
    return {};
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

QString PrivatePrintService::unavailable()
{
    if (!QFileInfo::exists(QString::fromLatin1(CupsdProgram)) || toolPath(QStringLiteral("lpadmin")).isEmpty())
        return QStringLiteral("cupsd or its tools are not installed");
    // cupsd changes to its own user for the jobs it runs, which only root can.
    if (geteuid() != 0)
        return QStringLiteral("a print service of the tests' own needs root");
    return {};
}

PrivatePrintService::PrivatePrintService()
{
    // Taken before the first early return, because the destructor restores the variable even after
    // a failed start. The flag is needed beside the value: qgetenv gives an empty array both for
    // an unset variable and for one set to nothing.
    hadServer_ = qEnvironmentVariableIsSet("CUPS_SERVER");
    previousServer_ = qgetenv("CUPS_SERVER");
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return;
    }
    const QString root = dir_.path();
    // QTemporaryDir makes a folder that only its owner can enter. What cupsd runs as its own user
    // must pass through it to reach the spool, hence read and enter for everyone (0755).
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // mkpath makes missing parents too, so "spool/tmp" also gives the spool folder itself.
    for (const char *sub : {"spool/tmp", "cache", "state"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    const QByteArray r = QFile::encodeName(root);
    // Every folder the service writes lies in the temporary folder; only its data files
    // (the types of documents) come from the system.
    const QByteArray files = "ServerRoot " + r + "\nRequestRoot " + r + "/spool\nTempDir " + r + "/spool/tmp\n"
                             "CacheDir " + r + "/cache\nStateDir " + r + "/state\nErrorLog " + r + "/error_log\n"
                             "AccessLog " + r + "/access_log\nPageLog " + r + "/page_log\nPrintcap " + r + "/printcap\n"
                             "FileDevice Yes\nSystemGroup root\n";
    // A Listen value that is a path makes a Unix socket, so no network port is taken.
    // PreserveJobFiles keeps the documents of ended jobs, so the path in Job::document can still
    // be read after a job is done.
    const QByteArray conf = "LogLevel warn\nListen " + r + "/cups.sock\nBrowsing No\nDefaultShared No\n"
                            "WebInterface No\nDefaultAuthType None\nPreserveJobFiles Yes\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    if (!writeFile(root + QStringLiteral("/cups-files.conf"), files) || !writeFile(root + QStringLiteral("/cupsd.conf"), conf)) {
        error_ = QStringLiteral("cannot write the configuration");
        return;
    }
    cupsd_.setProgram(QString::fromLatin1(CupsdProgram));
    // With -f cupsd stays in the foreground. Otherwise it would detach, and cupsd_ would follow a
    // process that ends at once, leaving state() and terminate() without a hold on the service.
    cupsd_.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                         QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    // Should the test program die, cupsd goes with it.
    cupsd_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // The kernel sends the parent-death signal when the thread that started the child ends, not
    // only when the whole process does, so this object has to be made on a thread that outlives
    // it.
    cupsd_.start();
    if (!cupsd_.waitForStarted(awaited())) {
        error_ = QStringLiteral("cupsd did not start");
        return;
    }
    const QString socket = root + QStringLiteral("/cups.sock");
    QDeadlineTimer deadline(awaited());
    // A started process does not listen yet; the socket's file shows that it does. The loop also
    // stops when cupsd exits, so a refused configuration is reported without waiting out the
    // deadline.
    while (!QFileInfo::exists(socket) && !deadline.hasExpired() && cupsd_.state() == QProcess::Running)
        QThread::msleep(50);
    if (!QFileInfo::exists(socket)) {
        error_ = QStringLiteral("timed out: cupsd gave no socket: ") + QString::fromLocal8Bit(cupsd_.readAll());
        return;
    }
    // Reached only once the socket exists, so a failed start leaves the client pointing where it
    // did.
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    cupsSetServer(nullptr); // the client reads CUPS_SERVER again and drops its connection
}

PrivatePrintService::~PrivatePrintService()
{
    if (cupsd_.state() != QProcess::NotRunning) {
        cupsd_.terminate();
        // SIGTERM lets cupsd shut down in order; SIGKILL follows only when it has not ended in
        // time.
        if (!cupsd_.waitForFinished(patience(30000))) {
            cupsd_.kill();
            cupsd_.waitForFinished(awaited());
        }
    }
    if (hadServer_)
        qputenv("CUPS_SERVER", previousServer_);
    else
        qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
}

bool PrivatePrintService::run(const QString &tool, const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), dir_.path() + QStringLiteral("/cups.sock"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // For a tool that is not found the program is empty, the start fails, and waitForFinished
    // returns false, so this ends as an ordinary failure.
    p.start(toolPath(tool), arguments);
    // The exit code means something only after a normal exit, so it is looked at last.
    const bool ok = p.waitForFinished(awaited()) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        error_ = tool + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
    return ok;
}

bool PrivatePrintService::addQueue(const QString &name, const QByteArray &ppd, const QStringList &lpadminOptions)
{
    // The place of -E matters to lpadmin: after -p it enables the queue and lets it accept jobs,
    // before -p it would ask for encryption. The later cupsdisable stops the printing but not the
    // accepting, so jobs are taken and stay in the spool.
    QStringList arguments{QStringLiteral("-p"), name, QStringLiteral("-v"), QStringLiteral("file:///dev/null"),
                          QStringLiteral("-E")};
    if (!ppd.isEmpty()) {
        const QString file = dir_.path() + QStringLiteral("/") + name + QStringLiteral(".ppd");
        if (!writeFile(file, ppd))
            return false;
        arguments << QStringLiteral("-P") << file;
    }
    // A device that goes nowhere; the queue is stopped, so no job reaches it anyway.
    return run(QStringLiteral("lpadmin"), arguments + lpadminOptions) && run(QStringLiteral("cupsdisable"), {name});
}

bool PrivatePrintService::addPrintingQueue(const QString &name, const QByteArray &ppd, const QString &outputFile)
{
    const QString file = dir_.path() + QStringLiteral("/") + name + QStringLiteral(".ppd");
    return writeFile(file, ppd) &&
           run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-v"),
                                           QStringLiteral("file://") + QFileInfo(outputFile).absoluteFilePath(),
                                           QStringLiteral("-P"), file, QStringLiteral("-E")});
}

// A queue without jobs counts as ended and completed, since all_of is true for an empty list, so
// the job must be submitted before this is called. The jobs are read before the deadline is
// checked, so there is at least one look.
bool PrivatePrintService::waitForJobs(const QString &queue, int milliseconds) const
{
    QDeadlineTimer deadline(patience(milliseconds));
    for (;;) {
        const QList<Job> all = jobs(queue);
        const bool ended = std::all_of(all.begin(), all.end(), [](const Job &job) {
            const QString state = job.attributes.value("job-state");
            return state == QLatin1String("completed") || state == QLatin1String("canceled") ||
                   state == QLatin1String("aborted");
        });
        if (ended)
            return std::all_of(all.begin(), all.end(), [](const Job &job) {
                return job.attributes.value("job-state") == QLatin1String("completed");
            });
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
}

QList<PrivatePrintService::Job> PrivatePrintService::jobs(const QString &queue) const
{
    QList<Job> result;
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOBS);
    const QByteArray uri = "ipp://localhost/printers/" + queue.toUtf8();
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    // Without "all" the server lists only jobs that have not ended, and waitForJobs() would never
    // see a completed one.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    // cupsDoRequest frees the request itself, so only the response is deleted below.
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    // Each job's attributes form one group; groups are parted by an attribute without a name.
    bool startJob = true;
    for (ipp_attribute_t *a = response ? ippFirstAttribute(response) : nullptr; a; a = ippNextAttribute(response)) {
        const char *name = ippGetName(a);
        // Attributes of other groups, such as the operation attributes at the head of the
        // response, also end a job. The next job attribute then opens a new entry.
        if (!name || ippGetGroupTag(a) != IPP_TAG_JOB) {
            startJob = true;
            continue;
        }
        if (startJob)
            result.append(Job());
        startJob = false;
        char text[1024];
        ippAttributeString(a, text, sizeof text);
        result.last().attributes.insert(name, QString::fromUtf8(text));
        // The spool names a file by the job's number, padded to five digits, and the document's
        // number: job 12 gives "d00012-001", its first document.
        if (!strcmp(name, "job-id")) {
            result.last().id = ippGetInteger(a, 0);
            result.last().document = dir_.path() + QStringLiteral("/spool/d%1-001").arg(result.last().id, 5, 10, QLatin1Char('0'));
        }
    }
    ippDelete(response);
    // cupsd numbers jobs upwards as they come in, so order by id is order of submission.
    std::sort(result.begin(), result.end(), [](const Job &a, const Job &b) { return a.id < b.id; });
    return result;
}

QByteArray traysPpd()
{
    // The delimiter "ppd" is needed because the text holds )" itself, in the *Product line, which
    // would end a plain raw string. Each imageable area is the paper less 12 points a side: A4 of
    // 595 x 842 gives 12 12 583 830.
    return R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TRAYS.PPD"
*Manufacturer: "Test"
*Product: "(Trays)"
*ModelName: "Trays"
*ShortNickName: "Trays"
*NickName: "Trays"
*PSVersion: "(3010.000) 0"
*ColorDevice: False
*DefaultColorSpace: Gray
*cupsFilter: "application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Letter
*PageSize Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize A3/A3: "<</PageSize[842 1191]>>setpagedevice"
*PageSize A5/A5: "<</PageSize[420 595]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Letter
*PageRegion Letter/Letter: "<</PageSize[612 792]>>setpagedevice"
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion A3/A3: "<</PageSize[842 1191]>>setpagedevice"
*PageRegion A5/A5: "<</PageSize[420 595]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter/Letter: "12 12 600 780"
*ImageableArea A4/A4: "12 12 583 830"
*ImageableArea A3/A3: "12 12 830 1179"
*ImageableArea A5/A5: "12 12 408 583"
*DefaultPaperDimension: Letter
*PaperDimension Letter/Letter: "612 792"
*PaperDimension A4/A4: "595 842"
*PaperDimension A3/A3: "842 1191"
*PaperDimension A5/A5: "420 595"
*OpenUI *InputSlot/Paper Source: PickOne
*OrderDependency: 20 AnySetup *InputSlot
*DefaultInputSlot: Default
*InputSlot Default/Default: ""
*InputSlot Upper/Upper Tray: ""
*InputSlot Manual/Manual Feed: ""
*CloseUI: *InputSlot
)ppd";
}

} // namespace testing_support
