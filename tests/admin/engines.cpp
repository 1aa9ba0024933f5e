#include "engines.h"

QString EngineDatabase(Engine engine)
{
    if (engine == Engine::File)
        return QStringLiteral(".\\Label_db.mdb");
    return {};
}
