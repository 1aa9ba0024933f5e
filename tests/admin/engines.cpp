/*
 * Turns the engine a test runs on into its database name.
 */
#include "engines.h"

#include "support/database_server.h"

QString EngineDatabase(Engine engine)
{
    if (engine == Engine::File)
        return QStringLiteral(".\\Label_db.mdb");
    // A non-empty answer means no server, so instance() is not reached.
    if (!testing_support::serverUnavailable().isEmpty())
        return {};
    return testing_support::ThrowawayServer::instance().newDatabase();
}
