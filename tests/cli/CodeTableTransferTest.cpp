// Code tables of the demo's controllers written and read back with veskctl. The installation is
// served on a pty, as vesk-sim serves it, so that it outlives each run of veskctl.

#include "support/TestFiles.h"
#include "cipher/FactorySettings.h"
#include "cli/Cli.h"
#include "cli/Session.h"
#include "sim/Configurator.h"
#include "sim/Installation.h"
#include "sim/PtyServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace vesk::cli {
namespace {

using test::FileBytes;

class CodeTableTransfer : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<sim::Installation> installation{sim::Installation::demo()};
    sim::PtyServer server{std::make_shared<sim::Configurator>(installation)};
    std::thread serving;

    void SetUp() override {
        QString error;
        ASSERT_TRUE(server.open(&error)) << qPrintable(error);
        serving = std::thread([this] { server.run(); });
    }
    void TearDown() override {
        server.stop();
        if (serving.joinable())
            serving.join();
    }

    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // veskctl with the served configurator as its only adapter.
    int run(QStringList args, std::string* err = nullptr, const std::string& typed = {}) {
        args.prepend(server.slavePath() + QStringLiteral("=Vesk configurator v2"));
        args.prepend(QStringLiteral("--port"));
        std::istringstream in(typed);
        std::ostringstream out, errors;
        const bool terminal = !typed.empty();
        const int code = RunCli(args, Terminal{in, out, errors, terminal, false}, SystemClock::instance(),
                                [&](Options& o) { o.sysRoot = o.devRoot = dir.path(); });
        if (err)
            *err = errors.str();
        return code;
    }
};

TEST_F(CodeTableTransfer, NewTableWrittenToAControllerReadsBackTheSame) {
    const QByteArray factory(reinterpret_cast<const char*>(FactorySettings::current().codeTable.data()), 256);
    // ID 2 is the version 1 controller (memory written piece by piece), ID 1 the Ardel 2015 (the
    // page around the table is kept and committed).
    for (const char* id : {"2", "1"}) {
        SCOPED_TRACE(id);
        std::string err;
        const QString before = path("before.CodeTable");
        QFile::remove(before);
        ASSERT_EQ(run({"codetable", "read", id, before}, &err), ExitOk) << err;
        EXPECT_EQ(FileBytes(before), factory);

        const QString fresh = path("fresh.CodeTable");
        QFile::remove(fresh);
        ASSERT_EQ(run({"codetable", "new", fresh}), ExitOk);
        ASSERT_EQ(run({"codetable", "write", id, fresh}, &err), ExitOk) << err;

        // The unit now answers to the new table only.
        const QString back = path("back.CodeTable");
        QFile::remove(back);
        EXPECT_EQ(run({"codetable", "read", id, back}, &err), ExitFailed);
        EXPECT_NE(err.find("se nepodařilo přečíst: jednotka nedala úplný přístup"), std::string::npos) << err;
        EXPECT_FALSE(QFile::exists(back));
        ASSERT_EQ(run({"--code-table", fresh, "codetable", "read", id, back}, &err), ExitOk) << err;
        EXPECT_EQ(FileBytes(back), FileBytes(fresh));
    }
}

// The program prints a table as 512 hexadecimal digits; that text saved as a file is the same table,
// not 512 bytes of ASCII of which the first 256 would be written. A longer binary file is used
// with a warning.
TEST_F(CodeTableTransfer, TextFormAndLongerFiles) {
    const QString fresh = path("fresh.CodeTable");
    ASSERT_EQ(run({"codetable", "new", fresh}), ExitOk);
    const QByteArray table = FileBytes(fresh);
    const QString text = path("text.CodeTable");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(table.toHex().toUpper() + "\n");
    }
    std::string err;
    ASSERT_EQ(run({"codetable", "write", "2", text}, &err), ExitOk) << err;
    EXPECT_EQ(err.find("delší"), std::string::npos) << err;
    const QString back = path("back.CodeTable");
    ASSERT_EQ(run({"--code-table", fresh, "codetable", "read", "2", back}, &err), ExitOk) << err;
    EXPECT_EQ(FileBytes(back), table);

    const QString longer = path("longer.CodeTable");
    {
        QFile f(longer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(table + QByteArray(44, '\0'));
    }
    ASSERT_EQ(run({"--code-table", fresh, "codetable", "write", "2", longer}, &err), ExitOk) << err;
    EXPECT_NE(err.find("je delší než šifrovací tabulka (300 bajtů)"), std::string::npos) << err;
}

TEST_F(CodeTableTransfer, ReadIntoAnExistingFileAsksOnce) {
    const QString file = path("t.CodeTable");
    ASSERT_EQ(run({"codetable", "new", file}), ExitOk);
    std::string err;
    ASSERT_EQ(run({"codetable", "read", "2", file}, &err, "a\n"), ExitOk) << err;
    EXPECT_EQ(FileBytes(file),
              QByteArray(reinterpret_cast<const char*>(FactorySettings::current().codeTable.data()), 256));
}

} // namespace
} // namespace vesk::cli
