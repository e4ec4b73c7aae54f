// Suppression collection benchmark: a million diagnostics of one import,
// spread over 300 files (runs of a few dozen in one file, as included headers
// give) and 60 message numbers, each made a record by SupGen::fromDiagnostic
// and filed by SupHandler::addRecord. Lines are random (the worst case), or
// rising within each run of one file (as an analyser reports them). Prints
// the time of each step per million records, and the number of locations.
// Usage: suphandler_bench [diagnostics, default 1000000]

#include "driver/suppress/SupGen.h"
#include "driver/suppress/SupHandler.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

void run(long count, bool rising)
{
    std::mt19937 random(4711);
    std::vector<U_Filename> files;
    for (int i = 0; i < 300; ++i) {
        const std::string path =
            "/home/me/proj/src/module" + std::to_string(i % 17) + "/file" + std::to_string(i) + ".h";
        files.emplace_back(path, path);
    }
    std::vector<U_RefPtr<M_Diagnostic>> diagnostics;
    diagnostics.reserve(static_cast<std::size_t>(count));
    std::size_t file = 0;
    std::vector<std::uint32_t> nextLine(files.size(), 1);
    for (long i = 0; i < count; ++i) {
        if (random() % 40 == 0)
            file = random() % files.size();
        std::uint32_t line = random() % 5000 + 1;
        if (rising) {
            nextLine[file] += random() % 3;
            line = nextLine[file];
        }
        const std::uint32_t column = random() % 80;
        const std::int32_t message = static_cast<std::int32_t>(random() % 60 * 37 + 1);
        diagnostics.emplace_back(new M_Diagnostic(message, createLocation(files[file], line, column)));
    }

    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    std::vector<U_RefPtr<M_SuppressionRecord>> records;
    records.reserve(diagnostics.size());
    for (const auto& diagnostic : diagnostics)
        records.push_back(SupGen::fromDiagnostic(diagnostic));
    const auto t1 = Clock::now();
    SupHandler handler;
    handler.setFilenameReplacements({});
    for (const auto& record : records)
        handler.addRecord(record, true);
    const auto t2 = Clock::now();

    std::size_t locations = 0;
    for (const auto& [name, messages] : handler.files())
        for (const auto& [id, set] : messages)
            locations += set.size();
    const double scale = 1e6 / static_cast<double>(count);
    std::printf("%s lines: records %ld, files %zu, locations %zu\n", rising ? "rising" : "random", count,
                handler.files().size(), locations);
    std::printf("  SupGen::fromDiagnostic: %.3f s per million\n",
                std::chrono::duration<double>(t1 - t0).count() * scale);
    std::printf("  SupHandler::addRecord:  %.3f s per million\n",
                std::chrono::duration<double>(t2 - t1).count() * scale);
}

} // namespace

int main(int argc, char** argv)
{
    const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
    run(count, false);
    run(count, true);
    return 0;
}
