// Converts a Shift_JIS file to EUC-JP with the system's own converter,
// through the buffered file source and sink: sjis2euc_bench INPUT OUTPUT.
// bench/sjis_to_euc_bench.sh times it against iconv.

#include <cstdio>

#include "encoding/Destinations.h"
#include "encoding/Sources.h"
#include "encoding/TranslateEncoding.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT\n", argv[0]);
        return 2;
    }
    FileSource source;
    if (!source.open(CowString(argv[1]))) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    FileDestination destination;
    if (!destination.open(CowString(argv[2]))) {
        std::fprintf(stderr, "cannot create %s\n", argv[2]);
        return 1;
    }
    translateEncoding(source, destination, eceSJIS, eceEUC);
    source.close();
    destination.close();
    if (!destination.good()) {
        std::fprintf(stderr, "writing %s failed\n", argv[2]);
        return 1;
    }
    return 0;
}
