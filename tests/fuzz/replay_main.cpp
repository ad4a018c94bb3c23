// Runs every file below the given folders through the fuzzing harness: once as the fuzzer
// would (an input found by fuzzing stays fixed once it is added to the fixtures), and whole
// through every marked reader (the seeds stay readable by every reader with any compiler).
#include "record_readers_fuzz.h"

#include <QDirIterator>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        QDirIterator it(QString::fromLocal8Bit(argv[i]), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
                return 1;
            }
            const QByteArray bytes = file.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
            for (std::size_t reader = 0; reader < recordReaderCount(); ++reader)
                readWithRecordReader(reader, bytes);
            ++inputs;
        }
    }
    std::printf("%d inputs read by each of %zu record readers\n", inputs, recordReaderCount());
    return inputs > 0 ? 0 : 1;
}
