#pragma once
// The engines the management tests run on: the embedded database file of the built-in name, and a
// database on a throwaway server, which is skipped where no server is installed.
#include <gtest/gtest.h>

#include <QString>

#include <ostream>

enum class Engine { File, Server };

inline void PrintTo(Engine engine, std::ostream *out) { *out << (engine == Engine::File ? "File" : "Server"); }
inline std::string EngineName(const testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::File ? "File" : "Server";
}

// The FileLabelDB value of the test's database: the built-in file name, or a new, empty database
// on the test server; "" when no server can be had (the test skips then).
QString EngineDatabase(Engine engine);

// Both engines, for INSTANTIATE_TEST_SUITE_P.
#define ON_BOTH_ENGINES(suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, suite, ::testing::Values(Engine::File, Engine::Server), EngineName)
