// The reader of a file of the earlier engine, a program of its own that the programs start for a
// file they open (dao_jet.cpp): `jetread FILE` reads requests on its descriptor ReaderPipe, each a
// table's name (its length in two bytes, least significant first, then its UTF-8 bytes), and
// answers each down the same descriptor: the definitions of the file's tables for an empty name,
// the definition and rows of the table named otherwise. It ends when the program closes its end,
// and after an answer that refuses the file.
// A damaged file can end this process only; the program that started it refuses the file.
#include "platform/db/dao_engine.h"
#include "platform/db/dao_jet_protocol.h"

#include <unistd.h>

// Here the reader's library is linked, not loaded when first called.
void platform::jetLoadReader() {}

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    int status = 0;
    try {
        for (;;) {
            unsigned char length[2];
            if (!platform::readAll(platform::ReaderPipe, reinterpret_cast<char *>(length), 2))
                break;
            QByteArray table(length[0] | length[1] << 8, Qt::Uninitialized);
            if (!platform::readAll(platform::ReaderPipe, table.data(), size_t(table.size())))
                break;
            // After an answer that did not end whole the reader ends, as the program then expects.
            if (!platform::jet::readInChild(QByteArray(argv[1]), table, platform::ReaderPipe))
                break;
        }
    } catch (...) {
        status = 1;
    }
    // Ended at once: what the reader's library keeps to the end is freed with the process.
    ::_exit(status);
}
