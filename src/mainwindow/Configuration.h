#pragma once
// The configuration in use: the parameter file, the database it names (held and open, with the
// lock records of the claims), the common format and the paths. It is one value: another
// parameter file replaces it whole, once everything it names is ready, or not at all.
#include <QString>
#include <QStringList>

namespace soltena {

// Whether the open database is one the main program works on: its version row of this program's
// version and the tables it uses. Otherwise the notice that says why (an older one can be
// brought up by system management).
struct DatabaseFit {
    enum Kind { Fits, Older, Unfit } kind;
    QStringList notice;
};
DatabaseFit LabelMdb_Fit();

// The pick lists of the input window and the master entries behind them read anew from the master
// files the parameters name, emptied first. False when a reader refused a file (its box said why).
bool MasterLists_Fill();

// Takes the parameter file `file` as the configuration in use. The file is read first, to know
// what it names; the pending work is settled (all of it where the database, the claims, the common
// format or the master files move, for the open patient then closes); then the database is held,
// opened and checked, the common format and the master files read and the claims moved, and only when all of that is ready are
// they put in place together, the previous database let go. False, with the previous
// configuration whole in use and the work where it was, when the clerk stays or anything is
// refused (its box said why).
bool Configuration_Take(const QString &file);

} // namespace soltena
