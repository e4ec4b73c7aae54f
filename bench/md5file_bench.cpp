// Prints the MD5 digest of a file, read through a Qt device, in the form
// "<32 hex digits>  <path>" that md5sum uses. Used by md5_vs_md5sum.sh.

#include "driver/identify/MD5.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
        return 1;
    }
    MD5 md5(&file);
    std::unique_ptr<char[]> hex(md5.hex_digest());
    std::printf("%s  %s\n", hex.get(), argv[1]);
    return 0;
}
