// One of the programs that use the database (the main program, the management program or the lock
// reset), run as a process of its own in a program folder: its real start-up, windows, events and
// shut-down, with every box it shows told on standard output and answered from standard input, so
// a test holds it at any moment of its life while another program acts.
//   program_task <Soltena|Admintra|Wipelatch> <folder>
// Printed, one a line:
//   box <text>     a box is shown (its line breaks as "|"); one line is then read: the answer's code
//   idle           the start-up is done, or a command's work is: commands are read, one a line
//   find           the main program's kana search window is open (command "find")
//   file <title>   a file is to be chosen; one line is then read: its path
// Commands: "box" shows a box from an event of the window, "open <no>" opens a patient by its number
// as the number box does (its claim taken where the claims are on), "find" opens the search window
// (it stays open until "close"; "search" searches there from an empty start), "save" saves the open
// patient (保存), "print" prints one name plate of it and "labels" one label of its first set,
// "eject" and "labeleject" end the name plates' and the labels' documents (排出), "formatopen"
// opens a common format file (共通フォーマットを開く), "diskfull <bytes>" fails every write of a
// file past that size from then on, as a full disk does, "params" opens another parameter file
// (パラメータを開く), "end" runs the program's shut-down, with a changed parameter that the
// shut-down asks about ("pending" first); for the management programs "data <n>", "parameter <n>"
// and "format <n>" choose the operation of the data, the parameter file and the common format,
// "choose <i> ..." ticks just those of the data's choices, and "go" starts the run.
// The exit code is the program's own: 0 through its shut-down. Printers are those of the print
// service SOLTENA_TASK_PRINT_SERVICE names (the tests' own), else none but the PDF printer.
#include "admin/FrmAdmintra.h"
#include "admin/FrmLDataInit.h"
#include "common/LSubMsg.h"
#include "datastore/LtblLabel01.h"
#include "input/FrmLabelInput.h"
#include "lockreset/FrmWipelatch.h"
#include "mainwindow/FrmFind.h"
#include "mainwindow/FrmMain.h"
#include "mainwindow/KanjaRead.h"
#include "mainwindow/PendingWork.h"
#include "platform/files/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/msgbox.h"

#include "support/file_size_limit.h"
#include "support/task_output.h"

#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

using namespace soltena;
using testing_support::say;

