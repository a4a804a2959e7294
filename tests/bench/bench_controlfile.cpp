// Load and save of a large control file: 2,000 properties, 2,000 dependencies and a
// changelog of about 1 MB.
#include "clock.h"
#include "datadefinition.h"
#include "logging.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace kyt;

namespace {

// Builds a package folder in a temporary directory that is removed when the object goes. The data
// is filled with the given number of dependency and property rows and a changelog of about the
// given size, then saved once. Because `dir` is declared before `data`, it is constructed first
// and destroyed last.
struct BigPackage {
    QTemporaryDir dir;
    ControlFileData data{QStringLiteral("bigpak")};

    explicit BigPackage(int rows = 2000, int changelogBytes = 1000000) {
        Logger::setBootstrapMode(false);
        // One backup name for every save, so that backups replace each other.
        Clock::setNow([] { return QDateTime(QDate(2015, 4, 27), QTime(12, 33, 4)); });
        // The control file is written below VESK, so the folder must exist before the first save.
        QDir(dir.path()).mkpath(QStringLiteral("VESK"));
        data.set_projectfolder(dir.path());
        data.set_description(QStringLiteral("A big package\nwith a description\nof three lines"));
        for (int i = 0; i < rows; ++i) {
            ProductDependency d;
            d.set_dependencyForAction(QStringLiteral("setup"));
            d.set_requiredProductId(QStringLiteral("product-%1").arg(i));
            d.set_requiredInstallationStatus(QStringLiteral("installed"));
            // Rows alternate: odd rows get "before" and even rows get "after".
            d.set_requirementType(i % 2 ? QStringLiteral("before") : QStringLiteral("after"));
            data.dependencies_append(d);
            ProductProperty p(QStringLiteral("property_%1").arg(i));
            // Every fifth row (0, 5, 10, …) is a bool property with the default "False"; the
            // others are unicode with the default list ["de"].
            p.set_type(i % 5 ? QStringLiteral("unicode") : QStringLiteral("bool"));
            p.set_multivalue(QStringLiteral("False"));
            p.set_editable(QStringLiteral("True"));
            p.set_description(QStringLiteral("Description of property %1").arg(i));
            p.set_values(
                QStringList{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr \u00e9t\u00e9")});
            p.set_default(i % 5 ? QVariant(QStringList{QStringLiteral("de")})
                                : QVariant(QStringLiteral("False")));
            data.properties_append(p);
        }
        QString changelog;
        // Whole entries are appended until the size reaches the limit, so the text overshoots by
        // up to one entry. With a limit of 0 the test fails at once and the changelog stays empty.
        for (int i = 0; changelog.size() < changelogBytes; ++i)
            changelog +=
                QStringLiteral("bigpak (1.0-%1) stable; urgency=low\n\n * Change number %1 with some text\n"
                               " * and a second line describing it\n\n -- Package Maintainer "
                               "<maintainer@example.org>  Mon, 27 Apr 2015 12:33:04 +0000\n\n")
                    .arg(i);
        // Trimming drops the blank lines that follow the last entry.
        data.set_changelog(changelog.trimmed());
        // Saved here so that every load benchmark finds a file on disk.
        data.save_data();
    }
};

// Built on the first call and then shared by every benchmark that uses the default size, so
// BM_Save keeps rewriting the same folder.
BigPackage& package() {
    static BigPackage p;
    return p;
}

void BM_Load(benchmark::State& state) {
    BigPackage& p = package();
    for (auto _ : state) {
        // A fresh object each iteration, so every pass parses the file from scratch.
        ControlFileData d;
        d.load_data(p.dir.path());
        benchmark::DoNotOptimize(d.properties().size());
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
    BigPackage& p = package();
    for (auto _ : state)
        p.data.save_data();
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_LoadAndSave(benchmark::State& state) {
    BigPackage& p = package();
    for (auto _ : state) {
        ControlFileData d;
        d.load_data(p.dir.path());
        d.save_data();
    }
}
BENCHMARK(BM_LoadAndSave)->Unit(benchmark::kMillisecond);

// Rows only, at growing counts: the time per row must stay flat (no quadratic step).
void BM_LoadRows(benchmark::State& state) {
    // Google Benchmark may enter this function several times for one argument. The map keeps one
    // package per row count, so each folder is built only once.
    static std::map<int, std::unique_ptr<BigPackage>> packages;
    const int rows = static_cast<int>(state.range(0));
    auto& p = packages[rows];
    if (!p)
        p = std::make_unique<BigPackage>(rows, 0);
    for (auto _ : state) {
        ControlFileData d;
        d.load_data(p->dir.path());
        d.properties();
        d.dependencies();
    }
    // Reports rows per second; a flat time per row shows as similar rates for 500, 2000 and 8000
    // rows.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_LoadRows)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_PropertiesRead(benchmark::State& state) {
    BigPackage& p = package();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.data.properties().size());
}
BENCHMARK(BM_PropertiesRead)->Unit(benchmark::kMillisecond);

void BM_ChangelogTable(benchmark::State& state) {
    BigPackage& p = package();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.data.changelog_gettable().size());
}
BENCHMARK(BM_ChangelogTable)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
