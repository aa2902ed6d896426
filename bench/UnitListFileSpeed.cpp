// Saving and loading the unit-list file of a full bus: 254 units, two of them Ardel 2015
// controllers holding N cards each (the argument), the rest readers and small controllers. The
// cost must grow with the file, not faster: compare N = 4000, 16000 and 64000.
//
//   bench_UnitListFileSpeed [--benchmark_filter=Load] [--benchmark_repetitions=5]

#include "link/UnitTypes.h"
#include "program/UnitTypeList.h"
#include "unitlist/UnitListFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace vesk;

constexpr int kUnits = 254;
constexpr int kBigControllers = 2;

// Cards vary by index: every seventh card (i % 7 == 0) has no time window, the others start at
// 420..479 and end at 960..1079; days cycle through 0x1F, 0x3F and 0x5F.
TKarta card(int i) {
    TKarta c;
    c.type = i % 4;
    c.cardType = 1 + i % 3;
    c.timeFrom = i % 7 == 0 ? kCardNoTime : 420 + i % 60;
    c.timeTo = i % 7 == 0 ? kCardNoTime : 960 + i % 120;
    c.days = static_cast<uint8_t>(0x1F + (i % 3) * 0x20);
    // IDs are ten upper-case hex digits that grow by 7919 per card, so they stay distinct: i = 0
    // gives 04A1B2C3D0, i = 1 gives 04A1B2E2BF.
    c.id = QStringLiteral("%1")
               .arg(0x04A1B2C3D0ull + static_cast<qulonglong>(i) * 7919, 10, 16, QLatin1Char('0'))
               .toUpper();
    // The names carry non-ASCII letters, so saving and loading go through their encoding.
    c.name = QStringLiteral("Uživatel č. %1 – Novák").arg(i);
    return c;
}

TPristup record(int i) {
    TPristup r;
    r.event = 14 + i % 5;
    r.timestamp = 45000.0 + i / 97.0;
    r.id = QStringLiteral("0102030405");
    r.name = QStringLiteral("Přístup %1").arg(i);
    return r;
}

// Units 1 and 2 are the big controllers with N cards and 500 records each, every tenth ID from 10
// to 250 (25 units) is a version 1 controller with 50 cards, and the other 227 are named readers.
UnitList fullBus(int cardsPerController) {
    UnitList list;
    for (int id = 1; id <= kUnits; ++id) {
        if (id <= kBigControllers) {
            TSeznamZarizeni& u = list.appendFoundUnit(id, UnitArdel2015);
            u.config.DevID = id;
            u.config.KPopis = u.name = QStringLiteral("Hlavní vchod %1").arg(id);
            u.config.Skupina = {6000, 6001, 0, 5940};
            for (int i = 0; i < cardsPerController; ++i)
                u.cards.push_back(card(i));
            for (int i = 0; i < 500; ++i)
                u.records.push_back(record(i));
        } else if (id % 10 == 0) {
            TSeznamZarizeni& u = list.appendFoundUnit(id, UnitArdelV1);
            u.config.DevID = id;
            for (int i = 0; i < 50; ++i)
                u.cards.push_back(card(i));
        } else {
            list.appendFoundUnit(id, UnitRT37).name = QStringLiteral("Čtečka %1").arg(id);
        }
    }
    return list;
}

struct BenchFile {
    // dir is declared before path, so it already exists when path is built from it.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("instalace.seznam"));
    UnitList list;

    // The file is written once here, so the load benchmark has one to read and bytes() has a size
    // to report.
    explicit BenchFile(int cards) : list(fullBus(cards)) {
        QString error;
        if (!writeUnitListFile(list, path, &error))
            qFatal("%s", qPrintable(error));
    }
    int64_t bytes() const { return QFile(path).size(); }
};

void BM_SaveUnitList(benchmark::State& state) {
    BenchFile file(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QString error;
        if (!writeUnitListFile(file.list, file.path, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.SetComplexityN(state.range(0));
    // Throughput counts the whole file once per iteration; SetComplexityN with the card count lets
    // Complexity() fit the time against N.
    state.SetBytesProcessed(state.iterations() * file.bytes());
}
BENCHMARK(BM_SaveUnitList)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_LoadUnitList(benchmark::State& state) {
    BenchFile file(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const UnitListRead read = readUnitListFile(file.path);
        // A load counts only when it reports Loaded and returns all 254 units.
        if (read.status != UnitListRead::Status::Loaded || read.list.size() != kUnits)
            state.SkipWithError("the file did not load whole");
        benchmark::DoNotOptimize(read.list.size());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * file.bytes());
}
BENCHMARK(BM_LoadUnitList)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char** argv) {
    // Unit types are registered before any list is built or read.
    RegisterUnitTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