namespace {

// One line of standard input, read byte by byte so that no line is kept in a buffer the event
// loop's notifier does not see. Empty at the end of the input.
QString readLine()
{
    QByteArray line;
    char c = 0;
    while (::read(0, &c, 1) == 1 && c != '\n')
        line += c;
    return QString::fromUtf8(line).trimmed();
}

// The commands' notifier on standard input, which rests while a box waits for its answer there.
QSocketNotifier *commands = nullptr;

// The answer to a box, waited for as a shown box waits: in a dialog's event loop of its own, which a
// signal closes unanswered (empty then), so the program meets a signal at a box as it does at a desk.
QString awaitAnswer()
{
    QDialog box;
    QSocketNotifier answered(0, QSocketNotifier::Read);
    QString line;
    QObject::connect(&answered, &QSocketNotifier::activated, &box, [&] {
        answered.setEnabled(false);
        line = readLine();
        if (line.isEmpty())
            std::_Exit(4); // the test has gone
        box.accept();
    });
    if (commands) // none yet at the boxes of the start-up
        commands->setEnabled(false);
    box.exec();
    if (commands)
        commands->setEnabled(true);
    return line;
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray service = qgetenv("SOLTENA_TASK_PRINT_SERVICE");
    qputenv("CUPS_SERVER", service.isEmpty() ? QByteArray("/dev/null/no-print-service") : service);
    platform::Application &app = platform::startApplication(argc, argv);
    if (argc != 3)
        return 2;
    const QString program = QString::fromLocal8Bit(argv[1]);
    platform::setProgramFolder(QString::fromLocal8Bit(argv[2]));
    platform::setProgramName(program);
    platform::enterProgramFolder();
    EventGuard_Install();
    platform::setBoxResponder([](const platform::BoxCall &call) -> QVariant {
        if (call.kind == QStringLiteral("openfile")) {
            say(QStringLiteral("file ") + call.text);
            return awaitAnswer(); // the path chosen
        }
        QString text = call.text;
        say(QStringLiteral("box ") + text.replace(QStringLiteral("\r\n"), QStringLiteral("|")));
        return awaitAnswer().toInt();
    });

    platform::Form *window = nullptr;
    platform::runGuarded(QStringLiteral("Form_Load"), [&] {
        if (program == QStringLiteral("Soltena")) {
            frmMain().Form_Load();
            frmMain().Show();
            window = &frmMain();
        } else if (program == QStringLiteral("Admintra")) {
            auto *admin = new FrmAdmintra;
            admin->Form_Load({});
            admin->Show();
            window = admin;
        } else {
            auto *reset = new FrmWipelatch;
            reset->Form_Load({});
            reset->Show();
            window = reset;
        }
    });
    if (!window)
        return 3;

    commands = new QSocketNotifier(0, QSocketNotifier::Read, &app);
    QObject::connect(commands, &QSocketNotifier::activated, [&] {
        const QString command = readLine();
        // Acted on from the event loop, so a window or box it opens waits with the notifier free.
        QTimer::singleShot(0, [command, window] {
            platform::runGuarded(command, [&] {
                if (command == QStringLiteral("box")) {
                    platform::MsgBox(QStringLiteral("確認"), platform::vbOKOnly, MsgTitleNormal);
                } else if (command.startsWith(QStringLiteral("open "))) {
                    PatientOpen_Sub({command.mid(5), OpenRoute::NumberBoxUp});
                } else if (command == QStringLiteral("find")) {
                    QTimer::singleShot(0, [] { say(QStringLiteral("find")); });
                    frmMain().cmdFindKana_Click();
                } else if (command == QStringLiteral("save")) {
                    frmMain().cmdWrite_Click();
                } else if (command == QStringLiteral("print")) {
                    frmLabelInput().txtNP_OutputSuIn.setText(QStringLiteral("1"));
                    frmMain().mnuFileNamePlatePrint_Click();
                } else if (command == QStringLiteral("labels")) {
                    LabelRecord.Sets[0].OutputSu = 1; // one label of the first set, as its count box sets it
                    LabelRecord.Sets[0].OutputUmu = 1;
                    frmMain().mnuFileLabelPrint_Click();
                } else if (command == QStringLiteral("eject")) {
                    frmMain().mnuFileNamePlateEndDoc_Click();
                } else if (command == QStringLiteral("labeleject")) {
                    frmMain().mnuFileLabelEndDoc_Click();
                } else if (command == QStringLiteral("formatopen")) {
                    frmMain().mnuLPSet_LN_Read_Click();
                } else if (command.startsWith(QStringLiteral("diskfull "))) {
                    new testing_support::FileSizeLimit(command.mid(9).toULongLong()); // to the end of the program
                } else if (command == QStringLiteral("search")) {
                    frmFindKana().cmdKensaku_Start_Click();
                } else if (command == QStringLiteral("close")) {
                    frmFindKana().hide();
                } else if (command == QStringLiteral("params")) {
                    frmMain().mnuLPSet_Read_Click();
                } else if (command == QStringLiteral("pending")) {
                    CommonFormatChanged = true;
                } else if (command.startsWith(QStringLiteral("data "))) {
                    if (auto *admin = dynamic_cast<FrmAdmintra *>(window))
                        admin->optDataMenu(command.mid(5).toInt()).setValue(true);
                } else if (command.startsWith(QStringLiteral("parameter "))) {
                    if (auto *admin = dynamic_cast<FrmAdmintra *>(window))
                        admin->optParameterMenu(command.mid(10).toInt()).setValue(true);
                } else if (command.startsWith(QStringLiteral("format "))) {
                    if (auto *admin = dynamic_cast<FrmAdmintra *>(window))
                        admin->optPrtParameterMenu(command.mid(7).toInt()).setValue(true);
                } else if (command.startsWith(QStringLiteral("choose "))) {
                    const QStringList ticked = command.mid(7).split(u' ', Qt::SkipEmptyParts);
                    const auto choice = frmLDataInit().DataInitChoice();
                    for (size_t i = 0; i < choice.size(); ++i)
                        choice[i]->setValue(ticked.contains(QString::number(i)) ? 1 : 0);
                } else if (command == QStringLiteral("go")) {
                    if (auto *admin = dynamic_cast<FrmAdmintra *>(window))
                        admin->cmdStart_Click();
                    else if (auto *reset = dynamic_cast<FrmWipelatch *>(window))
                        reset->cmdKanjaWipelatch_Click();
                } else if (command == QStringLiteral("end") || command.isEmpty()) {
                    int cancel = 0;
                    window->Form_Unload(cancel);
                    platform::End(0);
                }
            });
            say(QStringLiteral("idle")); // back at the window, ready for the next command
        });
    });
    say(QStringLiteral("idle"));
    return platform::runApplication();
}
