// A loadable extension of the standard sqlite3 shell: it registers the Japanese collation the
// system's database files use ("JAPANESE"), so an administrator can read them, check them
// (PRAGMA integrity_check) and recover them with the shell:
//     sqlite3 Label_db.mdb
//     sqlite> .load ./japanese_collation
// The order is the programs' own (one implementation), so the indexes check as they were written.
#include "platform/db/collation.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

namespace {

int registerCollation(sqlite3 *db, char **error, const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    if (!platform::japaneseCollatorAvailable()) {
        *error = sqlite3_mprintf("the Japanese collation of ICU is not available");
        return SQLITE_ERROR;
    }
    void *collator = platform::japaneseCollatorOpen();
    const int rc = sqlite3_create_collation_v2(db, platform::japaneseCollation, SQLITE_UTF8, collator, platform::japaneseCompare,
                                               platform::japaneseCollatorClose);
    if (rc != SQLITE_OK)
        platform::japaneseCollatorClose(collator);
    return rc;
}

} // namespace

// The shell calls the entry named after the file, or the common one.
extern "C" __attribute__((visibility("default"))) int sqlite3_japanesecollation_init(sqlite3 *db, char **error,
                                                                                   const sqlite3_api_routines *api)
{
    return registerCollation(db, error, api);
}

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3 *db, char **error,
                                                                            const sqlite3_api_routines *api)
{
    return registerCollation(db, error, api);
}
