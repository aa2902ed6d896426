/*
 * Checks how ParseProgramOptions reads the command line. It covers the density option and its
 * fallbacks, the port, demo and screenshot options, and the argument lists that must fail with an
 * error text.
 */
#include "program/ProgramOptions.h"

#include "support/QtPrint.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(ProgramOptions, DensityOption) {
    const struct {
        QStringList args;
        std::optional<int> dpi;
    } cases[] = {
        {{}, 96},
        {{"-d", "120"}, 120},
        {{"--DPI", "144"}, 144},
        {{"--DPI=72"}, 72},
        {{"-d48"}, 48},
        {{"-d", "600"}, 600},
        {{"-d", "30"}, 96},
        {{"--DPI", "700"}, 96},
        {{"-d", "47"}, 96},
        {{"-d", "601"}, 96},
        {{"-d", "abc"}, 96},
        {{"-d"}, 96},
        {{"-d", "--demo"}, 96}, // the value is missing, --demo still counts
        {{"-d", "noset"}, std::nullopt},
        {{"--DPI=noset"}, std::nullopt},
    };
    for (const auto& c : cases) {
        ProgramOptions options;
        QString error;
        ASSERT_TRUE(ParseProgramOptions(c.args, options, error)) << c.args.join(' ').toStdString();
        EXPECT_EQ(options.dpi, c.dpi) << c.args.join(' ').toStdString();
    }
    ProgramOptions options;
    QString error;
    // The same "-d --demo" list is parsed again to check that --demo was still taken as an option,
    // not swallowed as the density value.
    ASSERT_TRUE(ParseProgramOptions({"-d", "--demo"}, options, error));
    EXPECT_TRUE(options.demo);
}

TEST(ProgramOptions, PortsDemoAndScreenshots) {
    ProgramOptions options;
    QString error;
    // A port value is split at its first '=' into path and description, and the spaces in the
    // description are kept. Both the separate and the "=" forms are accepted.
    ASSERT_TRUE(ParseProgramOptions({"--demo", "--port", "/dev/pts/3=Vesk configurator v2",
                                     "--port=/dev/ttyS0=Pristupovy system v.1", "--screenshots", "/tmp/obr"},
                                    options, error));
    EXPECT_TRUE(options.demo);
    ASSERT_EQ(options.ports.size(), 2u);
    EXPECT_EQ(options.ports[0].path, "/dev/pts/3");
    EXPECT_EQ(options.ports[0].description, "Vesk configurator v2");
    EXPECT_EQ(options.ports[1].path, "/dev/ttyS0");
    EXPECT_EQ(options.ports[1].description, "Pristupovy system v.1");
    EXPECT_EQ(options.screenshotsDir, "/tmp/obr");
}

TEST(ProgramOptions, UsageErrors) {
    // Each list must fail with a non-empty error: a port without '=', a port with an empty path,
    // an option missing its value, an unknown option, or a bare argument.
    for (const QStringList& args :
         {QStringList{"--port", "/dev/pts/3"}, QStringList{"--port", "=popis"}, QStringList{"--port"},
          QStringList{"--screenshots"}, QStringList{"--nezname"}, QStringList{"soubor.seznam"}}) {
        ProgramOptions options;
        QString error;
        EXPECT_FALSE(ParseProgramOptions(args, options, error)) << args.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace
} // namespace vesk
