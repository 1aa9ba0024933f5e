#pragma once
// The command line shared by the four programs: access level, parameter and common
// format files, and the relay's wait mode; and the name of this computer.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace soltena {

// Access level of the run: -1 full, 0 and 1 restricted; chosen by /U=.
inline int16_t UpdateMode = -1;
// Whether the run may change what is stored (patients, parameters, formats) or start the utilities;
// every such action asks this itself, whatever state its menu entry or button is in.
inline bool FullAccess() { return UpdateMode == -1; }
// True when /IP= named the common format file, so the parameter file does not.
inline bool CommandPrtIniFlag = false;
// True when the relay was started in wait mode (/S=wait).
inline bool WaitFlag = false;

// The environment variable that hands the access word to a started program.
constexpr const char *AccessWordVariable = "SOLTENA_ACCESS_WORD";

// The program's arguments as the command line is read: the access word handed over in the
// environment comes first as "/U=<word>" (a /U= typed on the command line after it wins); the
// variable is taken out of the environment, so nothing this program starts inherits it.
QStringList CommandLine_Arguments(const QStringList &typed);

// Puts the values of this module back to their start values.
void CommandLine_Init();

// Reads the program's arguments (without the program's own name). Each argument that
// begins with "/" is one item: the key before the first "=", the value after it, both
// trimmed; the value may hold "/" and "=". Keys are U, I, IP, S and CA, matched exactly;
// other keys and arguments are ignored. An empty item ("/" alone) ends the parse.
void CommandLine_Analyze(const QStringList &arguments);

// Sets ComputerName to this computer's name, "default" when none can be had.
void ComputerName_Get();

} // namespace soltena
