// The database server's client library, loaded the first time the server engine calls it: most
// installations keep their database in a file, and their programs never load the client or the
// encryption and directory libraries it brings.
#include "platform/db/dao.h"
#include "platform/db/dao_engine.h"
#include "platform/system/library_calls.h"

#include <libpq-fe.h>

#include <QString>

namespace {

// The same contract as the file reader's handler: it must leave by raising. A plain return would
// leave calls such as PQexec or PQstatus without a value, and a made-up one (a null result, a
// status of zero) could be read by the engine as an answer of the server.
[[noreturn]] void clientMissing(const char *what)
{
    // Raised as a failure to open, where the file reader's handler raises daoCorrupt: without the
    // client no link to a server can be made, and this tells nothing about the state of the data
    // there. The message carries the name handed in, read as Latin-1.
    platform::daoRaise(platform::daoCannotOpen,
                       QStringLiteral("データベース サーバーのクライアント ライブラリの %1 がありません。").arg(QLatin1String(what)));
}

} // namespace

// Ties the library and the handler to each entry, which then gives only the result type, the name
// and two bracketed groups: the typed parameters, and the same names again as arguments in the
// same order. The brackets keep the commas together, so the eight parameters of PQexecParams pass
// as one macro argument. The number in libpq.so.5 names the binary interface, not a release:
// functions were added under it over time, the pipeline calls among the later ones.
#define SOLTENA_CLIENT_CALL(result, name, parameters, arguments)                                                   \
    SOLTENA_LIBRARY_CALL("libpq.so.5", clientMissing, result, name, parameters, arguments)

// Result types, parameters and const must agree with libpq-fe.h. The usual ownership rules of
// libpq hold for callers: a PGresult is released with PQclear, and text from PQgetvalue or PQfname
// lives only as long as its result; the buffer of PQunescapeBytea and the error text of
// PQconninfoParse go to PQfreemem; option arrays go to PQconninfoFree; a PGconn ends with
// PQfinish, also after a failed connection. PQgetvalue gives an empty string for a null field, so
// PQgetisnull is needed to tell the two apart.
SOLTENA_CLIENT_CALL(void, PQclear, (PGresult * res), (res))
SOLTENA_CLIENT_CALL(char *, PQcmdTuples, (PGresult * res), (res))
SOLTENA_CLIENT_CALL(PostgresPollingStatusType, PQconnectPoll, (PGconn * conn), (conn))
SOLTENA_CLIENT_CALL(PGconn *, PQconnectStartParams,
                    (const char *const *keywords, const char *const *values, int expand_dbname),
                    (keywords, values, expand_dbname))
SOLTENA_CLIENT_CALL(int, PQconsumeInput, (PGconn * conn), (conn))
SOLTENA_CLIENT_CALL(int, PQconnectionNeedsPassword, (const PGconn *conn), (conn))
SOLTENA_CLIENT_CALL(PQconninfoOption *, PQconninfo, (PGconn * conn), (conn))
SOLTENA_CLIENT_CALL(void, PQconninfoFree, (PQconninfoOption * connOptions), (connOptions))
SOLTENA_CLIENT_CALL(PQconninfoOption *, PQconninfoParse, (const char *conninfo, char **errmsg), (conninfo, errmsg))
SOLTENA_CLIENT_CALL(char *, PQdb, (const PGconn *conn), (conn))
SOLTENA_CLIENT_CALL(int, PQenterPipelineMode, (PGconn * conn), (conn))
SOLTENA_CLIENT_CALL(char *, PQerrorMessage, (const PGconn *conn), (conn))
SOLTENA_CLIENT_CALL(PGresult *, PQexec, (PGconn * conn, const char *query), (conn, query))
SOLTENA_CLIENT_CALL(PGresult *, PQexecParams,
                    (PGconn * conn, const char *command, int nParams, const Oid *paramTypes,
                     const char *const *paramValues, const int *paramLengths, const int *paramFormats,
                     int resultFormat),
                    (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat))
SOLTENA_CLIENT_CALL(int, PQexitPipelineMode, (PGconn * conn), (conn))
SOLTENA_CLIENT_CALL(void, PQfinish, (PGconn * conn), (conn))
SOLTENA_CLIENT_CALL(char *, PQfname, (const PGresult *res, int field_num), (res, field_num))
SOLTENA_CLIENT_CALL(void, PQfreemem, (void *ptr), (ptr))
SOLTENA_CLIENT_CALL(Oid, PQftable, (const PGresult *res, int field_num), (res, field_num))
SOLTENA_CLIENT_CALL(int, PQftablecol, (const PGresult *res, int field_num), (res, field_num))
SOLTENA_CLIENT_CALL(Oid, PQftype, (const PGresult *res, int field_num), (res, field_num))
SOLTENA_CLIENT_CALL(PGresult *, PQgetResult, (PGconn * conn), (conn))
SOLTENA_CLIENT_CALL(int, PQgetisnull, (const PGresult *res, int tup_num, int field_num), (res, tup_num, field_num))
SOLTENA_CLIENT_CALL(int, PQgetlength, (const PGresult *res, int tup_num, int field_num), (res, tup_num, field_num))
SOLTENA_CLIENT_CALL(char *, PQgetvalue, (const PGresult *res, int tup_num, int field_num), (res, tup_num, field_num))
SOLTENA_CLIENT_CALL(int, PQnfields, (const PGresult *res), (res))
SOLTENA_CLIENT_CALL(int, PQntuples, (const PGresult *res), (res))
SOLTENA_CLIENT_CALL(const char *, PQparameterStatus, (const PGconn *conn, const char *paramName), (conn, paramName))
SOLTENA_CLIENT_CALL(int, PQpipelineSync, (PGconn * conn), (conn))
SOLTENA_CLIENT_CALL(int, PQputCopyData, (PGconn * conn, const char *buffer, int nbytes), (conn, buffer, nbytes))
SOLTENA_CLIENT_CALL(int, PQputCopyEnd, (PGconn * conn, const char *errormsg), (conn, errormsg))
SOLTENA_CLIENT_CALL(char *, PQresultErrorField, (const PGresult *res, int fieldcode), (res, fieldcode))
SOLTENA_CLIENT_CALL(ExecStatusType, PQresultStatus, (const PGresult *res), (res))
SOLTENA_CLIENT_CALL(int, PQsendQueryParams,
                    (PGconn * conn, const char *command, int nParams, const Oid *paramTypes,
                     const char *const *paramValues, const int *paramLengths, const int *paramFormats,
                     int resultFormat),
                    (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat))
SOLTENA_CLIENT_CALL(int, PQsetClientEncoding, (PGconn * conn, const char *encoding), (conn, encoding))
SOLTENA_CLIENT_CALL(PQnoticeProcessor, PQsetNoticeProcessor, (PGconn * conn, PQnoticeProcessor proc, void *arg),
                    (conn, proc, arg))
SOLTENA_CLIENT_CALL(PGVerbosity, PQsetErrorVerbosity, (PGconn * conn, PGVerbosity verbosity), (conn, verbosity))
SOLTENA_CLIENT_CALL(int, PQsocket, (const PGconn *conn), (conn))
SOLTENA_CLIENT_CALL(ConnStatusType, PQstatus, (const PGconn *conn), (conn))
SOLTENA_CLIENT_CALL(PGTransactionStatusType, PQtransactionStatus, (const PGconn *conn), (conn))
SOLTENA_CLIENT_CALL(unsigned char *, PQunescapeBytea, (const unsigned char *strtext, size_t *retbuflen),
                    (strtext, retbuflen))
