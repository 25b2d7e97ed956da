#pragma once

// The tests' main functions: Qt Test's own, then the end of the process.
//
// On Windows the process ends at once once the tests have run and their report is out, without
// the libraries' own clean-up: there, a thread that the end of the process stopped half-way can
// leave the MinGW thread library's key lock held, and the C++ library's clean-up then waits for it
// for ever (seen under Wine: every test passed, the process never ended). Elsewhere the process
// ends as usual.

#include <QTest>

namespace quilvo::test {

// Ends the process with `status` on Windows; returns it elsewhere.
int endProcess(int status);

} // namespace quilvo::test

// Qt Test's main, as quilvo_test_entry::main, under ours.
#define QUILVO_TEST_ENTRY(qtMain, TestObject)                                                                \
    namespace quilvo_test_entry {                                                                            \
    qtMain(TestObject)                                                                                       \
    }                                                                                                        \
    int main(int argc, char* argv[]) {                                                                       \
        return quilvo::test::endProcess(quilvo_test_entry::main(argc, argv));                                \
    }
#define QUILVO_TEST_MAIN(TestObject) QUILVO_TEST_ENTRY(QTEST_MAIN, TestObject)
#define QUILVO_TEST_GUILESS_MAIN(TestObject) QUILVO_TEST_ENTRY(QTEST_GUILESS_MAIN, TestObject)
#define QUILVO_TEST_APPLESS_MAIN(TestObject) QUILVO_TEST_ENTRY(QTEST_APPLESS_MAIN, TestObject)
