// The reader of a file of the earlier engine, a program of its own that the programs start for each
// read (dao_jet.cpp): `jetread FILE TABLE` sends the definitions of the file's tables (TABLE empty)
// or the definition and rows of TABLE down its descriptor ReaderPipe. A damaged file can end this
// process only; the program that started it turns that into its refusal of the file.
#include "platform/db/dao_engine.h"
#include "platform/db/dao_jet_protocol.h"

#include <unistd.h>

// Here the reader's library is linked, not loaded when first called.
void platform::jetLoadReader() {}

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    int status = 0;
    try {
        platform::jet::readInChild(QByteArray(argv[1]), QByteArray(argv[2]), platform::ReaderPipe);
    } catch (...) {
        status = 1;
    }
    // Ended at once: what the reader's library keeps to the end is freed with the process.
    ::_exit(status);
}
